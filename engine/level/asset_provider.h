// The scene's resources for laying out levels and for the actors other systems create: the
// tile palette, the templates by role, the chapter panel's portrait sets and the second
// start's tint. Static operations (updateMap, pools, presenters) reach them through
// AssetProvider::shared() without a reference to the component.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/level/palette.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {
class Engine;
}

namespace zelvane::level {

// The settings an AssetProvider publishes. Template fields hold engine template names; an
// empty name, or one the engine does not know, means the scene does not supply that role.
struct SceneAssets {
    Palette palette;
    platform::Sprite edgeShadow;

    // Level objects created by updateMap.
    std::string startTemplate;
    std::string start2Template;
    std::string endTemplate;
    std::string collectibleTemplate;
    std::string keyTemplate;
    std::string doorTemplate;             // a group: part 0 the trigger, part 1 the door
    std::string disassemblerTemplate;     // a group whose parts are its pads
    std::string disassemblerPadTemplate;  // extra pads when a group has more than its template
    std::string docMTemplate;             // carries a DocMRecord

    // Actors and effects other systems create.
    std::string heroOneEchoTemplate;
    std::string heroTwoEchoTemplate;
    std::string docMInstanceTemplate;
    std::string speechBubbleTemplate;
    std::string teleportEffectTemplate;
    std::string runnerTemplate;

    // Portrait sets of the chapter text panel.
    std::vector<platform::Sprite> echoSprites;
    std::vector<platform::Sprite> docSprites;
    std::vector<platform::Sprite> doc2Sprites;

    platform::Color start2Color{0.3f, 0.85f, 0.8f, 1};  // tint of the second start marker
};

class AssetProvider : public platform::Component {
public:
    SceneAssets settings;  // scene settings

    // The values last published by a provider (when it woke, then every frame); empty before
    // any provider woke. They outlive the provider until another one publishes.
    static const SceneAssets& shared();
    // Forgets the published values (for tests and tools that build several scenes).
    static void clearShared();
    // True when the template name is non-empty and the engine has that template.
    static bool supplies(const platform::Engine& engine, std::string_view templateName);

protected:
    void awake() override { publish(); }
    void update() override { publish(); }

private:
    void publish() const;
};

}  // namespace zelvane::level
