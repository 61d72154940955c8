// Animated GIF encoding with giflib.
#include "platform/gif_recorder.h"

#include <fmt/format.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "platform/log.h"

namespace zelvane::platform {

namespace {

// Captures drawn frames and writes them as one looping GIF. record() creates a GifRecorder whose
// picture size stays fixed, afterFrame() paces, crops and scales the screen into it, and save()
// detaches the recorder, encodes it and picks a free file name. Colours are reduced to palette
// indices as each frame arrives, so encode() only replays stored frames through giflib, which
// hands its bytes to the callback here to collect in a string.
int appendTo(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    // giflib treats a count other than the requested length as a failed write.
    return length;
}

}  // namespace

// Width, height and delay are limited to what the format's 16-bit fields hold. addFrame() compares
// with the clamped size, so callers should ask width() and height() rather than reuse their own
// arguments.
GifRecorder::GifRecorder(int width, int height, int delayCentiseconds, size_t maxFrames,
                         int colours)
    : width_(std::clamp(width, 1, 65535)),
      height_(std::clamp(height, 1, 65535)),
      delay_(std::clamp(delayCentiseconds, 2, 65535)),
      maxFrames_(maxFrames),
      colours_(std::clamp(colours, 2, 256)) {}

bool GifRecorder::addFrame(const uint32_t* argb, int width, int height, int pitch) {
    if (argb == nullptr || width != width_ || height != height_ || pitch < width ||
        frames_.size() >= maxFrames_)
        return false;
    const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    // The quantiser takes one plane per channel, packed without the gap that a pitch larger than
    // the width leaves between rows. Alpha is dropped.
    std::vector<GifByteType> r(n), g(n), b(n);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const uint32_t p =
                argb[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)];
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
            r[i] = static_cast<GifByteType>((p >> 16) & 255);
            g[i] = static_cast<GifByteType>((p >> 8) & 255);
            b[i] = static_cast<GifByteType>(p & 255);
        }
    Frame f;
    f.indices.resize(n);
    // Goes in as the palette limit and comes back as the number of entries the quantiser produced,
    // so a frame may store fewer colours than allowed.
    int colours = colours_;
    GifColorType map[256] = {};
    if (GifQuantizeBuffer(static_cast<unsigned>(width_), static_cast<unsigned>(height_), &colours,
                          r.data(), g.data(), b.data(), f.indices.data(), map) != GIF_OK) {
        log::error("GIF frame {} could not be quantised", frames_.size() + 1);
        return false;
    }
    f.colours = std::clamp(colours, 1, 256);
    f.palette.reserve(static_cast<size_t>(f.colours) * 3);
    for (int c = 0; c < f.colours; ++c) {
        f.palette.push_back(map[c].Red);
        f.palette.push_back(map[c].Green);
        f.palette.push_back(map[c].Blue);
    }
    frames_.push_back(std::move(f));
    return true;
}

