// GameData: the progress and navigation service. Run-time values that live for the whole
// process (the turn length, the current level, the restart count) and the navigation
// operations (restart, next level). The stored progress record, scores and modes come with
// the progress store.
#pragma once

#include "platform/math.h"

namespace zelvane::platform {
class Engine;
}

namespace zelvane::progress {

class GameData {
public:
    // Published on the event bus just before a level restarts.
    struct RestartLevel {};

    // Seconds one turn lasts: 0.5 until level set-up chooses 0.45 (one hero) or 0.55 (two).
    static inline float turnDuration = 0.5f;
    // Turns start only when the heroes ask (never changed by the game).
    static inline bool stepByStepMode = true;
    // Restarts of the current level since it was started from a menu.
    static inline int restartCount = 0;
    // Index of the level being played in the current mode's list; -1 before any.
    static inline int currentLevel = -1;
    // The play scene hosts the level editor (the editor mode); set with the modes.
    static inline bool editorMode = false;

    // True in the frame in which the primary pointer or a touch is released, or one of
    // player one's "Submit1", "Cancel1", "Horizontal1", "Vertical1" inputs is released.
    static bool AnyKeyToContinue(platform::Engine& engine);
    // True when a screen point (pixels, origin bottom-left) lies in the menu strip at the top
    // of the screen: its world y is above camera y + orthographic size - 2.5.
    static bool tapInMenu(platform::Engine& engine, platform::Vec2 screenPoint);

    // Restarts the level being played: publishes RestartLevel, counts the restart and reloads
    // the active scene (at the end of the frame).
    static void restartLevel(platform::Engine& engine);
    // Continues after a win. Until the content index exists, a level given on the command
    // line has no next level: the play scene is loaded again.
    static void gotoNextLevel(platform::Engine& engine);
};

}  // namespace zelvane::progress
