// The menus' selector: entries laid out as circles along a spiral that the player turns like
// a wheel. The entry at the top of the main turn is selected; its long title shows in the
// dynamic title; a tap on the halo (or the select button) triggers its action.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {
class Camera;
class LineRenderer;
class Rigidbody2D;
class SpriteRenderer;
class TextMesh;
class UIText;
}  // namespace zelvane::platform

namespace zelvane::menus {

// One entry of a chooser. An absent or empty action means locked; a score beginning with
// "✓" marks the entry as completed. The empty entry has all four absent.
struct MenuEntry {
    std::optional<std::string> label, titleLabel, action, score;
    static MenuEntry Empty() { return {}; }
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

class SpiraleMenu final : public platform::Component {
public:
    using TriggerAction = std::function<void(const std::string&)>;

    // --- settings (scene data) ---------------------------------------------------------------
    TriggerAction onActionTrigger;
    std::string menuTitle;
    platform::Ref<platform::Camera> mainCamera;    // null: the scene's main camera
    std::string circleTemplate = "MenuCircle";     // a sprite and two text meshes (label, score)
    platform::Sprite disabledSprite;               // a locked entry's picture
    platform::Ref<platform::UIText> topTitle;      // the fixed title
    platform::Ref<platform::UIText> dynamicTitle;  // optional: the selected entry's title
    platform::Ref<platform::Rigidbody2D> wheel;    // turned by the player
    platform::Ref<platform::SpriteRenderer> halo;  // marks the selected place
    platform::Ref<platform::LineRenderer> line;    // the spiral
    int repetitionsSmall = 2;                      // inner turns besides the main turn
    int repetitionsBig = 2;                        // outer turns
    float globalOffset = -0.09f;                   // radians
    float circleScale = 0.7f;
    float textScale = 0.25f;
    float freewheelTreeshold = 100;  // degrees per second
    platform::Color completed{1.0f, 0.82f, 0.35f, 1};
    float lineAlpha = 0.6f;  // the spiral line's opacity when fully shown

    static constexpr float RADIUS = 4.5f;  // world units of the main turn
    static constexpr int LINE_STEPS = 48;  // points per turn of the line

    // --- state -------------------------------------------------------------------------------
    std::vector<MenuEntry> entries;
    float offset = 0;
    float transitionAnimationProgress = 1;
    bool showing = true;
    std::optional<float> rotateTo;
    platform::Vec2 mouseDownWorldPosition;
    double lastTapTime = -1e9;

    struct Circle {
        platform::Ref<platform::GameObject> object;
        platform::Ref<platform::TextMesh> text, score;
        platform::Ref<platform::SpriteRenderer> sprite;
    };
    const std::vector<Circle>& circles() const { return circles_; }

    // Replaces the entries and rebuilds the circles.
    void SetEntries(std::vector<MenuEntry> list);
    // Rebuilds the circles from `entries`; with no entries nothing changes.
    void RecalculateCircles();
    static bool IsActionLocked(const std::optional<std::string>& action);
    // -1 without entries; else the entry nearest to the top.
    int getSelectedEntryIndex() const;
    MenuEntry getSelectedEntry() const;
    // Turns the wheel to entry `index` (index * 360 / n in integers, truncated).
    void SetSelectedEntry(int index);
    // Passes the selected entry's action, when not empty, to onActionTrigger.
    void TriggerSelectedEntry();
    // Eases the wheel `steps` entries on (the keyboard's and controller's turn).
    void turnBy(int steps);
    void AnimateShow(std::function<void()> onVisible = {});
    void AnimateHide(std::function<void()> onHidden = {});
    // The wheel's angle in degrees, in [0, 360).
    float wheelAngle() const;
    // Spinning freely, or held by a finger (the drag gives it an angular drag of 10 or more).
    bool isRotating() const;
    // Where the halo sits: the top of the main turn.
    platform::Vec2 haloPosition() const;

    // --- layout helpers ----------------------------------------------------------------------
    static platform::Vec3 posFromI(float t, float S, float N, float z, float globalOffset);
    platform::Vec3 posFromI(float t, float S, float N, float z) const {
        return posFromI(t, S, N, z, globalOffset);
    }
    static float scaleFactor(float p);
    platform::Vec3 randomize(platform::Vec3 v, float amplitude);
    void UdpateSpiral();
    void UpdateCirclesPositions();

protected:
    void awake() override;
    void update() override;
    void onDisable() override;

private:
    std::optional<platform::RoutineId> pendingShow_;  // a show waiting for the next frame

    void UpdateOnDoubleTap();
    void setWheelAngle(float degrees);
    void updateTitle();
    // The title an entry shows: its own, or the locked notice this chooser's name selects.
    std::string titleFor(const MenuEntry& e) const;
    platform::Camera* camera() const;
    std::vector<Circle> circles_;
    float haloAlpha_ = 0;
};

}  // namespace zelvane::menus
