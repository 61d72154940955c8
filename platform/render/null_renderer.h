// A renderer that draws nothing (headless runs). Made with counting on, it takes every call of
// the render pass and counts them (tests of the pass); otherwise the pass is skipped. It
// measures text with the model of the game's font, so that layouts match the screen's.
#pragma once

#include "platform/log.h"
#include "platform/render/render_backend.h"
#include "platform/render/text_layout.h"

namespace zelvane::platform {

class NullRenderer final : public RenderBackend {
public:
    struct Counts {
        int frames = 0, pictures = 0, texts = 0, triangles = 0;
    };

    explicit NullRenderer(bool counting = false) : counting_(counting) {}

    bool drawsAnything() const override { return counting_; }
    void beginFrame(int, int, Color) override { ++counts_.frames; }
    void drawPicture(const PictureDraw&) override { ++counts_.pictures; }
    void drawText(const TextDraw&) override { ++counts_.texts; }
    Vec2 measureText(std::string_view text, float pixelSize, bool bold, float wrapWidth) override {
        return modelTextSize(text, pixelSize, bold, wrapWidth);
    }
    void drawTriangles(const std::vector<Vertex>& v, const std::string*, BlendMode) override {
        counts_.triangles += static_cast<int>(v.size() / 3);
    }
    void endFrame() override {}
    bool saveScreenshot(const std::string& path) override {
        log::error("Screenshot {} not written: the null renderer draws nothing", path);
        return false;
    }
    const Counts& counts() const { return counts_; }

private:
    bool counting_;
    Counts counts_;
};

}  // namespace zelvane::platform
