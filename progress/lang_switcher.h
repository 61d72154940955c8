// LangSwitcher: the menu button that flips the language between English and French. Its
// label names the language a press switches to: "en" while the game shows French (chosen, or
// the device's with no choice stored), "fr" otherwise.
#pragma once

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class UIButton;
class UIText;
}  // namespace zelvane::platform

namespace zelvane::progress {

class LangSwitcher final : public platform::Component {
public:
    // Scene settings.
    platform::Ref<platform::UIButton> btn;
    platform::Ref<platform::UIText> txt;

    // Stores the other language, reloads the translations, then the menu scene.
    void Switch();

protected:
    // Shows the label and wires the button.
    void start() override;
};

}  // namespace zelvane::progress
