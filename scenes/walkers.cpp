// Walker bodies.
#include "scenes/walkers.h"

#include "platform/engine.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/self_animated.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using platform::Sprite;
using platform::SpriteRenderer;

namespace {
// Drawn size of a body picture in cells: the figure inside it is about 0.7 of a cell tall.
constexpr float BODY = 1.15f;
}  // namespace

// Builds eight entries, a Move and a Stop for each facing. For "up" they are MoveUP, with
// move_up_0.svg to move_up_3.svg, and StopUP, with the single picture stop_up.svg.
presentation::SharedAnimationList walkerAnimations(const std::string& look) {
    const std::string folder = "characters/" + look + "/";
    auto sprite = [](std::string path) { return Sprite{std::move(path), {BODY, BODY}}; };
    presentation::AnimationList list;
    list.reserve(8);
    for (const char* dir : {"up", "right", "left", "down"}) {
        std::string upper = dir;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        presentation::Animation move{"Move" + upper, {}};
        move.sprites.reserve(4);
        const std::string stem = folder + "move_" + dir + "_";
        // The counter is a character, so adding it to the stem appends the digit itself.
        for (char i = '0'; i < '4'; ++i) move.sprites.push_back(sprite(stem + i + ".svg"));
        list.push_back(std::move(move));
        list.push_back({"Stop" + upper, {sprite(folder + "stop_" + dir + ".svg")}});
    }
    return presentation::shareAnimations(std::move(list));
}

// Builds a fresh list on each call; where many bodies have the same look, build the list once and
// use the other overload.
void buildWalkerBody(platform::GameObject& body, const std::string& look, bool torchLit) {
    buildWalkerBody(body, walkerAnimations(look), torchLit);
}

void buildWalkerBody(platform::GameObject& body,
                     const presentation::SharedAnimationList& animations, bool torchLit) {
    platform::Engine& e = body.engine();
    // The standing picture comes from the list when the animation starts below.
    body.addComponent<SpriteRenderer>(Sprite{}, style::ORDER_WALKER);
    auto& anim = body.addComponent<presentation::SelfAnimated>();
    anim.setAnimations(animations);
    // The name must match a list entry exactly, with the facing in capitals. It can only be chosen
    // once the list is set, and the body then starts paused, facing down.
    anim.ChangeAnimation("StopDOWN");
    anim.Pause();

    // The torch has to be created before the shadow, as the child indexes 0 and 1 follow the order
    // of creation.
    auto& torch = e.createObject("torch", &body);
    // Orders 9 for the cone and 8 for the shadow keep both under the body at 10, with the shadow
    // lowest.
    auto& cone = torch.addComponent<SpriteRenderer>(
        Sprite{"characters/torch.svg", {1.6f, 1.6f}, {0.5f, 0.12f}}, style::ORDER_WALKER - 1);
    cone.blend = platform::BlendMode::Additive;
    // An unlit torch is not hidden: its cone stays, bluish and at 0.35 alpha instead of 0.75.
    cone.color =
        torchLit ? platform::Color{1, 0.92f, 0.75f, 0.75f} : platform::Color{0.6f, 0.85f, 1, 0.35f};
    torch.transform().localPosition = {0, 0.3f, 0};

    auto& shadow = e.createObject("shadow", &body);
    shadow
        .addComponent<SpriteRenderer>(Sprite{"characters/shadow.svg", {0.7f, 0.7f}},
                                      style::ORDER_WALKER - 2)
        .color = {1, 1, 1, 0.6f};
    shadow.transform().localPosition = {0, -0.385f, 0};
}

}  // namespace zelvane::scenes