std::string GifRecorder::encode() const {
    if (frames_.empty()) return {};
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendTo, &error);
    if (gif == nullptr) {
        log::error("GIF encoder: {}", GifErrorString(error));
        return {};
    }
    EGifSetGifVersion(gif, true);
    // No global colour table is given, hence each image has to bring its own.
    bool ok = EGifPutScreenDesc(gif, width_, height_, 8, 0, nullptr) == GIF_OK;
    // Loops for ever (the Netscape application block).
    static const GifByteType NETSCAPE[] = "NETSCAPE2.0";
    static const GifByteType LOOP[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, NETSCAPE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, LOOP) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    for (const Frame& f : frames_) {
        if (!ok) break;
        // Every frame covers the whole picture and is opaque, so the previous one can stay in
        // place beneath it.
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, delay_, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // The colour table's size is a power of two; the unused entries stay black.
        int size = 2;
        while (size < f.colours) size *= 2;
        // With 5 used colours the size becomes 8, with 1 it stays 2. GifMakeMapObject returns null
        // for a count that is not a power of two.
        std::vector<GifColorType> colours(static_cast<size_t>(size));
        for (int c = 0; c < f.colours; ++c)
            colours[static_cast<size_t>(c)] = {f.palette[static_cast<size_t>(c) * 3],
                                               f.palette[static_cast<size_t>(c) * 3 + 1],
                                               f.palette[static_cast<size_t>(c) * 3 + 2]};
        ColorMapObject* map = GifMakeMapObject(size, colours.data());
        // The control block with the delay applies to the image that follows it, so it must be
        // written before the image descriptor.
        ok = map != nullptr && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width_, height_, false, map) == GIF_OK;
        for (int y = 0; ok && y < height_; ++y)
            ok = EGifPutLine(gif,
                             const_cast<GifPixelType*>(f.indices.data()) +
                                 static_cast<size_t>(y) * static_cast<size_t>(width_),
                             width_) == GIF_OK;
        // EGifPutImageDesc keeps a copy of the map, so this one is freed whether or not the writes
        // succeeded.
        if (map != nullptr) GifFreeMapObject(map);
    }
    // Must be read before closing, which frees the handle.
    if (!ok) log::error("GIF encoder: {}", GifErrorString(gif->Error));
    // Closing also writes the GIF's trailer into `out`, so it has to come before the string is
    // returned. It runs after a failure too, to release the handle, but then logs no second
    // message.
    if (EGifCloseFile(gif, &error) != GIF_OK) {
        if (ok) log::error("GIF encoder: {}", GifErrorString(error));
        ok = false;
    }
    return ok ? out : std::string();
}

bool GifRecorder::save(const std::string& path) const {
    if (frames_.empty()) {
        log::error("GIF {}: no frame was recorded", path);
        return false;
    }
    const std::string gif = encode();
    return !gif.empty() && Files::writeText(path, gif);  // writeText logs why it fails
}

std::vector<uint32_t> resampleArgb(const std::vector<uint32_t>& src, int sw, int sh, int dw,
                                   int dh) {
    // Unusable sizes or a source that is too short give this zero-filled picture back, so the
    // result has dw x dh pixels even then.
    std::vector<uint32_t> out(static_cast<size_t>(std::max(dw, 0)) *
                              static_cast<size_t>(std::max(dh, 0)));
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 ||
        src.size() < static_cast<size_t>(sw) * static_cast<size_t>(sh))
        return out;
    for (int y = 0; y < dh; ++y) {
        // Shrinking 10 rows to 4, row 1 averages source rows 2 to 4 (10/4 = 2, 20/4 = 5, end
        // excluded). Enlarging 2 rows to 5, row 1 would get the empty range 0 to 0; the max widens
        // it to one row, which also keeps `n` above zero in the division.
        const int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            const int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
            uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint32_t p = src[static_cast<size_t>(sy) * static_cast<size_t>(sw) +
                                           static_cast<size_t>(sx)];
                    a += p >> 24;
                    r += (p >> 16) & 255;
                    g += (p >> 8) & 255;
                    b += p & 255;
                    ++n;
                }
            out[static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x)] =
                static_cast<uint32_t>((a / n) << 24 | (r / n) << 16 | (g / n) << 8 | (b / n));
        }
    }
    return out;
}

void GifMoments::setup(int width, int height, int framesPerSecond, float seconds, int quality) {
    width_ = std::clamp(width, 8, 2048);
    height_ = std::clamp(height, 8, 2048);
    // 50 frames per second matches the recorder's shortest delay of 2 centiseconds.
    fps_ = std::clamp(framesPerSecond, 1, 50);
    seconds_ = std::clamp(seconds, 0.1f, 60.0f);
    quality_ = quality;
}

