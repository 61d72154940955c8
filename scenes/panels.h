// The play scene's result screens: the level-clear panel (its last child holds the three
// recaps: keys, the target reached, and the record: "New best!" or the stored best) with its
// next-level button (a click, or Enter, Space or controller A once it has the focus), and the
// paradox banner (its first child is the banner that moves out of the way of the walker that
// caused it; it says what caused it).
#pragma once

namespace zelvane::platform {
class GameObject;
class UIButton;
}  // namespace zelvane::platform
namespace zelvane::engine {
class GameRules;
}

namespace zelvane::scenes {

struct ResultScreens {
    platform::GameObject* levelClear = nullptr;
    platform::UIButton* next = nullptr;
    platform::GameObject* paradox = nullptr;
};

// Builds both screens (inactive) under `canvas`.
ResultScreens buildResultScreens(platform::GameObject& canvas);
// Lets the screens show the level's figures (turns, the stored result, the cause of a
// paradox) when they open.
void connectResultScreens(const ResultScreens& screens, engine::GameRules& rules);

}  // namespace zelvane::scenes
