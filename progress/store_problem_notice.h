// StoreProblemNotice: a line of the play scene's interface that tells the player when the
// progress could not be read or saved on this device (GameData::storeProblem), and is empty
// otherwise.
#pragma once

#include "platform/game_object.h"
#include "platform/object.h"
#include "progress/game_data.h"

namespace zelvane::platform {
class UIText;
}

namespace zelvane::progress {

class StoreProblemNotice final : public platform::Component {
public:
    // Scene setting: the text that shows the notice.
    platform::Ref<platform::UIText> text;

protected:
    // Follows GameData::storeProblem every frame.
    void update() override;

private:
    StoreProblem shown_ = StoreProblem::none;
    bool first_ = true;
};

}  // namespace zelvane::progress
