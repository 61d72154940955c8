// TranslatedText: gives a fixed label its text in the current language when its object
// starts. Labels are not updated later: a language change reloads the scene.
#pragma once

#include <string>

#include "platform/game_object.h"

namespace zelvane::content {

class TranslatedText final : public platform::Component {
public:
    // Scene setting: the translation key of the label.
    std::string id;

protected:
    // Writes T(id) into the object's interface text and its world-space text, whichever it has.
    void start() override;
};

}  // namespace zelvane::content
