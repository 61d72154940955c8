// SDL renderer backend.
#include "platform/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/render/text_layout.h"

namespace zelvane::platform {

namespace {

// Draws pictures, text and triangles through an SDL renderer and keeps the costly results:
// textures for pictures and for rendered text, and opened fonts. A draw call asks the cache for a
// texture, which is made on first use and stamped with the current frame number, then sets its
// colour and blending and copies it. beginFrame advances that number and endFrame drops textures
// that have gone unused too long, so drawing belongs between the two. Pictures and fonts that
// failed to load are remembered and not tried again. The finished frame can be read back as pixels
// or saved as a PNG.
constexpr uint64_t EVICT_AFTER_FRAMES = 600;

// Clamps before scaling, as a value above 1 would wrap round in a Uint8; 0.5 becomes 128.
Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_BlendMode sdlBlend(BlendMode b) {
    return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Rasterise at sizes from a coarse ladder so that small zoom changes reuse textures.
int bucket(float pixels) {
    int p = static_cast<int>(std::ceil(pixels));
    p = std::clamp(p, 4, 2048);
    // Steps grow with the size, and rounding goes up so that an SVG is shrunk rather than
    // enlarged: 100 becomes 104, 130 becomes 160 and 600 becomes 640. Above 2048 the clamp holds.
    const int step = p <= 128 ? 8 : p <= 512 ? 32 : 128;
    return (p + step - 1) / step * step;
}

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

void ensureTtf() {
    // A failure is only logged: fonts then fail to open, text is not drawn and measureText falls
    // back to modelTextSize.
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        log::error("SDL_ttf could not start: {}", TTF_GetError());
}

}  // namespace

std::string findFont(const std::string& assetRoot, bool bold) {
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    const std::string candidates[] = {
        Files::join(Files::join(assetRoot, "fonts"), name),
        std::string("/usr/share/fonts/truetype/dejavu/") + name,
        std::string("/usr/share/fonts/dejavu/") + name,
        std::string("/usr/local/share/fonts/") + name,
    };
    // The first file that exists wins, so a font under the asset root goes before the system's; an
    // empty string means that none was found.
    for (const auto& c : candidates)
        if (Files::exists(c)) return c;
    return {};
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlRendererOptions options)
    : renderer_(renderer), options_(std::move(options)) {
    ensureTtf();
    // SDL reads this hint when a texture is created, so it must be set before the first one. It
    // turns on linear filtering, needed because bucketed textures are often drawn at another size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
}

std::unique_ptr<SdlRenderer> SdlRenderer::offscreen(int width, int height,
                                                    SdlRendererOptions options) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        log::error("Offscreen surface {}x{} failed: {}", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (r == nullptr) {
        log::error("Software renderer failed: {}", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto out = std::make_unique<SdlRenderer>(r, std::move(options));
    // The software renderer draws into the surface but does not own it, so both are handed to the
    // object, to be released by its destructor.
    out->surface_ = surface;
    out->ownsRenderer_ = true;
    return out;
}

SdlRenderer::~SdlRenderer() {
    // The order matters: textures belong to the renderer and go before it, and the renderer goes
    // before the surface it draws into. A renderer that is not owned is left to the caller.
    for (auto& [k, c] : textures_) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_) SDL_DestroyTexture(c.texture);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

void SdlRenderer::beginFrame(int width, int height, Color clear) {
    ++frame_;
    width_ = width;
    height_ = height;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, channel(clear.r), channel(clear.g), channel(clear.b), 255);
    SDL_RenderClear(renderer_);
}

// Returns the texture for a path at one size, loading it on first use, or null on failure. The
// size is part of the key, as in tree.svg@104x48, because an SVG is rasterised anew for each. The
// entry stays owned by the cache, so callers should not keep the pointer past endFrame.
SdlRenderer::Cached* SdlRenderer::picture(const std::string& path, int width, int height) {
    const std::string key = path + '@' + std::to_string(width) + 'x' + std::to_string(height);
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // Failures are kept by path alone, so a missing file costs one attempt and one warning, not
    // one per size and frame.
    if (missing_.count(path) != 0) return nullptr;
    const std::string file = Files::join(options_.spriteRoot, path);
    SDL_Surface* s = nullptr;
    if (endsWith(path, ".svg")) {
        if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
            s = IMG_LoadSizedSVG_RW(rw, width, height);
            SDL_RWclose(rw);
        }
    } else {
        s = IMG_Load(file.c_str());
    }
    if (s == nullptr) {
        log::warning("Picture {} could not be loaded: {}", file, IMG_GetError());
        missing_.insert(path);
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    // Takes the surface's real size, which for bitmaps need not be the one asked for; drawPicture
    // cuts its source rectangle from it.
    Cached c{t, s->w, s->h, frame_};
    SDL_FreeSurface(s);
    if (t == nullptr) {
        log::warning("Texture for {} failed: {}", file, SDL_GetError());
        missing_.insert(path);
        return nullptr;
    }
    return &textures_.emplace(key, c).first->second;
}

void SdlRenderer::drawPicture(const PictureDraw& d) {
    if (d.path == nullptr || d.path->empty() || d.dst.w <= 0 || d.dst.h <= 0) return;
    // dst shows only the uv part, so the whole picture has to be larger: half of it drawn 100 wide
    // needs 200, bucketed to 224. The floor of 1e-3 prevents a division by zero.
    const int w = bucket(d.dst.w / std::max(d.uv.w, 1e-3f));
    const int h = bucket(d.dst.h / std::max(d.uv.h, 1e-3f));
    Cached* c = picture(*d.path, w, h);
    if (c == nullptr) return;
    // Blend mode and tint stick to the cached texture, which other draws share, so they are set
    // each time.
    SDL_SetTextureBlendMode(c->texture, sdlBlend(d.blend));
    SDL_SetTextureColorMod(c->texture, channel(d.color.r), channel(d.color.g), channel(d.color.b));
    SDL_SetTextureAlphaMod(c->texture, channel(d.color.a));
    const SDL_Rect src{
        static_cast<int>(std::lround(d.uv.x * static_cast<float>(c->width))),
        static_cast<int>(std::lround(d.uv.y * static_cast<float>(c->height))),
        std::max(1, static_cast<int>(std::lround(d.uv.w * static_cast<float>(c->width)))),
        std::max(1, static_cast<int>(std::lround(d.uv.h * static_cast<float>(c->height))))};
    const SDL_FRect dst{d.dst.x, d.dst.y, d.dst.w, d.dst.h};
    // Unrotated, unflipped pictures take the plain copy: the software renderer's rotating
    // copy works on a temporary surface as large as the destination.
    if (d.angle == 0 && !d.flipX) {
        SDL_RenderCopyF(renderer_, c->texture, &src, &dst);
        return;
    }
    // SDL wants the centre in pixels from the top-left of dst: a pivot of 0.5 on a width of 80
    // gives 40.
    const SDL_FPoint centre{d.pivot.x * d.dst.w, d.pivot.y * d.dst.h};
    SDL_RenderCopyExF(renderer_, c->texture, &src, &dst, d.angle, &centre,
                      d.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

TTF_Font* SdlRenderer::font(int pixelSize, bool bold) {
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    std::string file = bold ? options_.fontBold : options_.fontRegular;
    if (file.empty()) file = findFont("", bold);
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    // insert reports true only the first time, so a font file that fails at many sizes is logged
    // once.
    if (f == nullptr && missing_.insert("font:" + file).second)
        log::error("Font {} could not be opened: {}", file.empty() ? "(none found)" : file,
                   TTF_GetError());
    // Null is stored as well, so a failed font is not opened again on each call.
    fonts_[key] = f;
    return f;
}

SdlRenderer::Cached* SdlRenderer::text(std::string_view str, int pixelSize, bool bold,
                                       int wrapWidth, TextAlign align) {
    TTF_Font* f = font(pixelSize, bold);
    if (f == nullptr) return nullptr;
    const std::string s(str);
    // A single line that fits needs no wrapping: its texture is exactly as wide as the text.
    if (wrapWidth > 0 && s.find('\n') == std::string::npos) {
        int w = 0, h = 0;
        // With the wrap width set to 0, the same short line asked for at widths 200 and 300 shares
        // one texture per alignment.
        if (TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0 && w <= wrapWidth) wrapWidth = 0;
    }
    std::string key;
    key.reserve(str.size() + 24);
    // The key holds what shapes the pixels: Hi at size 24, bold and unwrapped, gives Hi, the
    // separator, 24b0 and then one character for the alignment. Colour is not part of it, as the
    // texture is white and tinted when drawn.
    key.append(str).append("\x1f").append(std::to_string(pixelSize)).append(bold ? "b" : "r");
    key.append(std::to_string(wrapWidth))
        .append(1, static_cast<char>('0' + static_cast<int>(align)));
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    const SDL_Color white{255, 255, 255, 255};
    const bool multiline = wrapWidth > 0 || s.find('\n') != std::string::npos;
    // Alignment is a setting of the shared font, so it is set anew before each rendering.
    TTF_SetFontWrappedAlign(f, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* surf = multiline
                            ? TTF_RenderUTF8_Blended_Wrapped(
                                  f, s.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)))
                            : TTF_RenderUTF8_Blended(f, s.c_str(), white);
    if (surf == nullptr) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surf);
    Cached c{t, surf->w, surf->h, frame_};
    SDL_FreeSurface(surf);
    if (t == nullptr) return nullptr;
    return &texts_.emplace(std::move(key), c).first->second;
}

Vec2 SdlRenderer::measureText(std::string_view str, float pixelSize, bool bold, float wrapWidth) {
    if (str.empty()) return {};
    // drawText gets its size from the same function, so measured and drawn text use the same font.
    const int px = fontPixelSize(pixelSize);
    TTF_Font* f = font(px, bold);
    if (f == nullptr) return modelTextSize(str, pixelSize, bold, wrapWidth);
    if (wrapWidth > 0) {
        // Alignment changes where lines sit, not the size: measure as centred.
        Cached* c = text(str, px, bold, static_cast<int>(wrapWidth), TextAlign::Center);
        if (c == nullptr) return modelTextSize(str, pixelSize, bold, wrapWidth);
        return {static_cast<float>(c->width), static_cast<float>(c->height)};
    }
    // Line by line without drawing: the interface measures many candidate lines. Lines stand
    // a line skip apart; the tallest line (accents may reach above the ascent) ends the block.
    int widest = 0, tallest = 0, lines = 0;
    size_t start = 0;
    // The <= lets a trailing newline count as one more, empty line: ab followed by a newline gives
    // two lines.
    while (start <= str.size()) {
        size_t end = str.find('\n', start);
        if (end == std::string_view::npos) end = str.size();
        const std::string line(str.substr(start, end - start));
        int w = 0, h = TTF_FontHeight(f);
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) w = 0;
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
        ++lines;
        start = end + 1;
    }
    // Three lines with a skip of 20 and a tallest line of 23 are 2 * 20 + 23 = 63 high.
    return {static_cast<float>(widest),
            static_cast<float>((lines - 1) * TTF_FontLineSkip(f) + tallest)};
}

void SdlRenderer::drawText(const TextDraw& d) {
    if (d.text.empty()) return;
    Cached* c =
        text(d.text, fontPixelSize(d.pixelSize), d.bold, static_cast<int>(d.wrapWidth), d.align);
    if (c == nullptr) return;
    SDL_SetTextureBlendMode(c->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(c->texture, channel(d.color.r), channel(d.color.g), channel(d.color.b));
    SDL_SetTextureAlphaMod(c->texture, channel(d.color.a));
    const float w = static_cast<float>(c->width), h = static_cast<float>(c->height);
    const float x = d.align == TextAlign::Left    ? d.anchor.x
                    : d.align == TextAlign::Right ? d.anchor.x - w
                                                  : d.anchor.x - w / 2;
    // Whole pixels keep the glyphs sharp, since linear filtering would blur a texture drawn
    // between them. anchor.y is the top of the block.
    const SDL_FRect dst{std::round(x), std::round(d.anchor.y), w, h};
    SDL_RenderCopyF(renderer_, c->texture, nullptr, &dst);
}

void SdlRenderer::drawTriangles(const std::vector<Vertex>& vertices, const std::string* pictureName,
                                BlendMode blend) {
    if (vertices.size() < 3) return;
    SDL_Texture* tex = nullptr;
    if (pictureName != nullptr && !pictureName->empty()) {
        float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
        for (const auto& v : vertices) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        if (Cached* c = picture(*pictureName, bucket(x1 - x0), bucket(y1 - y0))) {
            tex = c->texture;
            SDL_SetTextureBlendMode(tex, sdlBlend(blend));
            // Undoes a tint left by drawPicture on the same texture; here the vertices carry the
            // colour.
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
        }
    }
    // Leftover vertices that make no full triangle are cut: 8 become 6.
    const size_t count = vertices.size() - vertices.size() % 3;
    std::vector<SDL_Vertex> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        out.push_back(
            {{v.position.x, v.position.y},
             {channel(v.color.r), channel(v.color.g), channel(v.color.b), channel(v.color.a)},
             {v.uv.x, v.uv.y}});
    }
    // Without a texture SDL takes the blend mode from the renderer, with one from the texture.
    if (tex == nullptr) SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(blend));
    SDL_RenderGeometry(renderer_, tex, out.data(), static_cast<int>(out.size()), nullptr, 0);
}

void SdlRenderer::endFrame() {
    // Drop textures not drawn for a while (a resized window leaves old sizes behind).
    for (auto* cache : {&textures_, &texts_}) {
        for (auto it = cache->begin(); it != cache->end();) {
            // An entry last used in frame 100 goes in frame 701. lastUsed is never ahead of
            // frame_, so the subtraction cannot wrap.
            if (frame_ - it->second.lastUsed > EVICT_AFTER_FRAMES) {
                SDL_DestroyTexture(it->second.texture);
                it = cache->erase(it);
            } else {
                ++it;
            }
        }
    }
    // Flushes the queued commands but does not present the frame; that is left to the caller.
    SDL_RenderFlush(renderer_);
}

namespace {

// SDL_image writes PNG to a stream; this one collects the bytes in memory, so that the file
// is written whole and checked by the atomic writer (a full disk gives no half picture).
bool encodePng(SDL_Surface* surface, std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    };
    // libpng only appends; a seek is answered with the end.
    rw->seek = [](SDL_RWops* ctx, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(ctx->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    // The 1 makes SDL_image close the stream, which runs the close function above and frees it.
    return IMG_SavePNG_RW(surface, rw, 1) == 0;
}

}  // namespace

// width and height change only on success, while argb may already be resized when reading fails.
// SDL leaves the back buffer undefined after presenting, so read before that.
bool SdlRenderer::readFrame(std::vector<uint32_t>& argb, int& width, int& height) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        log::error("Reading the frame failed: {}", SDL_GetError());
        return false;
    }
    argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) !=
        0) {
        log::error("Reading the frame failed: {}", SDL_GetError());
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool SdlRenderer::readArea(int x, int y, int width, int height, std::vector<uint32_t>& argb) {
    if (width <= 0 || height <= 0) return false;
    argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const SDL_Rect area{x, y, width, height};
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) !=
        0) {
        log::error("Reading the frame failed: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        log::error("Screenshot {} failed: {}", path, SDL_GetError());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels,
                                   s->pitch) == 0;
    if (ok) {
        // Opaque output: the frame is composed on an opaque background.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        auto* px = static_cast<Uint32*>(s->pixels);
        // pitch is in bytes, so a quarter of it is the step between rows in pixels; it can exceed
        // w.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[y * (s->pitch / 4) + x] |= 0xFF000000u;
        std::string png;
        ok = encodePng(s, png);
        if (!ok) {
            log::error("Screenshot {} failed: {}", path, SDL_GetError());
        } else if (!Files::writeText(path, png)) {  // logs why
            ok = false;
        }
    } else {
        log::error("Screenshot {} failed: {}", path, SDL_GetError());
    }
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace zelvane::platform
