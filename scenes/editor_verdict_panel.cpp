// The level editor's verdict panel.
#include "scenes/editor_verdict_panel.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "content/stream_data.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_button.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using namespace platform;
using rules::VerdictState;

namespace {

// Both sizes are fixed, and the track and bar are narrower than the panel: 340 less 300 leaves 20
// units free on each side.
constexpr Vec2 PANEL_SIZE{340, 150};
constexpr float BAR_WIDTH = 300;

// The translation of `key` with "{0}" and "{1}" replaced.
std::string say(std::string_view key, std::string_view fallback, const std::string& a = {},
                const std::string& b = {}) {
    // Only the first occurrence of each mark is replaced, and 3 is the length of a mark. The marks
    // are looked up by name, so a translation may put them in another order or leave one out. A
    // mark in the text without an argument is replaced by the empty default, so it disappears.
    std::string text = content::StreamData::T(key, fallback);
    for (const auto& [mark, value] : {std::pair{"{0}", &a}, std::pair{"{1}", &b}})
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, 3, *value);
    return text;
}

// Whole seconds: the same in every language (no decimal separator to choose).
std::string seconds(double s) { return fmt::format("{:.0f}", s); }

}  // namespace

// Refers to the widget's own string, so the text changes under the caller at a later refresh();
// copy it to keep it.
const std::string& EditorVerdictPanel::statusText() const { return status_->text; }

// Every call restarts the quiet period, so a run of edits leads to one check after the last of
// them. Setting pending_ also keeps update() from stepping a search until the new level has been
// handed over.
void EditorVerdictPanel::levelChanged() {
    verdict_->cancel();
    pending_ = true;
    quiet_ = 0;
}

// A frame either waits for the edits to settle or advances the search, never both: the frame that
// starts a check leaves its first slice to the next one. Unscaled time keeps both going whatever
// the game's time scale is.
void EditorVerdictPanel::update() {
    const float dt = engine().clock().unscaledDeltaTime();
    if (pending_) {
        quiet_ += dt;
        if (quiet_ >= SETTLE_SECONDS) {
            pending_ = false;
            // The source may be unset or have no level to give; then nothing is started and
            // pending_ stays cleared, so it is not asked again until the next levelChanged().
            if (const std::optional<level::LevelData> level = level_ ? level_() : std::nullopt)
                verdict_->start(*level);
            // Checked only in the frame that ends the wait, so an invalid level is logged once and
            // not every frame. The panel itself shows just a general message.
            if (verdict_->state() == VerdictState::Invalid)
                log::info("The solver cannot check this level: {}", verdict_->verdict().error);
        }
    } else {
        verdict_->step(SLICE_NODES, dt);
    }
    if (verdict_->state() == VerdictState::Searching) shown_ += dt;
    refresh();
}

// Rewrites every changing widget from the verdict and pending_, so it can be called at any time
// and in any state. A new state needs its own case here, or the status line goes blank.
void EditorVerdictPanel::refresh() {
    const rules::Verdict& v = verdict_->verdict();
    const rules::VerdictProgress p = verdict_->progress();
    const bool searching = v.state == VerdictState::Searching;
    std::string status, detail;
    Color tint = style::TEXT;
    switch (v.state) {
        case VerdictState::Idle:
            // Idle once the edits settled: there was no level to check.
            status = pending_ ? say("leveleditor.verdict.waiting", "Checks once you stop editing")
                              : say("leveleditor.verdict.noLevel", "Nothing to check");
            break;
        case VerdictState::Searching:
            status = say("leveleditor.verdict.searching", "Looking for a win…");
            detail = say("leveleditor.verdict.progress", "{0} positions, {1} s",
                         fmt::format("{}", p.nodes), seconds(p.seconds));
            break;
        case VerdictState::Solved:
            tint = kit::ACCENT;
            status = v.optimal ? say("leveleditor.verdict.shortest",
                                     "Solvable: the shortest win takes {0} turns",
                                     std::to_string(v.turns))
                               : say("leveleditor.verdict.solved",
                                     "Solvable in {0} turns; a shorter win may exist",
                                     std::to_string(v.turns));
            // A finished verdict carries its own node count and time, so these come from v; the
            // searching case reads the running figures from p.
            detail = say("leveleditor.verdict.progress", "{0} positions, {1} s",
                         fmt::format("{}", v.nodes), seconds(v.seconds));
            break;
        case VerdictState::Unsolvable:
            tint = style::PARADOX;
            status = v.unreachable ? say("leveleditor.verdict.unreachable",
                                         "Unsolvable: an exit cannot be reached")
                                   : say("leveleditor.verdict.unsolvable",
                                         "Unsolvable: no win in {0} turns or fewer",
                                         std::to_string(v.provedNoneUpTo));
            break;
        case VerdictState::GaveUp:
            tint = style::GOLD;
            // The turns fill {0} and the seconds {1}, although the seconds come first in the
            // fallback. With provedNoneUpTo 12 and 30.4 seconds it reads "Gave up after 30 s: no
            // win takes 12 turns or fewer".
            status = say("leveleditor.verdict.gaveUp",
                         "Gave up after {1} s: no win takes {0} turns or fewer",
                         std::to_string(v.provedNoneUpTo), seconds(v.seconds));
            break;
        case VerdictState::Invalid:
            tint = style::PARADOX;
            status = say("leveleditor.verdict.invalid",
                         "The solver cannot check this level: too many doors, capsules or cells, "
                         "or a broken grid");
            break;
    }
    status_->text = status;
    status_->color = tint;
    detail_->text = detail;
    bar_->fillAmount = p.fraction;
    bar_->color = (searching ? kit::ACCENT : tint).withAlpha(0.75f);
    indicator_->setActive(searching);
    if (searching) {
        // A light that sweeps to and fro along the bar: the search is alive even while the
        // bar itself creeps.
        const float phase = 0.5f - 0.5f * std::cos(shown_ * 3.0f);
        // The phase runs from 0 to 1 and back in about 2.1 seconds. With the light 28 wide, its
        // centre moves between -136 and 136, so its edges stop at the bar's ends, -150 and 150.
        // The 28 must match the width given in mountVerdictPanel().
        if (auto* rt = indicator_->getComponent<RectTransform>())
            rt->anchoredPosition.x = (phase - 0.5f) * (BAR_WIDTH - 28);
    }
    play_->gameObject().setActive(v.state == VerdictState::Solved && !v.moves.empty());
}