void GifMoments::record() {
    // The picture keeps the area's shape, fitted into width x height.
    const float w = std::max(area_.w, 1.0f), h = std::max(area_.h, 1.0f);
    // The smaller ratio makes both sides fit: a 640 x 360 area in 320 x 320 gives k = 0.5 and a
    // 320 x 180 picture.
    const float k = std::min(static_cast<float>(width_) / w, static_cast<float>(height_) / h);
    const int ow = std::max(8, static_cast<int>(std::lround(w * k)));
    const int oh = std::max(8, static_cast<int>(std::lround(h * k)));
    // Quality 1 gives 4 colours and 7 gives 256; values outside that range are clamped here, not
    // in setup().
    const int colours = 2 << std::clamp(quality_, 1, 7);
    // Replaces a recording still in progress. The delay is rounded to whole centiseconds: 15
    // frames per second give 107 / 15 = 7, and 2.5 seconds then allow ceil(37.5) = 38 frames.
    gif_ = std::make_unique<GifRecorder>(
        ow, oh, (100 + fps_ / 2) / fps_,
        static_cast<size_t>(std::ceil(seconds_ * static_cast<float>(fps_))), colours);
    untilNext_ = 0;
    first_ = true;
}

void GifMoments::afterFrame(float seconds, int screenWidth, int screenHeight,
                            const ReadPixels& read) {
    if (!gif_) return;
    if (!first_) {  // the recording's first frame is always taken
        untilNext_ -= seconds;
        if (untilNext_ > 1e-4) return;  // a hair early is on time (frame steps add up unevenly)
    }
    first_ = false;
    // The overshoot is carried over to hold the average pace: at 25 pictures per second, a picture
    // taken 0.01 s late leaves 0.03 s to the next. One taken 0.06 s late would leave -0.02, which
    // becomes 0, so the debt is forgotten.
    untilNext_ = std::max(0.0, untilNext_ + 1.0 / fps_);  // a slow frame: no catching up
    // The area within the screen, in pixels from the top-left.
    const int x0 = std::clamp(static_cast<int>(std::floor(area_.x)), 0, screenWidth);
    const int x1 = std::clamp(static_cast<int>(std::ceil(area_.x + area_.w)), 0, screenWidth);
    // The area's y counts up from the bottom of the screen, so it is flipped: on a 600 pixel high
    // screen, y = 100 and h = 200 give rows 300 to 500. Floor and ceil include partly covered
    // pixels.
    const int yTop = std::clamp(
        static_cast<int>(std::floor(static_cast<float>(screenHeight) - area_.y - area_.h)), 0,
        screenHeight);
    const int yBottom = std::clamp(
        static_cast<int>(std::ceil(static_cast<float>(screenHeight) - area_.y)), 0, screenHeight);
    // An area off the screen, like a failed read, skips this picture; its time slot is already
    // used up.
    if (x1 - x0 < 1 || yBottom - yTop < 1) return;
    if (!read(x0, yTop, x1 - x0, yBottom - yTop, pixels_)) return;
    const std::vector<uint32_t> picture =
        resampleArgb(pixels_, x1 - x0, yBottom - yTop, gif_->width(), gif_->height());
    // A full recorder refuses the frame, so recording() stays true until save() although nothing
    // more is kept.
    gif_->addFrame(picture.data(), gif_->width(), gif_->height(), gif_->width());
}

void GifMoments::save() {
    // Taken out first, so that recording() is already false in the callbacks and one of them may
    // call record() without touching this capture.
    std::unique_ptr<GifRecorder> gif = std::move(gif_);
    if (onProcessingDone) onProcessingDone();
    std::string path;
    if (gif && gif->frames() > 0 && (Files::exists(folder_) || Files::makeDirectories(folder_))) {
        // Tries moment-001 upwards to 9999; the width of 3 is a minimum, so 1000 simply gets four
        // digits. Only the first free name is tried, even if writing it fails.
        for (int n = 1; n < 10000; ++n) {
            const std::string candidate = Files::join(folder_, fmt::format("moment-{:03}.gif", n));
            if (Files::exists(candidate)) continue;
            if (gif->save(candidate)) path = candidate;  // logged when it cannot be written
            break;
        }
    } else if (!gif || gif->frames() == 0) {
        log::error("A capture without a picture is not saved");
    }
    if (onFileSaveProgress) onFileSaveProgress(1);
    // Runs on failure as well, with an empty path when nothing was written.
    if (onFileSaved) onFileSaved(path);
}

}  // namespace zelvane::platform
