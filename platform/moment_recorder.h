// A recorder of short animated pictures of a part of the screen (the capture tool's "moments"):
// set up, record, save, and three callbacks. The host draws the frames and hands them over;
// the desktop's one writes GIF files (gif_recorder.h). The browser build has none.
#pragma once

#include <functional>
#include <string>

#include "platform/math.h"

namespace zelvane::platform {

class MomentRecorder {
public:
    virtual ~MomentRecorder() = default;

    // The next recording: pictures fitted into `width` x `height` pixels, `framesPerSecond` of
    // them, at most `seconds` long (later pictures are not kept), `quality` from 1 (few colours)
    // to 7 and more (256 colours a picture).
    virtual void setup(int width, int height, int framesPerSecond, float seconds, int quality) = 0;
    // The part of the screen recorded, in pixels (origin at the bottom-left); set every frame.
    virtual void setArea(const Rect& area) = 0;
    // Starts recording (again from nothing).
    virtual void record() = 0;
    // Ends the recording and writes it: onProcessingDone, onFileSaveProgress (0 to 1), then
    // onFileSaved with the file's path, or with an empty path when nothing could be written.
    virtual void save() = 0;
    virtual bool recording() const = 0;

    std::function<void()> onProcessingDone;
    std::function<void(float)> onFileSaveProgress;
    std::function<void(const std::string&)> onFileSaved;
};

}  // namespace zelvane::platform