EditorVerdictPanel& mountVerdictPanel(GameObject& parent, const level::Palette& palette,
                                      EditorVerdictPanel::LevelSource level,
                                      EditorVerdictPanel::PlaySolution onPlay,
                                      rules::VerdictLimits limits,
                                      rules::SolverVerdict::Mode mode) {
    Engine& e = parent.engine();
    GameObject& root =
        kit::widget(parent, "VerdictPanel", {0.5f, 0}, {0, PANEL_SIZE.y / 2 + 12}, PANEL_SIZE);
    auto& back = root.addComponent<UIImage>();
    back.sprite = Sprite{"ui/panel.svg"};
    back.color = kit::PANEL;
    back.raycastTarget = true;

    kit::text(e, root, "Title", {0.5f, 1}, {0, -18}, {PANEL_SIZE.x - 32, 22}, 15, style::TEXT_DIM,
              true)
        .text = say("leveleditor.verdict.title", "Solver");
    UIText& status = kit::text(e, root, "Status", {0.5f, 1}, {0, -52}, {PANEL_SIZE.x - 28, 44}, 18,
                               style::TEXT, true);
    UIText& detail = kit::text(e, root, "Detail", {0.5f, 1}, {0, -84}, {PANEL_SIZE.x - 28, 18}, 13,
                               style::TEXT_DIM);

    UIImage& track =
        kit::rect(e, root, "Track", {0.5f, 0}, {0, 44}, {BAR_WIDTH, 8}, {1, 1, 1, 0.08f});
    UIImage& bar = kit::rect(e, track.gameObject(), "Bar", {0.5f, 0.5f}, {0, 0}, {BAR_WIDTH, 8},
                             kit::ACCENT.withAlpha(0.75f));
    // The bar keeps its full width, and refresh() shows progress through fillAmount alone.
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillAmount = 0;
    UIImage& light = kit::rect(e, track.gameObject(), "Indicator", {0.5f, 0.5f}, {0, 0}, {28, 12},
                               Color::white().withAlpha(0.85f));

    GameObject& playObject = kit::widget(root, "PlaySolution", {0.5f, 0}, {0, 20}, {180, 30});
    auto& look = playObject.addComponent<UIImage>();
    look.sprite = Sprite{"ui/button.svg"};
    look.color = style::BUTTON;
    kit::text(e, playObject, "Text", {0.5f, 0.5f}, {0, 0}, {164, 26}, 15, style::BUTTON_TEXT, true)
        .text = say("leveleditor.verdict.play", "Play solution");
    auto& play = playObject.addComponent<UIButton>();

    // refresh() uses verdict_ and the widget pointers without checking them, so all of them must
    // be set before it is called below.
    auto& panel = root.addComponent<EditorVerdictPanel>();
    panel.level_ = std::move(level);
    panel.onPlay_ = std::move(onPlay);
    panel.verdict_ = std::make_unique<rules::SolverVerdict>(palette, limits, mode);
    panel.status_ = &status;
    panel.detail_ = &detail;
    panel.bar_ = &bar;
    panel.indicator_ = &light.gameObject();
    panel.play_ = &play;
    // The click handler holds a Ref and tests it, so a click after the panel is gone does nothing.
    Ref<EditorVerdictPanel> self(&panel);
    play.onClick.push_back([self] {
        EditorVerdictPanel* p = self.get();
        if (p == nullptr || !p->onPlay_) return;
        // The state is tested again at the click because the button's visibility dates from the
        // last refresh(), and the level may have changed since.
        const rules::Verdict& v = p->verdict().verdict();
        if (v.state == VerdictState::Solved) p->onPlay_(v.moves, v.moves2);
    });
    playObject.setActive(false);
    // Fills in the texts at once, so the panel is not blank before its first update().
    panel.refresh();
    return panel;
}

}  // namespace zelvane::scenes
