// The level editor's "My levels" panel: the player's levels listed by name, and Rename,
// Delete, Export and Import on the chosen one. Delete and rename ask first; nothing is
// replaced without a second yes. Export writes a copy to the file named in the "File" field
// (on the desktop) and import reads one from there; in the browser export is a download and
// import a file picker. Outcomes and errors show in words in the panel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content/player_levels.h"
#include "engine/level/palette.h"
#include "platform/game_object.h"

namespace zelvane::platform {
class UIButton;
class UIImage;
class UIText;
}  // namespace zelvane::platform

namespace zelvane::scenes {

// A one-line text field: a click gives it the keyboard; typed text goes in, Backspace takes
// the last character out, Return or a click elsewhere lets go.
class LevelTextField final : public platform::Component {
public:
    static constexpr size_t MAX_BYTES = 512;
    std::string value;
    bool focused = false;
    platform::UIText* label = nullptr;
    platform::UIImage* frame = nullptr;

protected:
    void update() override;
};

class PlayerLevelsPanel final : public platform::Component {
public:
    static constexpr int ROWS = 5;  // names shown at once; the arrows page through the rest

    // Called after a level was deleted, renamed (from, to) or imported, so the editor can
    // follow (its last edited level, its load list).
    std::function<void(const std::string&)> onDeleted;
    std::function<void(const std::string&, const std::string&)> onRenamed;
    std::function<void(const std::string&)> onImported;
    // Called by the close button (the panel hides itself first).
    std::function<void()> onClose;

    // Lists the folder again (also done whenever the panel is shown).
    void reload();
    // Chooses the level of that row (from the first shown); out of range chooses none.
    void select(int row);
    const std::vector<std::string>& names() const { return names_; }
    const std::string& selected() const { return selected_; }

    // The actions, as the buttons run them. Rename and delete ask first; Yes or No answers.
    void rename();
    void remove();
    void exportLevel();
    void importLevel();
    void answer(bool yes);
    // Adds a level from file text (what the browser's file picker hands over).
    void importText(const std::string& text, const std::string& fileName);

    // The feedback line and the question waiting for an answer (empty when none), as shown.
    const std::string& feedback() const;
    const std::string& question() const;
    LevelTextField& nameField() const { return *nameField_; }
    LevelTextField& fileField() const { return *fileField_; }

    struct Widgets;  // set by mountPlayerLevelsPanel

protected:
    void onEnable() override { reload(); }
    void update() override;

private:
    friend PlayerLevelsPanel& mountPlayerLevelsPanel(platform::GameObject&, const level::Palette*);
    bool chosen();  // a level is chosen, else the panel says to choose one
    void ask(std::string text, std::function<void()> onYes);
    void tell(const content::LevelFileResult& r, const char* doneKey, const char* doneText);
    void show();

    std::vector<std::string> names_;
    std::string selected_;
    int first_ = 0;  // the first name shown
    std::function<void()> onYes_;
    const level::Palette* palette_ = nullptr;
    std::vector<platform::UIText*> rowLabels_;
    std::vector<platform::UIImage*> rowBacks_;
    platform::UIText* empty_ = nullptr;
    platform::UIText* feedback_ = nullptr;
    platform::UIText* question_ = nullptr;
    platform::GameObject* questionRow_ = nullptr;
    LevelTextField* nameField_ = nullptr;
    LevelTextField* fileField_ = nullptr;
};

// Builds the panel (360 x 560 canvas units, centred on `parent`, a widget of a canvas), listing
// the level folder. `palette`, when given, lets an import check the level's tile kinds; it must
// outlive the panel.
PlayerLevelsPanel& mountPlayerLevelsPanel(platform::GameObject& parent,
                                          const level::Palette* palette = nullptr);

}  // namespace zelvane::scenes
