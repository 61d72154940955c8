// The turn figures beside the clock: the turn number, the turns left before the next echo
// and the level's par (its designers' best score), each a short label over a number. On a
// win the figures freeze at the winning turn (the turn engine plays on after a win) and the
// turn number takes the colour of a par met or missed.
#pragma once

#include <functional>
#include <optional>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"

namespace zelvane::platform {
class UIText;
}

namespace zelvane::presentation {

// What the figures read from the turn engine each frame.
struct TurnState {
    int turnCount = 0;       // turns played since the level started
    int turnBeforeLoop = 6;  // turns in one loop (an echo joins at each loop's end)
    bool won = false;        // the level-clear panel is up
    int bestScore = 0;       // the level's par; 0 or less: none known
};

class DriverBestScore final : public platform::Component {
public:
    // Scene settings.
    // The state of the turn engine, or nothing while there is none (no level laid).
    std::function<std::optional<TurnState>()> state;
    platform::Ref<platform::UIText> turnLabel, turnValue;  // "Turn", the turn number
    platform::Ref<platform::UIText> echoLabel, echoValue;  // "Echo in", turns left
    platform::Ref<platform::UIText> parLabel, parValue;    // "Par", the par or "?"
    platform::Color textColor;                             // numbers in play
    platform::Color warningColor;   // turns left when the next turn brings an echo
    platform::Color beatenColor;    // the winning turn count at or under the par
    platform::Color unbeatenColor;  // over the par

    // -2 until shown / until won.
    int turnCount = -2;     // the turn count shown
    int endTurnCount = -2;  // the winning turn, once won

    // Turns left before the next echo joins after `turnCount` turns of `turnBeforeLoop`.
    static int turnsBeforeEcho(int turnCount, int turnBeforeLoop);

protected:
    void update() override;
};

}  // namespace zelvane::presentation
