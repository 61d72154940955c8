// Screen <-> world through the camera, interface layout, and button clicks.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"

namespace zelvane::platform {
namespace {

// Camera and screen share an upward y axis here, and the camera's own position lands on the middle
// of the screen.
TEST(CameraTest, ScreenAndWorldConvertBothWays) {
    Engine engine;
    engine.setScreenSize(450, 800);
    Camera* cam = nullptr;
    // The builder fills in cam when the scene loads, so the pointer is null until loadSceneNow has
    // run.
    engine.registerScene("S", [&](Engine& e, Scene&) {
        auto& o = e.createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().localPosition = {0, 1.1f, -10};
        cam = &o.addComponent<Camera>();
        // The size is half the visible height in world units: 8 gives 16 units over 800 pixels,
        // hence 50 pixels per unit.
        cam->orthographicSize = 8;
    });
    engine.loadSceneNow("S");
    EXPECT_EQ(Camera::main(engine), cam);
    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 50);
    const Vec2 centre = cam->worldToScreenPoint({0, 1.1f, 0});
    EXPECT_FLOAT_EQ(centre.x, 225);
    EXPECT_FLOAT_EQ(centre.y, 400);
    const Vec3 w = cam->screenToWorldPoint({450, 800});
    // The corner is 225 pixels right of the middle and 400 above it: 225 / 50 = 4.5, and 1.1 + 400
    // / 50 = 9.1.
    EXPECT_FLOAT_EQ(w.x, 4.5f);
    EXPECT_NEAR(w.y, 9.1f, 1e-5);
}

TEST(CanvasTest, AnchorsPivotsAndScaleLayOutWidgets) {
    Engine engine;
    engine.setScreenSize(900, 1600);
    RectTransform* panel = nullptr;
    RectTransform* button = nullptr;
    engine.registerScene("S", [&](Engine& e, Scene&) {
        auto& c = e.createObject("Canvas");
        c.addComponent<Canvas>().scaleFactor = 2;  // 450 x 800 canvas units
        auto& p = e.createObject("panel", &c);
        panel = &p.addComponent<RectTransform>();
        panel->stretch(25);  // 400 x 750
        auto& b = e.createObject("button", &p);
        button = &b.addComponent<RectTransform>();
        // Both anchors on one point, the panel's bottom-right corner, leave the size to sizeDelta
        // alone.
        button->anchorMin = button->anchorMax = {1, 0};
        button->pivot = {1, 0};
        button->anchoredPosition = {-10, 10};
        button->sizeDelta = {100, 40};
    });
    engine.loadSceneNow("S");
    EXPECT_EQ(panel->rect(), (Rect{25, 25, 400, 750}));
    // The panel's bottom-right corner is (425, 25). The offset puts the button's pivot at (415,
    // 35), and since that pivot is its own bottom-right corner, the rect starts at 415 - 100 =
    // 315.
    EXPECT_EQ(button->rect(), (Rect{315, 35, 100, 40}));

    // Scaling the panel about its centre scales its children with it.
    panel->gameObject().transform().localScale = {0.5f, 0.5f, 1};
    // The centre stays at (225, 400) while the size halves, so the left edge is 225 - 100 = 125
    // and the bottom 400 - 187.5 = 212.5.
    EXPECT_EQ(panel->rect(), (Rect{125, 212.5f, 200, 375}));
    const Rect r = button->rect();
    EXPECT_FLOAT_EQ(r.w, 50);
    // The button's right edge was 415, 190 from the panel's centre; half of that puts it at 320.
    EXPECT_FLOAT_EQ(r.x + r.w, 225 + 0.5f * (415 - 225));
    // Rects are in canvas units, while screenPosition gives the rect's centre in pixels, hence the
    // factor 2.
    EXPECT_EQ(button->screenPosition(), (Vec2{(r.x + r.w / 2) * 2, (r.y + r.h / 2) * 2}));
}

}  // namespace
}  // namespace zelvane::platform

#include "platform/input.h"
#include "platform/render/ui_button.h"

