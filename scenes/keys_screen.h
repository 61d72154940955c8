// The keys screen of the menu overlay: the keys button with the player's key count and the
// line about the next weekly reward, and the screen it opens, of three pages: the main page
// (what keys are for and the latest three earnings), the code page (a field typed on the
// keyboard or on its own on-screen keypad, for touch) and the weekly reward page. Mounted on
// any object under a canvas by KeysScreen::attach. Escape (controller B) closes the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class Engine;
class UIButton;
class UIText;
}  // namespace zelvane::platform

namespace zelvane::scenes {

// One line of the weekly reward page: what the reward is, and "×" with its key count.
class RewardLine final : public platform::Component {
public:
    platform::Ref<platform::UIText> rewardText;
    platform::Ref<platform::UIText> keyCountText;

    int KeyCount() const { return keyCount_; }
    // Stores the count and shows it as "×" followed by the number.
    void setKeyCount(std::int32_t count);

private:
    std::int32_t keyCount_ = 0;
};

// Shows the player's remaining keys as "×N" in `text`, asked of the record when it starts and
// then at most every REFRESH_SECONDS of game time.
class UpdateKeyCount final : public platform::Component {
public:
    static constexpr float REFRESH_SECONDS = 5;
    platform::Ref<platform::UIText> text;  // required
    float nextUpdate = -1;                 // game time of the next request

    // Asks for the count now (after a change of the balance).
    void refresh();

protected:
    void start() override;
    void lateUpdate() override;
};

// A challenge chapter's unlock button and its label; the menu shows the cost with setCost.
class UnlockButtonObject final : public platform::Component {
public:
    platform::Ref<platform::UIButton> button;
    platform::Ref<platform::UIText> btnText;
    // The label: the translation of "ui.unlock" with the cost in keys.
    void setCost(int keys);
};

// The code field: text typed on the keyboard (Backspace takes the last character back, Enter
// submits) or on the keypad. Printable characters only, at most MAX_LENGTH of them.
class CodeField final : public platform::Component {
public:
    static constexpr std::size_t MAX_LENGTH = 40;
    static constexpr std::size_t SHOWN_LENGTH = 18;  // bytes of a long code shown, its end
    platform::Ref<platform::UIText> shown;           // the text with its caret, or the placeholder
    std::string placeholder;
    std::function<void()> onSubmit;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Adds typed text (characters that cannot be part of a code are left out).
    void type(std::string_view utf8);
    void backspace();

protected:
    void update() override;

private:
    void show();
    std::string text_;
};

class KeysScreen final : public platform::Component {
public:
    // Builds the keys button (into `buttonSlot`, or at the top right of `parent`), the
    // next-reward line under it and the screen (closed) over `parent`, which lies under a
    // canvas. The line is filled at once.
    static KeysScreen& attach(platform::Engine& engine, platform::GameObject& parent,
                              platform::GameObject* buttonSlot = nullptr);

    // The overlay's objects and the screen's pages.
    platform::Ref<platform::GameObject> keysUI, keysContent, keysCodeInputContent,
        keysRewardContent;
    platform::Ref<platform::UIButton> keysOpenButton, keysToMenuButton, keysActivateButton,
        keysSubmitCode;
    platform::Ref<platform::UIText> keysText, keysFeedbackText, keysNextText;
    platform::Ref<CodeField> keysCodeInput;
    platform::Ref<RewardLine> keysRewardFirstLine;

    // Opens the screen on its main page with the latest earnings.
    void HandleKeysOpen();
    void open() { HandleKeysOpen(); }
    // Closes it; it opens on its main page next time.
    void HandleKeysToMenu();
    bool isOpen() const;
    // Goes to the code page.
    void showCodePage();
    // Sends the typed code; the feedback line tells the result.
    void submitCode();
    // Collects this week's reward; shows the reward page when keys were earned by a player
    // who has played before. Called when the menu opens with a connection.
    void TryActivateWeeklies();
    void UpdateRewardLine(RewardLine& line, int week, int amount);
    // The next-reward line: the hours left when this week's reward is owned, else that a
    // connection is needed.
    void updateNextText();

protected:
    void update() override;

private:
    void focus(int index);
    int focused_ = -1;                                        // main page: 0 activate, 1 back
    std::vector<platform::Ref<platform::GameObject>> rings_;  // activate, back
};

}  // namespace zelvane::scenes
