// The editor's file panels: the save panel (the name typed, its rules, the overwrite warning),
// the load panel (the list of the player's levels) and the designer data a save carries over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editor/level_editor.h"
#include "engine/level/level_data.h"

namespace zelvane::platform {
class RectTransform;
}

namespace zelvane::editor {

class TextField;

// The text with every "{0}" replaced by `value`.
std::string fillArg(std::string text, const std::string& value);

// The name a typed text gives: trimmed; "noname_<n>.json" when empty (n in [0, 9999) from
// `randomNumber`); ".json" appended when missing.
std::string levelNameFromInput(std::string_view typed, int randomNumber);

// The save panel. Settings from the scene.
class LevelEditorSaveUI final : public platform::Component {
public:
    // Translation keys of what the panel tells.
    static constexpr const char* EXISTS_KEY = "leveleditor.fileAlreadyExists";
    static constexpr const char* BAD_NAME_KEY = "leveleditor.badName";

    platform::Ref<platform::UIButton> validateSave, backBtn;
    platform::Ref<TextField> levelNameInput;
    platform::Ref<platform::UIText> feedback;
    // Raised with the chosen name, or "" for the back button.
    Signal<const std::string&> onSave;

    void SetLevelName(const std::string& name);
    // The typed name as a file name (levelNameFromInput with the engine's random numbers).
    std::string GetLevelName();
    // The validate button: refuses a name that is not a plain file name, warns once before
    // replacing another level, else raises onSave.
    void Validate();
    // The back button: raises onSave with "".
    void Back();
    // Opens the panel: the feedback cleared, the name of the level being edited in the field
    // (replaced by the first key typed), the field given the keyboard.
    void Show();

protected:
    void start() override;

private:
    bool wired_ = false;
};

// The load panel: one entry per level file of the folder.
class LevelEditorLoadUI final : public platform::Component {
public:
    // Geometry of the list, canvas units: entry i's local position (x, y) and the height.
    static constexpr float ENTRY_X = 50, ENTRY_TOP = -50, ENTRY_STEP = 45, LIST_MARGIN = 50;

    std::string entryTemplate = "EditorLoadEntry";  // a button with a UIText below it
    platform::Ref<platform::GameObject> list;       // entries' container (a RectTransform)
    platform::Ref<platform::GameObject> viewport;   // the visible part of the list (optional)
    platform::Ref<platform::UIButton> backBtn;
    platform::Ref<platform::UIText> emptyNote;  // shown when there is no level (optional)
    // A bar along the viewport's side showing which part of the list is in view (optional;
    // hidden when the whole list fits).
    platform::Ref<platform::RectTransform> scrollBar;
    // Raised with the chosen file name, or "" for the back button.
    Signal<const std::string&> onLoad;

    // Builds the list again from the folder.
    void ReloadLevels();
    // The file names listed, in order.
    const std::vector<std::string>& names() const { return names_; }
    // Scrolls the list by canvas units (positive: further down the list).
    void scrollBy(float units);

protected:
    void start() override;
    void update() override;

private:
    void clip();
    std::vector<std::string> names_;
    float scroll_ = 0;
    bool wired_ = false;
    bool dragging_ = false;
    float dragFrom_ = 0;
};

// Designer data of a level kept across saves.
struct DesignTagsHolder {
    level::DesignTags designTags = level::DesignTags::None;
    std::string chapter, level;
    std::int32_t bestScore = 999;

    // Copies designTags, chapter, level and bestScore from one level to another.
    static void Transfer(const level::LevelData& from, level::LevelData& to);
    void PullFrom(const level::LevelData& data);
    void PushTo(level::LevelData& data) const;
};

}  // namespace zelvane::editor
