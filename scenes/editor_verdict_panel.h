// The level editor's verdict panel: whether the level being edited can be won, and in how
// many turns at best, checked in the background a moment after the last edit. While the
// solver searches, the panel shows a moving indicator, a bar of the time limit used and the
// positions searched; then the verdict in words, and a "Play solution" button that hands the
// winning moves to the editor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/level/level_data.h"
#include "engine/level/palette.h"
#include "platform/game_object.h"
#include "tools/rules/solver_verdict.h"

namespace zelvane::platform {
class UIButton;
class UIImage;
class UIText;
}  // namespace zelvane::platform

namespace zelvane::scenes {

class EditorVerdictPanel final : public platform::Component {
public:
    // Edits closer together than this start one search, after the last of them (seconds).
    static constexpr float SETTLE_SECONDS = 0.6f;
    // Turns of the search played per frame where the search runs in slices (the browser).
    static constexpr std::uint64_t SLICE_NODES = 10000;

    // The level being edited; nothing while there is none.
    using LevelSource = std::function<std::optional<level::LevelData>()>;
    // Plays the winning moves of hero one and hero two (empty with one hero).
    using PlaySolution = std::function<void(const std::string& moves, const std::string& moves2)>;

    // Tells the panel the level changed: the search under way stops, and a new one starts
    // once the edits settle.
    void levelChanged();
    // The search; valid once the panel is mounted.
    const rules::SolverVerdict& verdict() const { return *verdict_; }
    // The verdict line as shown.
    const std::string& statusText() const;
    // The "Play solution" button (active only with a win to play).
    platform::UIButton& playButton() const { return *play_; }

    struct Parts;  // the widgets, set by mountVerdictPanel

protected:
    void update() override;

private:
    friend EditorVerdictPanel& mountVerdictPanel(platform::GameObject&, const level::Palette&,
                                                 LevelSource, PlaySolution, rules::VerdictLimits,
                                                 rules::SolverVerdict::Mode);
    void refresh();

    LevelSource level_;
    PlaySolution onPlay_;
    std::unique_ptr<rules::SolverVerdict> verdict_;
    platform::UIText* status_ = nullptr;
    platform::UIText* detail_ = nullptr;
    platform::UIImage* bar_ = nullptr;
    platform::GameObject* indicator_ = nullptr;
    platform::UIButton* play_ = nullptr;
    bool pending_ = true;  // a search is due once the edits settle (the first one at once)
    float quiet_ = SETTLE_SECONDS;
    float shown_ = 0;  // seconds the indicator has moved
};

// Builds the panel (340 x 150 canvas units, at the bottom centre of `parent`, a widget of a
// canvas) and starts checking the level at once. `palette` is the game's tile palette;
// `onPlay` is called with the moves when the player presses "Play solution". The panel owns
// the search and cancels it when it goes away.
EditorVerdictPanel& mountVerdictPanel(
    platform::GameObject& parent, const level::Palette& palette,
    EditorVerdictPanel::LevelSource level, EditorVerdictPanel::PlaySolution onPlay,
    rules::VerdictLimits limits = {},
    rules::SolverVerdict::Mode mode = rules::SolverVerdict::defaultMode());

}  // namespace zelvane::scenes
