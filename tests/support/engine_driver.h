// Frames and input for tests that drive a real engine: each frame runs, then the input's
// per-frame state is cleared, as the program's loop does; a press or a tap lasts one frame
// down and one frame up.
#pragma once

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/render/canvas.h"

namespace zelvane::testing {

inline void playFrames(platform::Engine& engine, int n, float step = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) {
        engine.runFrame(step);
        engine.input().newFrame();
    }
}

inline void pressKey(platform::Engine& engine, platform::Key k, float step = 1.0f / 60.0f) {
    engine.input().keyDown(k);
    playFrames(engine, 1, step);
    engine.input().keyUp(k);
    playFrames(engine, 1, step);
}

inline void pressPadButton(platform::Engine& engine, platform::PadButton b,
                           float step = 1.0f / 60.0f) {
    engine.input().padButton(0, b, true);
    playFrames(engine, 1, step);
    engine.input().padButton(0, b, false);
    playFrames(engine, 1, step);
}

// A finger put down on a widget's place on screen and lifted.
inline void tapWidget(platform::Engine& engine, const platform::GameObject& widget,
                      float step = 1.0f / 60.0f) {
    const platform::Vec2 at = widget.getComponent<platform::RectTransform>()->screenPosition();
    engine.input().touch(7, platform::TouchPhase::Began, at);
    playFrames(engine, 1, step);
    engine.input().touch(7, platform::TouchPhase::Ended, at);
    playFrames(engine, 1, step);
}

}  // namespace zelvane::testing
