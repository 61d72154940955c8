// Turn figures.
#include "presentation/driver_best_score.h"

#include <algorithm>
#include <string>

#include "content/stream_data.h"
#include "platform/render/canvas.h"

namespace zelvane::presentation {

int DriverBestScore::turnsBeforeEcho(int turns, int loop) {
    if (loop <= 0) return 0;
    const int into = ((turns % loop) + loop) % loop;
    return loop - into;
}

void DriverBestScore::update() {
    // Looked up every frame: the translations may arrive after the scene has loaded.
    if (auto* t = turnLabel.get()) t->text = content::StreamData::T("ui.hud.turn", "Turn");
    if (auto* t = echoLabel.get()) t->text = content::StreamData::T("ui.hud.echoIn", "Echo in");
    if (auto* t = parLabel.get()) t->text = content::StreamData::T("ui.hud.par", "Par");
    const std::optional<TurnState> s = state ? state() : std::nullopt;
    if (!s) {
        for (auto* t : {turnValue.get(), echoValue.get(), parValue.get()})
            if (t) t->text = "?";
        return;
    }
    // The turn engine plays a turn on at once after the winning one: the figures keep the
    // winning turn's count.
    if (s->won && endTurnCount == -2) endTurnCount = std::max(s->turnCount - 1, 0);
    if (!s->won) endTurnCount = -2;
    turnCount = endTurnCount != -2 ? endTurnCount : s->turnCount;

    const bool hasPar = s->bestScore > 0;
    const int left = turnsBeforeEcho(turnCount, s->turnBeforeLoop);
    if (auto* t = turnValue.get()) {
        t->text = std::to_string(turnCount);
        t->color = !s->won ? textColor
                           : (!hasPar || s->bestScore >= turnCount ? beatenColor : unbeatenColor);
    }
    if (auto* t = echoValue.get()) {
        t->text = std::to_string(left);
        t->color = left == 1 && !s->won ? warningColor : textColor;
    }
    if (auto* t = parValue.get()) {
        t->text = hasPar ? std::to_string(s->bestScore) : std::string("?");
        t->color = textColor;
    }
}

}  // namespace zelvane::presentation
