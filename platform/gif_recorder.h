// Animated GIF pictures of what the game draws: frames taken one by one (each quantised to a
// palette of its own), written as one looping GIF. giflib does the encoding; desktop only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvane::platform {

class GifRecorder {
public:
    // Frames of width x height pixels, each shown for `delayCentiseconds` (at least 2: browsers
    // slow shorter ones down). At most `maxFrames` are kept; later ones are dropped.
    GifRecorder(int width, int height, int delayCentiseconds, size_t maxFrames = 900);

    // Adds a frame of ARGB8888 pixels, rows from the top, `pitch` pixels apart; false (and
    // nothing kept) when the frame's size differs or the recording is full.
    bool addFrame(const uint32_t* argb, int width, int height, int pitch);
    size_t frames() const { return frames_.size(); }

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
    std::vector<Frame> frames_;
};

}  // namespace zelvane::platform
