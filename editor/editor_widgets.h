// Two small interface widgets the editor needs beside buttons: a toggle (a button that holds
// an on/off state) and a one-line text field that takes typed text while it has the focus.
#pragma once

#include <functional>
#include <string>

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class UIButton;
class UIText;
class UIImage;
}  // namespace zelvane::platform

namespace zelvane::editor {

// A toggle over a UIButton of the same object: a click flips `isOn` and calls the listeners.
class EditorToggle final : public platform::Component {
public:
    platform::Ref<platform::UIText> label;
    platform::Ref<platform::UIImage> checkmark;  // shown while on (optional)
    std::vector<std::function<void(bool)>> onValueChanged;

    bool isOn() const { return on_; }
    // Sets the state; the listeners hear it only when `notify` and it changed.
    void setIsOn(bool on, bool notify = true);

protected:
    void awake() override;

private:
    bool on_ = false;
};

// A one-line text field: a click (or `focus()`) gives it the keyboard; typed text is added
// (control characters never), Backspace takes the last character back, Enter calls onSubmit.
// Shows `placeholder` while empty and a caret while focused.
class TextField final : public platform::Component {
public:
    static constexpr size_t MAX_BYTES = 200;
    platform::Ref<platform::UIText> label;
    std::string placeholder;
    std::string prompt;  // the question of the device's dialog, where one is needed
    std::function<void()> onSubmit;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    bool focused() const { return focused_; }
    // Gives or takes the keyboard; with `replace`, the first key typed replaces the whole
    // text (as a field whose text is all selected).
    void focus(bool on, bool replace = false);

protected:
    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void show();
    std::string text_;
    bool focused_ = false;
    bool replace_ = false;
};

}  // namespace zelvane::editor
