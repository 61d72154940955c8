// On-screen pad.
#include "presentation/joystick_updater.h"

#include <algorithm>

#include "platform/render/canvas.h"

namespace zelvane::presentation {

using level::Orientation;
using platform::UIImage;

namespace {

void setSprite(const platform::Ref<UIImage>& image, const platform::Sprite& sprite) {
    if (auto* i = image.get()) i->sprite = sprite;
}
void setColor(const platform::Ref<UIImage>& image, platform::Color color) {
    if (auto* i = image.get()) i->color = color;
}
void setShown(const platform::Ref<UIImage>& image, bool shown) {
    if (auto* i = image.get()) i->setEnabled(shown);
}

}  // namespace

void JoystickUpdater::update() {
    // Placement mode (dragging the pad to a new place) takes over here once it exists.
    applyNormalColors();
    // A pad that follows the character places itself here and skips the fixed place.
    placeFixedPad();
}

void JoystickUpdater::applyNormalColors() {
    const platform::Color color = playerId == 1 ? normal2Color : normalColor;
    for (const auto* arrow : {&topVisual, &leftVisual, &bottomVisual, &rightVisual})
        setColor(*arrow, color);
    setColor(insideVisual, stepByStepMode ? color : transparent);
}

void JoystickUpdater::placeFixedPad() {
    if (!virtualJoystick) return;
    auto* rect = virtualJoystick->getComponent<platform::RectTransform>();
    if (rect == nullptr) return;
    platform::Vec2 anchored = inputStaticAnchoredPosition;
    if (playerId == 1) anchored.x = -anchored.x;
    rect->anchoredPosition = anchored;
    inputStaticPosition_ = rect->screenPosition();
}

float JoystickUpdater::PadRadius() const {
    const auto* rect =
        virtualJoystick ? virtualJoystick->getComponent<platform::RectTransform>() : nullptr;
    if (rect == nullptr) return 0;
    const platform::Rect r = rect->rect();
    return std::max(r.w, r.h) / 2;
}

void JoystickUpdater::Highlight(std::optional<Orientation> orientation) {
    for (const auto* arrow : {&topVisual, &leftVisual, &bottomVisual, &rightVisual})
        setSprite(*arrow, joystickIddleSprite);
    setSprite(insideVisual, insideIddleSprite);
    if (!orientation) return;
    switch (*orientation) {
        case Orientation::UP:
            setSprite(topVisual, joystickActiveSprite);
            break;
        case Orientation::RIGHT:
            setSprite(rightVisual, joystickActiveSprite);
            break;
        case Orientation::LEFT:
            setSprite(leftVisual, joystickActiveSprite);
            break;
        case Orientation::DOWN:
            setSprite(bottomVisual, joystickActiveSprite);
            break;
        case Orientation::NONE:
            setSprite(insideVisual, insideActiveSprite);
            break;
    }
}

void JoystickUpdater::showArrows(bool shown) {
    for (const auto* arrow : {&topVisual, &leftVisual, &bottomVisual, &rightVisual})
        setShown(*arrow, shown);
}

void JoystickUpdater::showCentre(bool shown) { setShown(insideVisual, shown); }

void JoystickUpdater::HideControllers() {
    showArrows(false);
    showCentre(false);
}

void JoystickUpdater::DisableArrows() {
    showArrows(false);
    showCentre(true);
}

void JoystickUpdater::EnableArrows() {
    showArrows(true);
    showCentre(true);
}

}  // namespace zelvane::presentation
