// The capture tool: the keypad's plus key (or F9) starts recording an animated picture of the
// play area, which is saved when `duration` has passed, or at once by the keypad's minus key
// (or F9 again); a notice on the screen says that it records, then where the file went.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"

namespace zelvane::platform {
class MomentRecorder;
class UIText;
}  // namespace zelvane::platform

namespace zelvane::presentation {

class CameraSizeFromRatio;
struct ScreenLayout;

class DriverMoment final : public platform::Component {
public:
    static constexpr int FRAMES_PER_SECOND = 30;
    static constexpr float NOTICE_SECONDS = 6;  // how long the file's place stays shown

    // Capture settings: the area shows at least 2 · orthographicSize world units up and down
    // (and `aspect` times that across) around the board, more for a larger board.
    float orthographicSize = 5.2f;
    float aspect = 1;
    float duration = 3.2f;  // seconds of real time
    int quality = 7;
    int width = 320, height = 320;

    // Scene settings: the recorder (not owned; null: no capture, as in the browser), the
    // screen fitting whose board is the play area, the notice's text and its object.
    platform::MomentRecorder* recorder = nullptr;
    platform::Ref<CameraSizeFromRatio> fitting;
    platform::Ref<platform::UIText> notice;
    platform::Ref<platform::GameObject> noticeRoot;

    // State, filled by the recorder's callbacks.
    float progress = 0;    // of the save, 0 to 100
    std::string lastFile;  // the last file written; empty when the last save failed
    bool saving = false;
    double startTime = -1;  // when the recording started (engine time); -1: none

    // The screen area recorded, in pixels from the bottom-left: the board's rectangle grown to
    // the minimum view, centred on it, within the layout's play area and the screen. Pure.
    static platform::Rect captureArea(const ScreenLayout& layout, int screenWidth, int screenHeight,
                                      float orthographicSize, float aspect);

protected:
    void awake() override;
    void update() override;

private:
    void stop();
    void showNotice(const std::string& text, float seconds);
    float elapsed_ = 0;      // seconds recorded (real time)
    float noticeLeft_ = -1;  // seconds the notice stays; negative: for as long as it records
};

}  // namespace zelvane::presentation
