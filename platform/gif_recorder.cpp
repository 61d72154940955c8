// Animated GIF encoding with giflib.
#include "platform/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/log.h"

namespace zelvane::platform {

namespace {

int appendTo(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    return length;
}

}  // namespace

GifRecorder::GifRecorder(int width, int height, int delayCentiseconds, size_t maxFrames)
    : width_(std::clamp(width, 1, 65535)),
      height_(std::clamp(height, 1, 65535)),
      delay_(std::clamp(delayCentiseconds, 2, 65535)),
      maxFrames_(maxFrames) {}

bool GifRecorder::addFrame(const uint32_t* argb, int width, int height, int pitch) {
    if (argb == nullptr || width != width_ || height != height_ || pitch < width ||
        frames_.size() >= maxFrames_)
        return false;
    const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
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
    int colours = 256;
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
    bool ok = EGifPutScreenDesc(gif, width_, height_, 8, 0, nullptr) == GIF_OK;
    // Loops for ever (the Netscape application block).
    static const GifByteType NETSCAPE[] = "NETSCAPE2.0";
    static const GifByteType LOOP[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, NETSCAPE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, LOOP) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    for (const Frame& f : frames_) {
        if (!ok) break;
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, delay_, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // The colour table's size is a power of two; the unused entries stay black.
        int size = 2;
        while (size < f.colours) size *= 2;
        std::vector<GifColorType> colours(static_cast<size_t>(size));
        for (int c = 0; c < f.colours; ++c)
            colours[static_cast<size_t>(c)] = {f.palette[static_cast<size_t>(c) * 3],
                                               f.palette[static_cast<size_t>(c) * 3 + 1],
                                               f.palette[static_cast<size_t>(c) * 3 + 2]};
        ColorMapObject* map = GifMakeMapObject(size, colours.data());
        ok = map != nullptr && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width_, height_, false, map) == GIF_OK;
        for (int y = 0; ok && y < height_; ++y)
            ok = EGifPutLine(gif,
                             const_cast<GifPixelType*>(f.indices.data()) +
                                 static_cast<size_t>(y) * static_cast<size_t>(width_),
                             width_) == GIF_OK;
        if (map != nullptr) GifFreeMapObject(map);
    }
    if (!ok) log::error("GIF encoder: {}", GifErrorString(gif->Error));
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

}  // namespace zelvane::platform
