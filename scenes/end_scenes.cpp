// The closing scenes.
#include "scenes/end_scenes.h"

#include "content/stream_data.h"
#include "engine/input_bindings.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "progress/game_data.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using content::StreamData;

namespace {

// Back to the menu on any key, click or tap, once the card has been seen for a moment (the
// key that won the last level may still be held).
class EndCard final : public platform::Component {
protected:
    void start() override {
        engine().input().setBindings(engine::bindingsForHeroes(1));
        shownAt_ = engine().clock().now();
    }
    void update() override {
        platform::Engine& e = engine();
        if (e.clock().now() - shownAt_ < 0.6) return;
        if (progress::GameData::AnyKeyToContinue(e) || e.input().getKeyUp(platform::Key::Return) ||
            e.input().getKeyUp(platform::Key::Escape))
            e.loadScene("LevelSelector");
    }

private:
    double shownAt_ = 0;
};

}  // namespace

void buildEndScene(platform::Engine& engine, bool demo) {
    // Texts 360 wide: clear of the edges of the narrowest phones (390).
    platform::GameObject& canvas = kit::screen(engine, demo ? "TheEndDemo" : "TheEnd");
    kit::text(engine, canvas, "Title", {0.5f, 0.6f}, {0, 0}, {360, 60}, 40, style::TEXT, true)
        .text = StreamData::T("ui.theEnd");
    kit::rect(engine, canvas, "Glow", {0.5f, 0.6f}, {0, -40}, {120, 3}, kit::ACCENT);
    kit::text(engine, canvas, "Thanks", {0.5f, 0.6f}, {0, -90}, {360, 40}, 22, style::TEXT_DIM)
        .text = StreamData::T("ui.thanks");
    kit::text(engine, canvas, "Hint", {0.5f, 0}, {0, 60}, {360, 40}, 16, style::TEXT_DIM).text =
        StreamData::T("ui.pressToContinue");
    canvas.addComponent<EndCard>();
}

}  // namespace zelvane::scenes
