// Level object templates. Each object's parts and tags are what the level rules look for:
// an exit's second child is its gate (with the collider that locks it), a door's part 0 is
// its trigger plate and part 1 its leaf (with the collider that closes it), a teleporter
// group's children are its pads.
#include "scenes/level_objects.h"

#include "engine/level/asset_provider.h"
#include "engine/level/doc_m_record.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/render/sprite_renderer.h"
#include "scenes/style.h"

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

GameObject& part(GameObject& parent, const char* name) { return parent.engine().createObject(name, &parent); }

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
        gate.addComponent<BoxCollider2D>();  // enabled: locked
    });

    engine.registerTemplate("Collectible", [](GameObject& root) {
        root.setTag("Collectible");
        addSprite(root, "objects/capsule_0.svg", style::ORDER_PICKUP, 0.8f);
    });

    engine.registerTemplate("Key", [](GameObject& root) {
        root.setTag("Key");
        addSprite(root, "objects/key_0.svg", style::ORDER_PICKUP, 0.8f);
    });

    engine.registerTemplate("Door", [](GameObject& root) {
        root.setTag("Door");
        addSprite(part(root, "trigger"), "objects/plate.svg", style::ORDER_FLOOR_DECAL).color = style::PLATE_IDLE;
        GameObject& leaf = part(root, "door");
        addSprite(leaf, "objects/door_default.svg", style::ORDER_DOOR).color = style::PLATE_IDLE;
        leaf.addComponent<BoxCollider2D>();  // enabled: closed
    });

    engine.registerTemplate("Pad", [](GameObject& root) {
        addSprite(root, "objects/pad.svg", style::ORDER_FLOOR_DECAL);
        auto& glow = addSprite(part(root, "glow"), "objects/pad_glow.svg", style::ORDER_FLOOR_GLOW, 1.4f);
        glow.blend = BlendMode::Additive;
    });

    engine.registerTemplate("MolecularDisassembler", [](GameObject& root) {
        root.setTag("MolecularDisassembler");
        root.engine().instantiate("Pad", &root);
        root.engine().instantiate("Pad", &root);
    });

    engine.registerTemplate("DocM", [](GameObject& root) {
        root.setTag("DocM");
        root.addComponent<level::DocMRecord>();
        auto& light = addSprite(part(root, "light"), "objects/docm_marker.svg", style::ORDER_FLOOR_GLOW, 1.3f);
        light.blend = BlendMode::Additive;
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
    a.start2Color = style::START2_TINT;
}

}  // namespace zelvane::scenes
