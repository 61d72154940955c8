// Small interface widgets: a wobble on click that may open the game's own web link, and a
// double-tap detector.
#pragma once

#include <functional>
#include <string>

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class UIButton;
}

namespace zelvane::presentation {

// Wobbles its object for 0.4 s when its button is clicked and, with `link` set, opens it.
// The link is scene data held by the game (never a text from outside); only http(s)
// addresses are opened (platform/link.h).
class OnClickShake final : public platform::Component {
public:
    static constexpr float DURATION = 0.4f;  // seconds
    static constexpr float ANGLE = 15.0f;    // degrees, the full swing of Shake

    platform::Ref<platform::UIButton> btn;  // the click source (on this object when null)
    std::string link;                       // empty: no link
    // Opens the link; the system's handler unless a test replaces it.
    std::function<bool(const std::string&)> openLink;

    // Starts the wobble and opens the link, as a click does.
    void onClick();

protected:
    void start() override;
};

// Raises OnDoubleTap when two presses on its object come less than 0.2 s apart. Presses come
// from the object's button (a click each), or from a call of TriggerDoubleTap.
class DoubleTapHandler final : public platform::Component {
public:
    static constexpr double MAX_INTERVAL = 0.2;  // seconds between the two presses

    std::function<void()> OnDoubleTap;
    double timeTap = -1e9;  // engine time of the last press

    // One press on the object, now.
    void TriggerDoubleTap();

protected:
    void start() override;
};

}  // namespace zelvane::presentation
