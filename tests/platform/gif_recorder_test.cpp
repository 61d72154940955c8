// The GIF recorder: what it writes decodes with giflib's reader, frame by frame, in its
// colours; frames of another size and unwritable files are refused.
#include "platform/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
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

TEST(GifRecorder, ResamplingAveragesShrunkPixelsAndRepeatsEnlargedOnes) {
    struct Case {
        std::vector<uint32_t> src;
        int sw, sh, dw, dh;
        std::vector<uint32_t> out;
    } cases[] = {
        {{0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}, 2, 2, 1, 1, {0xFF3F3F3Fu}},
        {{0xFF102030u}, 1, 1, 2, 2, {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u}},
        {{1, 2, 3, 4}, 4, 1, 2, 1, {1, 3}},  // (1 + 2) / 2, (3 + 4) / 2, rounded down
        {{1, 2}, 4, 4, 2, 2, {0, 0, 0, 0}},  // too few source pixels: an empty picture
    };
    for (const Case& c : cases)
        EXPECT_EQ(resampleArgb(c.src, c.sw, c.sh, c.dw, c.dh), c.out) << c.sw << "x" << c.sh;
}

TEST(GifMoments, RecordsTheAreaAtItsPaceAndSavesNumberedFiles) {
    const auto folder = std::filesystem::temp_directory_path() / "zelvane-moments-test";
    std::filesystem::remove_all(folder);
    GifMoments moments(folder.string());
    std::vector<std::string> events;
    moments.onProcessingDone = [&] { events.push_back("processed"); };
    moments.onFileSaveProgress = [&](float p) {
        events.push_back("progress " + std::to_string(p));
    };
    moments.onFileSaved = [&](const std::string& path) { events.push_back(path); };
    std::vector<int> reads;  // the rectangles asked for, x y w h
    const auto read = [&](int x, int y, int w, int h, std::vector<uint32_t>& px) {
        reads.insert(reads.end(), {x, y, w, h});
        px.assign(static_cast<size_t>(w * h), 0xFF204060u);
        return true;
    };
    moments.setup(64, 64, 30, 0.5f, 7);
    moments.setArea({10, 20, 100, 50});             // from the bottom-left of a 200 x 100 screen
    moments.afterFrame(1.0f / 60, 200, 100, read);  // not recording: nothing read
    EXPECT_TRUE(reads.empty());
    moments.record();
    for (int i = 0; i < 60; ++i) moments.afterFrame(1.0f / 60, 200, 100, read);  // one second
    ASSERT_GE(reads.size(), 4u);
    EXPECT_EQ(std::vector<int>(reads.begin(), reads.begin() + 4),
              (std::vector<int>{10, 30, 100, 50}));
    EXPECT_EQ(reads.size() / 4, 30u);  // 30 a second, of which the first 15 are kept
    moments.save();
    EXPECT_FALSE(moments.recording());
    const std::string first = (folder / "moment-001.gif").string();
    EXPECT_EQ(events, (std::vector<std::string>{"processed", "progress 1.000000", first}));
    std::ifstream in(first, std::ios::binary);
    std::string head(6, '\0');
    in.read(head.data(), 6);
    EXPECT_EQ(head, "GIF89a");

    moments.record();
    moments.afterFrame(1.0f / 60, 200, 100, read);
    moments.save();
    EXPECT_EQ(events.back(), (folder / "moment-002.gif").string());  // the next free number
    moments.save();                                                  // nothing recorded
    EXPECT_EQ(events.back(), "");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zelvane::platform
