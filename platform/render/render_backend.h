// The drawing interface that the scene renderer talks to. Coordinates are pixels of the
// output with the origin at the top-left corner. Two backends: SDL (sdl/sdl_renderer.h) and
// null (null_renderer.h, draws nothing: headless runs and tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {

enum class TextAlign { Left, Center, Right };

struct PictureDraw {
    const std::string* path = nullptr;  // picture under assets/sprites
    Rect dst;                           // destination, before rotation
    Vec2 pivot{0.5f, 0.5f};             // rotation centre, fraction of dst from top-left
    float angle = 0;                    // degrees, clockwise on screen
    Color color;
    bool flipX = false;
    Rect uv{0, 0, 1, 1};  // part of the picture, fraction from top-left
    BlendMode blend = BlendMode::Alpha;
};

struct TextDraw {
    std::string_view text;  // UTF-8; lines separated by '\n'
    float pixelSize = 16;   // font size in output pixels
    bool bold = false;
    Color color;
    Vec2 anchor;  // the alignment point of the first line's top
    TextAlign align = TextAlign::Left;
    float wrapWidth = 0;  // > 0: break lines at this width in pixels
};

struct Vertex {
    Vec2 position;  // pixels
    Color color;
    Vec2 uv;  // picture coordinates (only with a picture)
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // False for a backend that would discard every call: the render pass is then skipped.
    virtual bool drawsAnything() const { return true; }

    virtual void beginFrame(int width, int height, Color clear) = 0;
    virtual void drawPicture(const PictureDraw& d) = 0;
    virtual void drawText(const TextDraw& d) = 0;
    // Width and height in pixels that drawText would cover.
    virtual Vec2 measureText(std::string_view text, float pixelSize, bool bold,
                             float wrapWidth = 0) = 0;
    // Triangles (every three vertices one), textured with `picture` when given.
    virtual void drawTriangles(const std::vector<Vertex>& vertices,
                               const std::string* picture = nullptr,
                               BlendMode blend = BlendMode::Alpha) = 0;
    virtual void endFrame() = 0;
    // Writes the last finished frame as a PNG file; false (and a logged error) on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
};

}  // namespace zelvane::platform
