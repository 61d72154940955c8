// The closing scenes: the closing chapter text, then the credits.
#include "scenes/end_scenes.h"

#include "content/stream_data.h"
#include "engine/input_bindings.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "progress/game_data.h"
#include "scenes/screen_kit.h"
#include "scenes/story_texts.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using content::StreamData;

namespace {
// The players' keys, for the taps and keys that go through the texts.
class EndBindings final : public platform::Component {
protected:
    // Always asks for one hero's bindings, whichever ending is shown: the keys here only move
    // through texts, so a second hero's set is not needed.
    void start() override { engine().input().setBindings(engine::bindingsForHeroes(1)); }
};
}  // namespace

// Builds the credits and the fader up front but switched off, then hands them with the chapter
// panel to one component that runs the sequence; nothing here turns them on.
void buildEndScene(platform::Engine& engine, bool demo) {
    using platform::GameObject;
    // Texts 360 wide: clear of the edges of the narrowest phones (390).
    GameObject& canvas = kit::screen(engine, demo ? "TheEndDemo" : "TheEnd");
    // On a 390 wide screen, 360 leaves 15 on each side.
    GameObject& credits = kit::widget(canvas, "Credits", {0.5f, 0.5f}, {0, 0}, {360, 430});
    kit::text(engine, credits, "Title", {0.5f, 1}, {0, -60}, {360, 60}, 40, style::TEXT, true)
        .text = StreamData::T("ui.theEnd");
    kit::rect(engine, credits, "Glow", {0.5f, 1}, {0, -100}, {120, 3}, kit::ACCENT);
    kit::text(engine, credits, "Heading", {0.5f, 1}, {0, -150}, {360, 32}, 22, kit::GOLD, true)
        .text = StreamData::T("ui.credits");
    kit::text(engine, credits, "Names", {0.5f, 1}, {0, -230}, {360, 110}, 18, style::TEXT).text =
        "Zelvane\nDoc, Doc M & Echo";
    kit::text(engine, credits, "Thanks", {0.5f, 1}, {0, -330}, {360, 40}, 22, style::TEXT_DIM)
        .text = StreamData::T("ui.thanks");
    // Anchored to the bottom edge, unlike the lines above: 20 up in a panel 430 high is 410 below
    // the top, 80 under the thanks line's 330.
    kit::text(engine, credits, "Hint", {0.5f, 0}, {0, 20}, {360, 40}, 16, style::TEXT_DIM).text =
        StreamData::T("ui.pressToContinue");
    credits.setActive(false);

    DriverChapterText& panel = buildChapterPanel(engine, canvas);
    auto& fader = kit::rect(engine, canvas, "Fader", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 0, 0});
    // Replaces the zero size given above, so the fader covers the canvas at any window shape.
    fader.gameObject().getComponent<platform::RectTransform>()->stretch();
    // Once active, the fader takes touches even while fully transparent.
    fader.raycastTarget = true;
    fader.gameObject().setActive(false);

    auto& ending = canvas.addComponent<TheEndChapterText>();
    ending.chapterTexts = &panel;
    ending.credits = &credits;
    ending.fader = &fader;
    canvas.addComponent<EndBindings>();
}

}  // namespace zelvane::scenes
