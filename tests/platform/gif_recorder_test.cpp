// The GIF recorder: what it writes decodes with giflib's reader, frame by frame, in its
// colours; frames of another size and unwritable files are refused.
#include "platform/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace zelvane::platform {
namespace {

// A frame of one colour with a white square whose place moves with `k`.
std::vector<uint32_t> frame(int w, int h, uint32_t colour, int k) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h), colour);
    for (int y = 0; y < 4; ++y)
        for (int x = k; x < k + 4 && x < w; ++x) px[static_cast<size_t>(y * w + x)] = 0xFFFFFFFFu;
    return px;
}

GifColorType colourAt(const SavedImage& image, const ColorMapObject* global, int x, int y) {
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : global;
    return map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
}

TEST(GifRecorder, WritesAnAnimationGiflibReadsBackFrameByFrame) {
    const auto path = (std::filesystem::temp_directory_path() / "zelvane-gif-test.gif").string();
    constexpr int W = 24, H = 16;
    GifRecorder gif(W, H, 7);
    const uint32_t colours[] = {0xFF102030u, 0xFFC04010u, 0xFF20A060u};
    for (int i = 0; i < 3; ++i) {
        const auto px = frame(W, H, colours[i], 4 * i);
        ASSERT_TRUE(gif.addFrame(px.data(), W, H, W));
    }
    // A frame of another size, or none at all, is not taken.
    const auto wrong = frame(W + 1, H, colours[0], 0);
    EXPECT_FALSE(gif.addFrame(wrong.data(), W + 1, H, W + 1));
    EXPECT_FALSE(gif.addFrame(nullptr, W, H, W));
    EXPECT_EQ(gif.frames(), 3u);
    ASSERT_TRUE(gif.save(path));

    int error = 0;
    GifFileType* in = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(in, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(in), GIF_OK) << GifErrorString(in->Error);
    EXPECT_EQ(in->SWidth, W);
    EXPECT_EQ(in->SHeight, H);
    ASSERT_EQ(in->ImageCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SavedImage& image = in->SavedImages[i];
        EXPECT_EQ(image.ImageDesc.Width, W);
        EXPECT_EQ(image.ImageDesc.Height, H);
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(in, i, &gcb), GIF_OK);
        EXPECT_EQ(gcb.DelayTime, 7);
        // The ground in its own colour (quantising keeps a flat colour within a step), the
        // square white where this frame put it.
        const GifColorType ground = colourAt(image, in->SColorMap, W - 1, H - 1);
        EXPECT_NEAR(ground.Red, (colours[i] >> 16) & 255, 8);
        EXPECT_NEAR(ground.Green, (colours[i] >> 8) & 255, 8);
        EXPECT_NEAR(ground.Blue, colours[i] & 255, 8);
        const GifColorType square = colourAt(image, in->SColorMap, 4 * i + 1, 1);
        EXPECT_GE(square.Red + square.Green + square.Blue, 3 * 240);
    }
    DGifCloseFile(in, &error);
    std::filesystem::remove(path);
}

TEST(GifRecorder, NothingToWriteOrNowhereToWriteItFails) {
    GifRecorder empty(8, 8, 5);
    EXPECT_FALSE(empty.save("/tmp/zelvane-never-written.gif"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/zelvane-never-written.gif"));

    GifRecorder full(8, 8, 5, 2);
    const auto px = frame(8, 8, 0xFF000000u, 0);
    EXPECT_TRUE(full.addFrame(px.data(), 8, 8, 8));
    EXPECT_TRUE(full.addFrame(px.data(), 8, 8, 8));
    EXPECT_FALSE(full.addFrame(px.data(), 8, 8, 8));  // the recording is full
    EXPECT_FALSE(full.save("/dev/full"));
    // Under a file, where no folder can be made.
    const auto file =
        (std::filesystem::temp_directory_path() / "zelvane-gif-not-a-folder").string();
    { std::ofstream(file) << "x"; }
    EXPECT_FALSE(full.save(file + "/out.gif"));
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace zelvane::platform
