// The boot scene.
#include "scenes/boot_scene.h"

#include "content/stream_data.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

// Puts up the title screen and lets its one component request the content index. Success and
// failure both end in the same scene change, so failed content does not hold the player here.
void PreloadOnStart::start() {
    // Captured in place of this component, so the callbacks touch none of its members.
    platform::Engine* e = &engine();
    content::StreamData::GetIndex()
        .then([e](const content::StreamDataIndex&) { e->loadScene("LevelSelector"); })
        .catchError([e](const platform::Error& error) {
            platform::log::error("Init error {}", platform::errorMessage(error));
            e->loadScene("LevelSelector");
        });
}

void buildBootScene(platform::Engine& engine) {
    platform::GameObject& canvas = kit::screen(engine, "Boot");
    // No translated text yet: the translations are what is being loaded.
    kit::text(engine, canvas, "Title", {0.5f, 0.55f}, {0, 0}, {400, 60}, 40, style::TEXT, true)
        .text = "Zelvane";
    // Shares the title's anchor, 42 units lower, so both move together on any screen shape.
    kit::rect(engine, canvas, "Glow", {0.5f, 0.55f}, {0, -42}, {120, 3}, kit::ACCENT);
    canvas.addComponent<PreloadOnStart>();
}

}  // namespace zelvane::scenes
