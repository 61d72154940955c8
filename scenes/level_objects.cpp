// Level object templates. Each object's parts and tags are what the level rules look for:
// an exit's second child is its gate (with the collider that locks it), a door's part 0 is
// its trigger plate and part 1 its leaf (with the collider that closes it), a teleporter
// group's children are its pads.
#include "scenes/level_objects.h"

#include "engine/doc_m.h"
#include "engine/level/asset_provider.h"
#include "engine/trigger_script.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "presentation/driver_door.h"
#include "presentation/driver_tpvfx.h"
#include "presentation/follow_hero.h"
#include "presentation/self_animated.h"
#include "presentation/speech_bubble.h"
#include "scenes/style.h"
#include "scenes/walkers.h"

namespace zelvane::scenes {

using platform::BlendMode;
using platform::BoxCollider2D;
using platform::Engine;
using platform::GameObject;
using platform::Sprite;
using platform::SpriteRenderer;

namespace {

SpriteRenderer& addSprite(GameObject& o, const char* path, int order, float size = 1) {
    return o.addComponent<SpriteRenderer>(Sprite{path, {size, size}}, order);
}

GameObject& part(GameObject& parent, const char* name) {
    return parent.engine().createObject(name, &parent);
}

// Pictures "objects/<stem>_0.svg" .. "_<count - 1>.svg" (or just "objects/<stem>.svg").
std::vector<Sprite> frames(const std::string& stem, int count, float size = 1) {
    std::vector<Sprite> out;
    if (count == 0) {
        out.push_back(Sprite{"objects/" + stem + ".svg", {size, size}});
        return out;
    }
    for (int i = 0; i < count; ++i)
        out.push_back(Sprite{"objects/" + stem + "_" + std::to_string(i) + ".svg", {size, size}});
    return out;
}

presentation::SelfAnimated& animate(GameObject& o, std::vector<presentation::Animation> clips,
                                    const char* first, float duration) {
    auto& a = o.addComponent<presentation::SelfAnimated>();
    a.setAnimations(std::move(clips));
    a.animationDurationInSec = duration;
    a.Play(first, duration);
    return a;
}

// A pickup: idle shimmer, and the trigger that walkers set off by stepping on its cell.
void pickup(GameObject& root, const char* tag, const char* stem) {
    root.setTag(tag);
    addSprite(root, (std::string("objects/") + stem + "_0.svg").c_str(), style::ORDER_PICKUP, 0.8f);
    animate(root, {{"CollectibleIddle", frames(stem, 4, 0.8f)}}, "CollectibleIddle", 1.2f);
    part(root, "trigger").addComponent<engine::TriggerScript>();
}

}  // namespace

void registerLevelObjectTemplates(Engine& engine) {
    engine.registerTemplate("Start", [](GameObject& root) {
        root.setTag("Start");
        // The first sprite is the start light, brightening as a loop nears its end.
        auto& light = addSprite(root, "objects/start.svg", style::ORDER_FLOOR_GLOW, 1.3f);
        light.color = style::START_LIGHT;
        light.blend = BlendMode::Additive;
        addSprite(part(root, "pad"), "objects/start_base.svg", style::ORDER_FLOOR_DECAL);
    });

    engine.registerTemplate("End", [](GameObject& root) {
        root.setTag("End");
        addSprite(part(root, "frame"), "objects/exit_frame.svg", style::ORDER_FLOOR_DECAL);
        GameObject& gate = part(root, "gate");
        addSprite(gate, "objects/exit_gate_locked.svg", style::ORDER_GATE);
        // "open": the opening's last picture, for an exit that is open from the start.
        auto& a = animate(gate,
                          {{"default", frames("exit_gate_locked", 0)},
                           {"opening", frames("exit_gate_open", 4)},
                           {"open", {frames("exit_gate_open", 4).back()}}},
                          "default", 0.25f);
        a.Pause();
        gate.addComponent<BoxCollider2D>();  // enabled: locked
    });

    engine.registerTemplate("Collectible",
                            [](GameObject& root) { pickup(root, "Collectible", "capsule"); });
    engine.registerTemplate("Key", [](GameObject& root) { pickup(root, "Key", "key"); });

    engine.registerTemplate("Door", [](GameObject& root) {
        root.setTag("Door");
        GameObject& plate = part(root, "trigger");
        addSprite(plate, "objects/plate.svg", style::ORDER_FLOOR_DECAL).color = style::PLATE_IDLE;
        animate(plate, {{"default", frames("plate", 0)}}, "default", 0.5f);
        GameObject& leaf = part(root, "door");
        addSprite(leaf, "objects/door_default.svg", style::ORDER_DOOR).color = style::PLATE_IDLE;
        animate(leaf,
                {{"default", frames("door_default", 0)},
                 {"opening", frames("door_opening", 4)},
                 {"closing", frames("door_closing", 4)},
                 {"stuck", frames("door_stuck", 2)}},
                "default", 0.5f);
        leaf.addComponent<BoxCollider2D>();  // enabled: closed
        auto& driver = root.addComponent<presentation::DriverDoor>();
        driver.trigger = &plate;
        driver.door = &leaf;
        driver.triggerActivatedColor = style::PLATE_ACTIVE;
    });

    engine.registerTemplate("Pad", [](GameObject& root) {
        addSprite(root, "objects/pad.svg", style::ORDER_FLOOR_DECAL);
        auto& glow =
            addSprite(part(root, "glow"), "objects/pad_glow.svg", style::ORDER_FLOOR_GLOW, 1.4f);
        glow.blend = BlendMode::Additive;
    });

    engine.registerTemplate("MolecularDisassembler", [](GameObject& root) {
        root.setTag("MolecularDisassembler");
        root.engine().instantiate("Pad", &root);
        root.engine().instantiate("Pad", &root);
    });

    engine.registerTemplate("DocM", [](GameObject& root) {
        root.setTag("DocM");
        root.addComponent<engine::DocM>().instanceTemplate = "DocMEntity";
        auto& light = addSprite(part(root, "light"), "objects/docm_marker.svg",
                                style::ORDER_FLOOR_GLOW, 1.3f);
        light.blend = BlendMode::Additive;
    });
}

void registerActorTemplates(Engine& engine) {
    // The pools build a few hundred bodies up front: those of one look share one animation
    // list, which lives as long as the template.
    engine.registerTemplate("Echo", [clips = walkerAnimations("echo")](GameObject& root) {
        root.setTag("Player");
        buildWalkerBody(root, clips, false);
    });
    engine.registerTemplate("Echo2", [clips = walkerAnimations("echo2")](GameObject& root) {
        root.setTag("Player");
        buildWalkerBody(root, clips, false);
    });
    engine.registerTemplate("DocMEntity", [clips = walkerAnimations("docm")](GameObject& root) {
        root.setTag("DocMEntity");
        buildWalkerBody(root, clips, true);
    });
    // A speech bubble: the root follows its walker; its body (picture and text) is laid out
    // above it and kept on screen.
    engine.registerTemplate("SpeechBubble", [](GameObject& root) {
        auto& bubble = root.addComponent<presentation::SpeechBubble>();
        bubble.follower = &root.addComponent<presentation::FollowHero>();
        GameObject& body = part(root, "body");
        bubble.body = &body;
        bubble.picture = &addSprite(body, "ui/speech_bubble.svg", style::ORDER_BUBBLE);
        auto& text = part(body, "text").addComponent<platform::TextMesh>();
        text.characterSize = 0.3f;
        text.wrapWidth = presentation::SpeechBubble::WRAP_WIDTH;
        text.sortingOrder = style::ORDER_BUBBLE + 1;
        bubble.label = &text;
        body.setActive(false);
    });
    engine.registerTemplate("TeleportEffect", [](GameObject& root) {
        auto& beam = root.addComponent<platform::LineRenderer>();
        beam.positions = {{}, {}};
        beam.width = 0.16f;
        beam.startColor = {0.75f, 0.5f, 1.0f, 0.2f};
        beam.endColor = {0.9f, 0.8f, 1.0f, 0.95f};
        beam.sortingOrder = style::ORDER_EFFECT;
        beam.blend = BlendMode::Additive;
        root.addComponent<presentation::DriverTPVFX>();
    });
}

void assignLevelObjectTemplates(level::SceneAssets& a) {
    a.startTemplate = "Start";
    a.start2Template = "Start";
    a.endTemplate = "End";
    a.collectibleTemplate = "Collectible";
    a.keyTemplate = "Key";
    a.doorTemplate = "Door";
    a.disassemblerTemplate = "MolecularDisassembler";
    a.disassemblerPadTemplate = "Pad";
    a.docMTemplate = "DocM";
    a.heroOneEchoTemplate = "Echo";
    a.heroTwoEchoTemplate = "Echo2";
    a.docMInstanceTemplate = "DocMEntity";
    a.teleportEffectTemplate = "TeleportEffect";
    a.speechBubbleTemplate = "SpeechBubble";
    a.start2Color = style::START2_TINT;
}

}  // namespace zelvane::scenes
