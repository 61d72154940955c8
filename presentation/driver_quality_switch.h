// The quality switch: two buttons choose between the performance and the quality rendering
// level (the engine's shader level-of-detail limit, platform/render/shader_lod.h), and a needle
// swings to the chosen side. The choice lasts until the program ends; it is not stored.
#pragma once

#include <optional>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"

namespace zelvane::platform {
class UIButton;
class UIImage;
}  // namespace zelvane::platform

namespace zelvane::presentation {

class DriverQualitySwitch final : public platform::Component {
public:
    static constexpr float PerfAngle = -50;
    static constexpr float QualityAngle = -125;
    // Seconds of a needle move; it lands on its target at MOVE_END of them.
    static constexpr float MOVE_SECONDS = 0.4f;
    static constexpr float MOVE_END = 0.9f;

    // Scene settings.
    platform::Ref<platform::GameObject> Ticker;  // the needle (turned about z)
    platform::Ref<platform::UIButton> perfs, quality;
    // Each button's picture, and how it looks chosen (highlighted) and not chosen (disabled).
    platform::Ref<platform::UIImage> perfsImage, qualityImage;
    platform::Color highlighted{1, 1, 1, 1}, disabled{1, 1, 1, 0.35f};

    // The performance level (limit 201): that button highlighted, the needle to PerfAngle.
    void Performance();
    // The quality level (limit 1000): that button highlighted, the needle to QualityAngle.
    void Quality();
    // Whether the engine's limit is the performance level's.
    bool performanceChosen() const;
    // The needle's angle now (degrees about z).
    float needleAngle() const;
    // Whether a needle move runs.
    bool moving() const { return moveTarget_.has_value(); }

    // The angle a needle move shows `elapsed` seconds after it left `start` for `target`:
    // the shortest way round, eased by TweenRewindEase (clamped to the way), exactly the
    // target from MOVE_END · MOVE_SECONDS on. Pure.
    static float needleAt(float start, float target, float elapsed);

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void choose(int lod, bool performance);
    void moveNeedle(float target);
    void showChoice(bool performance);
    std::optional<float> moveTarget_;
    float moveStart_ = 0;
    float moveElapsed_ = 0;
    size_t perfsHandler_ = 0, qualityHandler_ = 0;  // where our click handlers sit
    bool wired_ = false;
};

}  // namespace zelvane::presentation
