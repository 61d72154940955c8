// Animated GIF pictures of what the game draws: frames taken one by one (each quantised to a
// palette of its own), written as one looping GIF. giflib does the encoding; desktop only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/moment_recorder.h"

namespace zelvane::platform {

class GifRecorder {
public:
    // Frames of width x height pixels, each shown for `delayCentiseconds` (at least 2: browsers
    // slow shorter ones down). At most `maxFrames` are kept; later ones are dropped.
    // Each frame gets a palette of at most `colours` (2 to 256).
    GifRecorder(int width, int height, int delayCentiseconds, size_t maxFrames = 900,
                int colours = 256);

    // Adds a frame of ARGB8888 pixels, rows from the top, `pitch` pixels apart; false (and
    // nothing kept) when the frame's size differs or the recording is full.
    bool addFrame(const uint32_t* argb, int width, int height, int pitch);
    size_t frames() const { return frames_.size(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // The whole GIF; empty when there is no frame or the encoder failed (logged).
    std::string encode() const;
    // Writes the GIF to `path`; false (logged) when it has no frame or cannot be written.
    bool save(const std::string& path) const;

private:
    struct Frame {
        std::vector<uint8_t> indices;  // one palette index per pixel
        std::vector<uint8_t> palette;  // r, g, b per colour
        int colours = 0;
    };
    int width_, height_, delay_;
    size_t maxFrames_;
    int colours_;
    std::vector<Frame> frames_;
};

// `src` (ARGB, `sw` x `sh`, rows from the top) scaled to `dw` x `dh` by averaging the source
// pixels under each picture pixel (the nearest one when enlarging). Pure.
std::vector<uint32_t> resampleArgb(const std::vector<uint32_t>& src, int sw, int sh, int dw,
                                   int dh);

// The capture tool's recorder on the desktop: after each frame is drawn the host hands the
// renderer over (afterFrame), which reads the recorded area of the frame at the set pace; a
// save writes "moment-NNN.gif" (the first free number) into `folder`.
class GifMoments final : public MomentRecorder {
public:
    explicit GifMoments(std::string folder) : folder_(std::move(folder)) {}

    void setup(int width, int height, int framesPerSecond, float seconds, int quality) override;
    void setArea(const Rect& area) override { area_ = area; }
    void record() override;
    void save() override;
    bool recording() const override { return gif_ != nullptr; }
    // Takes the frame just drawn, `seconds` after the previous one: `read` fills ARGB pixels
    // of a rectangle of the screen (pixels, origin top-left) and answers whether it could.
    using ReadPixels = std::function<bool(int x, int y, int w, int h, std::vector<uint32_t>&)>;
    void afterFrame(float seconds, int screenWidth, int screenHeight, const ReadPixels& read);

private:
    std::string folder_;
    int width_ = 320, height_ = 320, fps_ = 30, quality_ = 7;
    float seconds_ = 3.2f;
    Rect area_;
    std::unique_ptr<GifRecorder> gif_;
    double untilNext_ = 0;  // seconds until the next picture is taken
    bool first_ = true;
    std::vector<uint32_t> pixels_;
};

}  // namespace zelvane::platform