namespace zelvane::platform {
namespace {

// Clicks on a button, quick ones included: a press and its release between two frames is a
// click as much as a slow one.
TEST(CanvasTest, ASafeAreaCanvasKeepsItsCornersOutOfTheInsets) {
    Engine engine;
    engine.setScreenSize(780, 1688);
    // Insets are given in screen pixels, top first, then right, bottom and left.
    engine.setSafeArea({94, 0, 68, 10});
    RectTransform* fitted = nullptr;
    RectTransform* plain = nullptr;
    engine.registerScene("S", [&](Engine& e, Scene&) {
        // The two canvases differ only in fitSafeArea, so any difference between the rects comes
        // from the insets.
        for (bool fit : {true, false}) {
            auto& c = e.createObject(fit ? "Fitted" : "Plain");
            auto& canvas = c.addComponent<Canvas>();
            canvas.scaleFactor = 2;
            canvas.fitSafeArea = fit;
            auto& b = e.createObject("TopLeft", &c);
            auto& rt = b.addComponent<RectTransform>();
            rt.place({0, 1}, {20, -20}, {40, 40});
            (fit ? fitted : plain) = &rt;
        }
    });
    engine.loadSceneNow("S");
    // Canvas units: the screen is 390 x 844, the insets 47 top, 34 bottom, 5 left.
    EXPECT_EQ(plain->rect(), (Rect{0, 804, 40, 40}));
    // The usable area's top-left corner is (5, 844 - 47 = 797). The widget's centre lies 20 in and
    // 20 down from it, at (25, 777), and half its size of 40 gives (5, 757).
    EXPECT_EQ(fitted->rect(), (Rect{5, 757, 40, 40}));
    EXPECT_FLOAT_EQ(fitted->screenPosition().x, 50);
    // Insets beyond a third of a side are cut back; a larger screen takes them again.
    engine.setSafeArea({2000, -4, 0, 0});
    // The top is held to a third of the height, 1688 / 3, and the negative inset becomes 0.
    EXPECT_EQ(engine.safeArea(), (Insets{1688.0f / 3, 0, 0, 0}));
    engine.setScreenSize(780, 9000);
    // A third of 9000 is 3000, so the 2000 asked for earlier fits whole; the engine must keep the
    // requested value, not just the cut one.
    EXPECT_FLOAT_EQ(engine.safeArea().top, 2000);
}

TEST(UIButtonTest, EveryClickCountsHoweverShort) {
    struct Event {
        bool touch, down;
        Vec2 at;
        int framesAfter;  // 0: the next event comes in the same frame
    };
    // The button is centred on the screen, so the first point hits it and the second, near a
    // corner, misses.
    const Vec2 in{225, 400}, out{20, 20};
    const struct {
        const char* name;
        std::vector<Event> events;
        int clicks;
    } cases[] = {
        {"a quick click", {{false, true, in, 0}, {false, false, in, 1}}, 1},
        {"a slow click", {{false, true, in, 5}, {false, false, in, 1}}, 1},
        {"a quick tap", {{true, true, in, 0}, {true, false, in, 1}}, 1},
        {"a slow tap", {{true, true, in, 5}, {true, false, in, 1}}, 1},
        {"two quick clicks, a frame apart",
         {{false, true, in, 0}, {false, false, in, 1}, {false, true, in, 0}, {false, false, in, 1}},
         2},
        {"a quick click beside the button", {{false, true, out, 0}, {false, false, out, 1}}, 0},
        {"pressed on it, released beside it", {{false, true, in, 2}, {false, false, out, 1}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps a press or click from leaking into the next one.
        Engine engine;
        engine.setScreenSize(450, 800);
        int clicks = 0;
        engine.registerScene("S", [&](Engine& e, Scene&) {
            auto& canvas = e.createObject("Canvas");
            canvas.addComponent<Canvas>();
            auto& b = e.createObject("button", &canvas);
            b.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {100, 60});
            b.addComponent<UIButton>().onClick.push_back([&] { ++clicks; });
        });
        engine.loadSceneNow("S");
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                // The frame runs before newFrame, so events fed in beforehand are seen by the
                // button before the input moves on.
                engine.runFrame(1 / 60.f);
                engine.input().newFrame();
            }
        };
        for (const Event& e : c.events) {
            Input& input = engine.input();
            if (e.touch) {
                input.touch(4, e.down ? TouchPhase::Began : TouchPhase::Ended, e.at);
            } else {
                // mouseButton carries no position, so the pointer has to be moved first.
                input.mouseMove(e.at);
                input.mouseButton(0, e.down);
            }
            // With 0 no frame runs here, and the release arrives before the button has seen the
            // press.
            frames(e.framesAfter);
        }
        // Spare frames give a late or repeated click the chance to show in the count.
        frames(3);
        EXPECT_EQ(clicks, c.clicks);
    }
}

}  // namespace
}  // namespace zelvane::platform
