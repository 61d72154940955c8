// The editor's toggle and text field.
#include "editor/editor_widgets.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "platform/text_prompt.h"

namespace zelvane::editor {

using platform::Ref;

void EditorToggle::awake() {
    if (auto* b = gameObject().getComponent<platform::UIButton>()) {
        Ref<EditorToggle> self(this);
        b->onClick.push_back([self] {
            if (self) self->setIsOn(!self->isOn());
        });
    }
    if (checkmark) checkmark->gameObject().setActive(on_);
}

void EditorToggle::setIsOn(bool on, bool notify) {
    const bool changed = on != on_;
    on_ = on;
    if (checkmark) checkmark->gameObject().setActive(on_);
    if (!changed || !notify) return;
    const auto listeners = onValueChanged;
    for (const auto& l : listeners) l(on_);
}

void TextField::awake() {
    if (auto* b = gameObject().getComponent<platform::UIButton>()) {
        Ref<TextField> self(this);
        b->submitInputs.clear();  // Enter is the field's own submit, not a click
        b->onClick.push_back([self] {
            if (!self) return;
            self->focus(true);
            // A tap where no keyboard comes up for the game asks with the device's dialog.
            if (self->engine().input().touchCount() > 0)
                if (auto typed = platform::askText(self->prompt, self->text_, MAX_BYTES)) {
                    std::string clean;
                    for (unsigned char c : *typed)
                        if (c >= 0x20 && c != 0x7F) clean.push_back(static_cast<char>(c));
                    self->setText(std::move(clean));
                    self->focus(true);
                }
        });
    }
    show();
}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    if (text_.size() > MAX_BYTES) text_.resize(MAX_BYTES);
    show();
}

void TextField::focus(bool on, bool replace) {
    focused_ = on;
    replace_ = on && replace && !text_.empty();
    show();
}

void TextField::onDisable() { focused_ = false; }

void TextField::update() {
    if (!focused_) return;
    const platform::Input& in = engine().input();
    bool changed = false;
    for (unsigned char c : in.textTyped()) {
        // Control characters never enter a name; the rest is kept as typed (UTF-8).
        if (c < 0x20 || c == 0x7F) continue;
        if (replace_) {
            text_.clear();
            replace_ = false;
        }
        if (text_.size() >= MAX_BYTES) continue;
        text_.push_back(static_cast<char>(c));
        changed = true;
    }
    if (in.getKeyDown(platform::Key::Backspace) && replace_) {
        text_.clear();
        replace_ = false;
        changed = true;
    } else if (in.getKeyDown(platform::Key::Backspace) && !text_.empty()) {
        // Back over one whole UTF-8 character.
        size_t n = text_.size() - 1;
        while (n > 0 && (static_cast<unsigned char>(text_[n]) & 0xC0) == 0x80) --n;
        text_.resize(n);
        changed = true;
    }
    if (changed) show();
    if ((in.getKeyDown(platform::Key::Return) || in.getKeyDown(platform::Key::KeypadEnter)) &&
        onSubmit)
        onSubmit();
}

void TextField::show() {
    platform::UIText* l = label.get();
    if (l == nullptr) return;
    if (text_.empty() && !focused_) {
        l->text = placeholder;
        return;
    }
    // A field whose text the next key replaces shows it between brackets, as selected.
    l->text = !focused_ ? text_ : replace_ ? "[" + text_ + "]" : text_ + "|";
}

}  // namespace zelvane::editor
