// The music player and the mute button.
#include "scenes/sound_kit.h"

#include "platform/engine.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "presentation/audio_script.h"
#include "presentation/widgets.h"

namespace zelvane::scenes {

using namespace platform;

namespace {
// Shared by the player's two pictures and the button's glyph, so the icon keeps its size whichever
// is shown.
constexpr Vec2 ICON{40, 40};
}

void buildMusicPlayer(Engine& engine, AudioBackend* audio) {
    // Created without a parent, so the player hangs under no scene's canvas.
    GameObject& o = engine.createObject("AudioScript");
    auto& player = o.addComponent<presentation::AudioScript>(audio);
    player.on = Sprite{"ui/icon_sound_on.svg", ICON};
    player.off = Sprite{"ui/icon_sound_off.svg", ICON};
}

GameObject& buildMuteButton(Engine& engine, GameObject& parent, Vec2 anchor, Vec2 position,
                            Vec2 size) {
    // Two objects: the outer one, `size` large, takes the press, and the child draws the glyph at
    // ICON size. The glyph can thus stay small while the touch area is as large as the caller
    // wants.
    GameObject& o = engine.createObject("Sound", &parent);
    o.addComponent<RectTransform>().place(anchor, position, size);
    auto& hit = o.addComponent<UIImage>();
    hit.color = Color{0, 0, 0, 0};  // the whole square takes the press, not just the glyph
    hit.raycastTarget = true;
    GameObject& glyph = engine.createObject("icon", &o);
    glyph.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, ICON);
    auto& image = glyph.addComponent<UIImage>();
    image.sprite = Sprite{"ui/icon_sound_on.svg", ICON};
    // Needs both references: the button whose press it answers and the image that shows the state.
    auto& toggle = o.addComponent<presentation::ToggleSound>();
    toggle.btn = &o.addComponent<UIButton>();
    toggle.image = &image;
    o.addComponent<presentation::OnClickShake>();  // a wobble answers the press
    return o;
}

}  // namespace zelvane::scenes
