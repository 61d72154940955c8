// The capture tool in the real play scene: the keypad's plus key (or F9) records the play
// area with the tool's settings, which is saved after its duration or at once by the minus key
// (or F9 again), also while the in-level menu stops the world; the notice says where the file
// went, or that it could not be written, in the player's language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/stream_data.h"
#include "platform/moment_recorder.h"
#include "platform/render/canvas.h"
#include "play_scene.h"
#include "presentation/camera_size_from_ratio.h"
#include "presentation/driver_moment.h"

namespace zelvane::testing {
namespace {

using platform::Key;
using presentation::DriverMoment;

class FakeRecorder final : public platform::MomentRecorder {
public:
    std::vector<std::string> calls;
    platform::Rect area;
    std::string savedTo = "/data/moments/moment-007.gif";  // "" : the file cannot be written
    bool on = false;
    void setup(int w, int h, int fps, float seconds, int quality) override {
        calls.push_back("setup " + std::to_string(w) + "x" + std::to_string(h) + " " +
                        std::to_string(fps) + " " + std::to_string(seconds).substr(0, 3) + " " +
                        std::to_string(quality));
    }
    void setArea(const platform::Rect& a) override { area = a; }
    void record() override {
        calls.push_back("record");
        on = true;
    }
    void save() override {
        calls.push_back("save");
        on = false;
        onProcessingDone();
        onFileSaveProgress(1);
        onFileSaved(savedTo);
    }
    bool recording() const override { return on; }
};

const std::vector<std::string> ROOM = {"#######", "#S...E#", "#######"};

class Capture : public ::testing::Test {
protected:
    Capture() {
        s.settings.moments = &recorder;
        s.engine.loadSceneNow("Game");
        s.frame();
    }
    DriverMoment& tool() { return *s.engine.scene().findComponents<DriverMoment>(true).front(); }
    void press(Key k) {
        s.input().keyDown(k);
        s.frame();
        s.input().keyUp(k);
        s.frame();
    }
    bool noticeShown() { return tool().noticeRoot->activeSelf(); }
    FakeRecorder recorder;
    PlayScene s{ROOM};
};

TEST_F(Capture, PlusRecordsThePlayAreaUntilItsDurationAndTheNoticeSaysWhereTheFileWent) {
    EXPECT_FALSE(noticeShown());
    press(Key::KeypadPlus);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"setup 320x320 30 3.2 7", "record"}));
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(tool().notice->text, content::StreamData::T("ui.capture.recording"));
    // The board's rectangle, inside the play area (never the title band with the notice).
    const auto& layout = tool().fitting->layout();
    EXPECT_GE(recorder.area.x, layout.playArea.x);
    EXPECT_LE(recorder.area.y + recorder.area.h, layout.playArea.y + layout.playArea.h + 0.01f);
    EXPECT_GE(recorder.area.w, layout.boardRect.w - 0.01f);

    s.frames(static_cast<int>(3.1f * 60));
    EXPECT_EQ(recorder.calls.size(), 2u);  // still recording
    s.frames(12);
    ASSERT_EQ(recorder.calls.back(), "save");
    EXPECT_EQ(tool().lastFile, recorder.savedTo);
    EXPECT_FALSE(tool().saving);
    EXPECT_EQ(tool().progress, 0);
    EXPECT_NE(tool().notice->text.find("moment-007.gif"), std::string::npos);
    EXPECT_NE(tool().notice->text.find("/data/moments"), std::string::npos);
    s.frames(static_cast<int>(DriverMoment::NOTICE_SECONDS * 60) + 2);
    EXPECT_FALSE(noticeShown());
}

TEST_F(Capture, MinusOrF9AgainSavesAtOnceEvenWhileTheMenuStopsTheWorld) {
    struct Case {
        Key start, stop;
        bool menu;
    } cases[] = {{Key::KeypadPlus, Key::KeypadMinus, false},
                 {Key::F9, Key::F9, true},
                 {Key::F9, Key::KeypadMinus, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        recorder.calls.clear();
        if (c.menu) press(Key::Escape);
        press(c.start);
        s.frames(30);
        press(c.stop);
        EXPECT_EQ(recorder.calls,
                  (std::vector<std::string>{"setup 320x320 30 3.2 7", "record", "save"}));
        if (c.menu) press(Key::Escape);
    }
    press(Key::KeypadMinus);  // nothing recording: nothing saved
    EXPECT_EQ(recorder.calls.back(), "save");
    EXPECT_EQ(recorder.calls.size(), 3u);
}

TEST_F(Capture, AFileThatCannotBeWrittenIsSaidSo) {
    recorder.savedTo = "";
    press(Key::KeypadPlus);
    press(Key::KeypadMinus);
    EXPECT_EQ(tool().lastFile, "");
    EXPECT_EQ(tool().notice->text, content::StreamData::T("ui.capture.failed"));
}

TEST(CaptureWithoutRecorder, TheKeysDoNothing) {
    PlayScene s(ROOM);
    auto* tool = s.engine.scene().findComponents<DriverMoment>(true).front();
    s.input().keyDown(Key::KeypadPlus);
    s.frames(2);
    EXPECT_FALSE(tool->noticeRoot->activeSelf());
    EXPECT_LT(tool->startTime, 0);
}

}  // namespace
}  // namespace zelvane::testing
