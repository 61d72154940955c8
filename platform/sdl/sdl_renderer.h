// The SDL backend of the renderer: pictures (SVG rasterised at the size they are drawn, PNG),
// text with SDL_ttf, triangles for lines and fills. Textures are cached by picture and pixel
// size and dropped when unused for a while.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/render_backend.h"
#include "platform/sdl_backend.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace zelvane::platform {

struct SdlRendererOptions {
    std::string spriteRoot;   // folder of the pictures (assets/sprites)
    std::string fontRegular;  // a TTF file; empty: found among the system's DejaVu fonts
    std::string fontBold;
};

// The system's DejaVu Sans (regular or bold), or the copy in <assetRoot>/fonts; empty if none.
std::string findFont(const std::string& assetRoot, bool bold);

class SdlRenderer final : public FrameRenderer {
public:
    // Draws with an existing SDL renderer (not owned).
    SdlRenderer(SDL_Renderer* renderer, SdlRendererOptions options);
    // Draws offscreen into a software surface of the given size (headless screenshots).
    static std::unique_ptr<SdlRenderer> offscreen(int width, int height,
                                                  SdlRendererOptions options);
    ~SdlRenderer() override;

    void beginFrame(int width, int height, Color clear) override;
    void drawPicture(const PictureDraw& d) override;
    void drawText(const TextDraw& d) override;
    Vec2 measureText(std::string_view text, float pixelSize, bool bold, float wrapWidth) override;
    void drawTriangles(const std::vector<Vertex>& vertices, const std::string* picture,
                       BlendMode blend) override;
    void endFrame() override;
    // Reads the frame drawn since beginFrame (call before the host presents it).
    bool saveScreenshot(const std::string& path) override;
    // Reads the frame drawn since beginFrame as ARGB8888, rows from the top; false (logged)
    // when it cannot be read.
    bool readFrame(std::vector<uint32_t>& argb, int& width, int& height) override;
    // Reads a rectangle of that frame (pixels, origin top-left, inside the output) the same
    // way; false (logged) when it cannot be read.
    bool readArea(int x, int y, int width, int height, std::vector<uint32_t>& argb) override;

    SDL_Renderer* sdl() const { return renderer_; }
    size_t cachedTextures() const { return textures_.size(); }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    Cached* picture(const std::string& path, int width, int height);
    Cached* text(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextAlign align);
    TTF_Font* font(int pixelSize, bool bold);

    SDL_Renderer* renderer_;
    SDL_Surface* surface_ = nullptr;  // offscreen target, owned with the renderer
    bool ownsRenderer_ = false;
    SdlRendererOptions options_;
    std::unordered_map<std::string, Cached> textures_;
    std::unordered_map<std::string, Cached> texts_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_set<std::string> missing_;
    uint64_t frame_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace zelvane::platform
