// The capture tool.
#include "presentation/driver_moment.h"

#include <algorithm>

#include "content/stream_data.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/moment_recorder.h"
#include "platform/render/canvas.h"
#include "presentation/camera_size_from_ratio.h"

namespace zelvane::presentation {

using content::StreamData;
using platform::Key;

platform::Rect DriverMoment::captureArea(const ScreenLayout& layout, int screenWidth,
                                         int screenHeight, float orthographicSize, float aspect) {
    const platform::Rect& b = layout.boardRect;
    // With orthographicSize 5.2 and 50 pixels per unit the minimum height is 520; at aspect 1, a
    // board of 400 by 600 then gives an area of 520 by 600.
    const float minH = 2 * orthographicSize * layout.pixelsPerUnit;
    const float w = std::max(b.w, minH * aspect), h = std::max(b.h, minH);
    const float cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    // Within the play area: never the title band (where the notice shows) nor the pads.
    const platform::Rect& p = layout.playArea;
    const float x0 = std::max({0.0f, p.x, cx - w / 2}), y0 = std::max({0.0f, p.y, cy - h / 2});
    const float x1 = std::min({static_cast<float>(screenWidth), p.x + p.w, cx + w / 2});
    const float y1 = std::min({static_cast<float>(screenHeight), p.y + p.h, cy + h / 2});
    // When the clipped edges cross, the size becomes 0 rather than negative.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void DriverMoment::awake() {
    if (noticeRoot) noticeRoot->setActive(false);
    if (recorder == nullptr) return;
    // The recorder is not owned and holds these callbacks, so each one tests the reference before
    // touching the component.
    platform::Ref<DriverMoment> self(this);
    recorder->onProcessingDone = [self] {
        if (self) self->saving = true;
    };
    recorder->onFileSaveProgress = [self](float p) {
        if (self) self->progress = 100 * p;
    };
    recorder->onFileSaved = [self](const std::string& path) {
        if (!self) return;
        // Set for a failure too: an empty path is how the recorder reports one, and `saving` must
        // end either way.
        self->lastFile = path;
        self->saving = false;
        if (path.empty()) {
            self->showNotice(StreamData::T("ui.capture.failed", "The capture could not be saved"),
                             NOTICE_SECONDS);
            return;
        }
        // The file's name, and on a line of its own the folder it went to.
        const size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::string text = StreamData::T("ui.capture.saved", "Capture saved: {0}");
        // For "clips/a.gif" the placeholder becomes "a.gif" and "clips" goes on the second line; a
        // translation without the placeholder is shown unchanged.
        if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, name);
        if (slash != std::string::npos) text += "\n" + path.substr(0, slash);
        self->showNotice(text, NOTICE_SECONDS);
    };
}

void DriverMoment::showNotice(const std::string& text, float seconds) {
    if (notice) notice->text = text;
    if (noticeRoot) noticeRoot->setActive(true);
    noticeLeft_ = seconds;
}

// Called only from update, past its null check of the recorder.
void DriverMoment::stop() {
    recorder->save();
    progress = 0;
    startTime = -1;
}

void DriverMoment::update() {
    // Real time: a capture goes on while the in-level menu stops the world.
    const float dt = engine().clock().unscaledDeltaTime();
    // Only a notice with time left counts down; crossing below 0 hides it once and leaves the
    // counter negative, which means no countdown.
    if (noticeLeft_ >= 0) {
        noticeLeft_ -= dt;
        if (noticeLeft_ < 0 && noticeRoot) noticeRoot->setActive(false);
    }
    if (recorder == nullptr) return;
    platform::Engine& e = engine();
    // Set ahead of the key checks, so a recording that starts this frame already has its area, and
    // one under way follows layout changes.
    if (fitting)
        recorder->setArea(captureArea(fitting->layout(), e.screenWidth(), e.screenHeight(),
                                      orthographicSize, aspect));
    const platform::Input& in = e.input();
    // Read before any key is handled: F9 both starts and stops, and one press must not do both.
    const bool wasRecording = recorder->recording();
    const bool f9 = in.getKeyDown(Key::F9);
    if (!wasRecording && (in.getKeyDown(Key::KeypadPlus) || f9)) {
        recorder->setup(width, height, FRAMES_PER_SECOND, duration, quality);
        recorder->record();
        startTime = e.clock().now();
        elapsed_ = 0;
        // Negative seconds start no countdown, so the text stays until a save callback replaces it
        // with a timed notice.
        showNotice(StreamData::T("ui.capture.recording", "Recording the play area…"), -1);
        noticeLeft_ = -1;
        return;
    }
    if (!wasRecording) return;
    elapsed_ += dt;
    // The first frame at or past `duration` ends the capture, so it may run up to a frame longer.
    if (elapsed_ >= duration || in.getKeyDown(Key::KeypadMinus) || f9) stop();
}

}  // namespace zelvane::presentation
