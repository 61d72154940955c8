// The "My levels" panel of the level editor.
#include "scenes/player_levels_panel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "content/level_editor_paths.h"
#include "content/stream_data.h"
#include "engine/level/level_file.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite.h"
#include "platform/render/ui_button.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace zelvane::scenes {

using namespace platform;
using content::LevelFileResult;
using content::LevelFileStatus;
using content::PlayerLevels;

namespace {

// Panel size in canvas units. Besides the background, the row, field and text widths are derived
// from x, and update() divides the available height by y to shrink the panel.
constexpr Vec2 PANEL_SIZE{360, 560};
constexpr float ROW_HEIGHT = 34;
constexpr Color FIELD{0.02f, 0.03f, 0.06f, 0.9f};
constexpr Color FIELD_FOCUSED{0.05f, 0.09f, 0.16f, 1};

// The translation of `key` with "{0}" and "{1}" replaced.
std::string say(std::string_view key, std::string_view fallback, const std::string& a = {},
                const std::string& b = {}) {
    // Replaces the first occurrence of each mark; a text without the mark is kept as it is.
    // "Rename {0} to {1}?" with "a" and "b" becomes "Rename a to b?". The 3 below is the length of
    // a mark.
    std::string text = content::StreamData::T(key, fallback);
    for (const auto& [mark, value] : {std::pair{"{0}", &a}, std::pair{"{1}", &b}})
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, 3, *value);
    return text;
}

// A long name cut in its middle, so that it keeps to one line of a row or a question.
std::string shortName(const std::string& name, size_t most = 30) {
    // Counted in characters, not bytes: never cut inside a UTF-8 sequence.
    std::vector<size_t> starts;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so starts collects the byte offset of
    // each character's first byte, and its size is the number of characters.
    for (size_t i = 0; i < name.size(); ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= most) return name;
    // The ellipsis takes one of the allowed characters. With most = 30, head is 20 and tail is 9,
    // so 20 + 1 + 9 fill the line exactly and the end of the name stays readable.
    const size_t head = most * 2 / 3, tail = most - head - 1;
    return name.substr(0, starts[head]) + "…" + name.substr(starts[starts.size() - tail]);
}

// The end of a long field value, which is where the typing happens.
std::string tailOf(const std::string& value, size_t most) {
    // The same character count as in shortName(), but only the end is kept: with most = 30, a
    // longer value shows as the ellipsis and its last 29 characters.
    std::vector<size_t> starts;
    for (size_t i = 0; i < value.size(); ++i)
        if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= most) return value;
    return "…" + value.substr(starts[starts.size() - (most - 1)]);
}

#ifdef __EMSCRIPTEN__
// Where the page's file picker drops the file it read, for the panel to import.
constexpr const char* PICKED_FOLDER = "/tmp/zelvane-picked";

// Both strings are copied into JavaScript before the call returns, so the C++ buffers need to live
// only for the duration of the call. The browser saves the blob through a temporary link that is
// clicked from code.
EM_JS(void, zelvaneDownload, (const char* name, const char* text), {
    const blob = new Blob([UTF8ToString(text)], {
        type:
            "application/json"
    });
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    setTimeout(
        function() {
            // Released a second later rather than right after the click, because the browser may
            // still be reading the blob when click() returns.
            URL.revokeObjectURL(a.href);
            a.remove();
        },
        1000);
});

// Returns at once; the user picks a file later and its text is read asynchronously. The result is
// handed over through the in-memory file system: the file lands in folder, where
// PlayerLevelsPanel::update() finds it.
EM_JS(void, zelvanePickFile, (const char* folder), {
    const dir = UTF8ToString(folder);
    const input = document.createElement("input");
    input.type = "file";
    input.accept = ".json,application/json";
    input.onchange = function() {
        // Without a chosen file nothing is written, so the panel has nothing to import.
        const file = input.files && input.files[0];
        if (!file) return;
        file.text().then(function(text) {
            try {
                // Creates the folder with its parents and accepts one that is already there, so a
                // second pick works too.
                FS.mkdirTree(dir);
                // Slashes in the name become underscores, so the file lands directly in the folder
                // that update() lists.
                FS.writeFile(dir + "/" + file.name.split("/").join("_"), text);
            } catch (e) {
                console.error("zelvane: the picked file could not be kept", e);
            }
        });
    };
    input.click();
});
#endif

// The place offered for an export: the home folder, else the data folder.
std::string exportFolder() {
    // An unset HOME and an empty one are treated alike; both fall back to the data folder.
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    return Files::dataRoot();
}

struct Button {
    UIButton* button;
    UIText* label;
};

// Builds a button with a centred label, 12 units narrower and 6 lower than the button itself. The
// returned pointers refer to components that belong to the new object, so they are valid only
// while it exists.
Button textButton(GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                  const std::string& text, Color color, Color textColor) {
    GameObject& o = kit::widget(parent, name, anchor, pos, size);
    auto& look = o.addComponent<UIImage>();
    look.sprite = Sprite{"ui/button.svg"};
    look.color = color;
    UIText& label = kit::text(parent.engine(), o, "Text", {0.5f, 0.5f}, {0, 0},
                              {size.x - 12, size.y - 6}, 15, textColor, true);
    label.text = text;
    return {&o.addComponent<UIButton>(), &label};
}

}  // namespace

// --- the text field -------------------------------------------------------------------------

void LevelTextField::update() {
    // Focus is settled before the keys are read: text typed in the same frame as a press outside
    // the field is not added.
    Input& in = engine().input();
    if (focused) {
        // A press anywhere else lets go of the keyboard.
        const UIButton* self = gameObject().getComponent<UIButton>();
        // The field's own UIButton gives the area that counts as inside. Without one, no press
        // counts as outside, and only Return, Enter or Escape end the typing.
        auto outside = [self](Vec2 at) { return self != nullptr && !self->contains(at); };
        if (in.getMouseButtonDown(0) && outside(in.mousePosition())) focused = false;
        for (const Touch& t : in.touches())
            if (t.phase == TouchPhase::Began && outside(t.position)) focused = false;
    }
    if (focused) {
        // Control characters, below 0x20, are dropped. The cast matters: where char is signed, the
        // bytes of non-ASCII characters are negative and would fail the comparison without it.
        const std::string& typed = in.textTyped();
        for (char c : typed)
            if (static_cast<unsigned char>(c) >= 0x20 && value.size() < MAX_BYTES) value += c;
        // Handled after the typed text, so it removes a character typed in the same frame first.
        // For "aé", 3 bytes, n starts at 2 on a continuation byte, steps back to 1, and the resize
        // leaves "a".
        if (in.getKeyDown(Key::Backspace) && !value.empty()) {
            // Back over a whole UTF-8 character.
            size_t n = value.size() - 1;
            while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) --n;
            value.resize(n);
        }
        // These keys only end the typing. The value stays as typed, after Escape too, and is used
        // when one of the panel's actions reads it.
        if (in.getKeyDown(Key::Return) || in.getKeyDown(Key::KeypadEnter) ||
            in.getKeyDown(Key::Escape))
            focused = false;
    }
    // The bar that marks the cursor goes into the label only, never into value. As the label is
    // rebuilt on each update, a value set from outside, as select() does, appears without further
    // work.
    if (label != nullptr) label->text = tailOf(focused ? value + "|" : value, 30);
    if (frame != nullptr) frame->color = focused ? FIELD_FOCUSED : FIELD;
}

// --- the panel ------------------------------------------------------------------------------

const std::string& PlayerLevelsPanel::feedback() const { return feedback_->text; }
// show() clears this text whenever no answer is pending, so it does not keep an old question.
const std::string& PlayerLevelsPanel::question() const { return question_->text; }

// Reads the folder again and brings the state in line with it: a selected level that is no longer
// listed is deselected, and the first shown row moves back if the list got shorter. The inner max
// keeps the upper bound at 0 for lists shorter than ROWS, since std::clamp needs ordered bounds.
void PlayerLevelsPanel::reload() {
    names_ = PlayerLevels::list();
    if (std::find(names_.begin(), names_.end(), selected_) == names_.end()) selected_.clear();
    first_ = std::clamp(first_, 0, std::max(0, static_cast<int>(names_.size()) - ROWS));
    show();
}

// row counts from the top of the shown page, not from the start of the list. A row outside the
// page or past the last name clears the selection.
void PlayerLevelsPanel::select(int row) {
    const int i = first_ + row;
    if (row < 0 || row >= ROWS || i >= static_cast<int>(names_.size())) {
        selected_.clear();
    } else {
        selected_ = names_[static_cast<size_t>(i)];
        // Both fields are prefilled from the selection: the name as a start for renaming, and a
        // path in the export folder. This overwrites what was typed there.
        nameField_->value = selected_;
        fileField_->value = Files::join(exportFolder(), selected_);
    }
    // A question still open was asked about the earlier selection, so it is withdrawn; show() then
    // hides its row.
    onYes_ = nullptr;
    show();
}

// Holds one question at a time: a new one replaces the old one together with its action. The
// presence of onYes_ is what makes show() display the row.
void PlayerLevelsPanel::ask(std::string text, std::function<void()> onYes) {
    question_->text = std::move(text);
    onYes_ = std::move(onYes);
    show();
}

void PlayerLevelsPanel::answer(bool yes) {
    // The action is taken out and the state cleared before it runs, because it may ask a further
    // question, as rename() does when the new name is taken. Clearing afterwards would wipe that
    // second question.
    auto run = std::move(onYes_);
    onYes_ = nullptr;
    question_->text.clear();
    if (yes && run) run();
    show();
}

// Turns a result into the feedback line. doneKey and doneText are used for Ok alone, so callers
// that report a known failure pass empty strings; the other cases take their translation key from
// the result, with the text here as the fallback.
void PlayerLevelsPanel::tell(const LevelFileResult& r, const char* doneKey, const char* doneText) {
    switch (r.status) {
        case LevelFileStatus::Ok:
            feedback_->text = say(doneKey, doneText, shortName(r.name, 40));
            break;
        case LevelFileStatus::BadName:
            feedback_->text =
                say(r.messageKey(), "\"{0}\" cannot be a level file name", shortName(r.name, 40));
            break;
        case LevelFileStatus::Missing:
            feedback_->text = say(r.messageKey(), "{0} was not found", shortName(r.name, 40));
            break;
        case LevelFileStatus::Exists:
            feedback_->text = say(r.messageKey(), "{0} already exists", shortName(r.name, 40));
            break;
        case LevelFileStatus::Invalid:
            // The one case that shows the detail, the reason for the refusal, instead of the
            // level's name.
            feedback_->text = say(r.messageKey(), "This file is not a level: {0}", r.detail);
            break;
        case LevelFileStatus::Unreadable:
            feedback_->text = say(r.messageKey(), "{0} could not be read", shortName(r.name, 40));
            break;
        case LevelFileStatus::WriteFailed:
            feedback_->text =
                say(r.messageKey(), "{0} could not be written", shortName(r.name, 40));
            break;
    }
    feedback_->color = r.ok() ? kit::ACCENT : style::PARADOX;
}

// The guard at the start of rename(), remove() and exportLevel(): with nothing selected it puts a
// hint on the feedback line and the caller stops.
bool PlayerLevelsPanel::chosen() {
    if (!selected_.empty()) return true;
    feedback_->text = say("leveleditor.levels.choose", "Choose a level first");
    feedback_->color = style::PARADOX;
    return false;
}

// Renames in up to two questions: one to confirm the new name, and another if a level of that name
// exists. Nothing on disk changes before the last Yes.
void PlayerLevelsPanel::rename() {
    if (!chosen()) return;
    // Both names are copied, since the selection and the field may change before the question is
    // answered. The typed text is first turned into a level name, and it is this result that is
    // compared and checked.
    const std::string from = selected_, to = PlayerLevels::levelNameOf(nameField_->value);
    // An unchanged name ends here without a question or a message.
    if (to == from) return;
    if (!content::LevelEditorPaths::isLevelName(to)) {
        tell({LevelFileStatus::BadName, to}, "", "");
        return;
    }
    // The actions below run after this function has returned, perhaps when the panel is gone. They
    // therefore hold a Ref and test it instead of using this.
    Ref<PlayerLevelsPanel> self(this);
    auto run = [self, from, to](bool replace) {
        PlayerLevelsPanel* p = self.get();
        if (p == nullptr) return;
        const LevelFileResult r = PlayerLevels::rename(from, to, replace);
        p->tell(r, "leveleditor.levels.renamed", "Renamed to {0}");
        if (r.ok()) {
            // Set before reload(), which keeps a selection only if it is in the new list; the old
            // name would be cleared there.
            p->selected_ = r.name;
            p->reload();
            // Called last, when the panel already shows the new name.
            if (p->onRenamed) p->onRenamed(from, r.name);
        }
    };
    ask(say("leveleditor.levels.confirmRename", "Rename {0} to {1}?", shortName(from, 18),
            shortName(to, 18)),
        [self, run, to] {
            // Checked at the moment of the Yes, not when the question was put, so a level saved in
            // between is noticed. A free name is renamed at once; a taken one leads to the second
            // question, whose Yes runs with replace set.
            if (!PlayerLevels::exists(to)) return run(false);
            if (PlayerLevelsPanel* p = self.get())
                p->ask(say("leveleditor.levels.confirmReplace", "{0} already exists. Replace it?",
                           shortName(to)),
                       [run] { run(true); });
        });
}

void PlayerLevelsPanel::remove() {
    if (!chosen()) return;
    const std::string name = selected_;
    Ref<PlayerLevelsPanel> self(this);
    ask(say("leveleditor.levels.confirmDelete", "Delete {0}? It cannot be undone.",
            shortName(name)),
        [self, name] {
            PlayerLevelsPanel* p = self.get();
            if (p == nullptr) return;
            const LevelFileResult r = PlayerLevels::remove(name);
            p->tell(r, "leveleditor.levels.deleted", "{0} deleted");
            // Done after a failure as well, so the list matches the folder either way. After a
            // successful deletion this is also what clears the selection, as the name is no longer
            // found.
            p->reload();
            if (r.ok() && p->onDeleted) p->onDeleted(name);
        });
}

void PlayerLevelsPanel::exportLevel() {
    if (!chosen()) return;
#ifdef __EMSCRIPTEN__
    // Filled in by exportText() and shown whether or not there is a text; the download starts only
    // if there is one.
    LevelFileResult r;
    if (const auto text = PlayerLevels::exportText(selected_, r))
        zelvaneDownload(selected_.c_str(), text->c_str());
    tell(r, "leveleditor.levels.exported", "Exported to {0}");
#else
    // Copied so that a later Yes writes the level and path that the question was about, whatever
    // the selection and the field hold by then.
    const std::string name = selected_, path = fileField_->value;
    Ref<PlayerLevelsPanel> self(this);
    auto run = [self, name, path](bool replace) {
        PlayerLevelsPanel* p = self.get();
        if (p == nullptr) return;
        LevelFileResult r = PlayerLevels::exportTo(name, path, replace);
        // On success the message names the path written to rather than the level.
        if (r.ok()) r.name = path;
        p->tell(r, "leveleditor.levels.exported", "Exported to {0}");
    };
    // Asks only when the target exists. An empty path goes straight to exportTo(), and its result
    // is reported like any other.
    if (!path.empty() && Files::exists(path))
        ask(say("leveleditor.levels.confirmReplace", "{0} already exists. Replace it?",
                shortName(path, 36)),
            [run] { run(true); });
    else
        run(false);
#endif
}

void PlayerLevelsPanel::importLevel() {
#ifdef __EMSCRIPTEN__
    // Only opens the picker. The chosen file arrives in a later frame, through update() and
    // importText().
    zelvanePickFile(PICKED_FOLDER);
#else
    const std::string path = fileField_->value;
    std::string error;
    const auto read = Files::readFile(path, level::MAX_LEVEL_FILE_BYTES, error);
    if (!read) {
        // The read failed; whether the path exists decides between "could not be read" and "was
        // not found".
        tell({Files::exists(path) ? LevelFileStatus::Unreadable : LevelFileStatus::Missing, path},
             "", "");
        return;
    }
    // Only the last part of the path goes on as the file name: "/levels/cave.json" is imported as
    // "cave.json".
    importText(*read, std::filesystem::path(path).filename().string());
#endif
}

// The common end of both import ways, the path field and the page's picker. On success the new
// level becomes the selection, the list is read again and onImported is told, in that order.
void PlayerLevelsPanel::importText(const std::string& text, const std::string& fileName) {
    const std::string name = PlayerLevels::levelNameOf(fileName);
    Ref<PlayerLevelsPanel> self(this);
    // Keeps its own copy of the text, because the caller's string, and on the web the picked file
    // too, are gone by the time the question is answered.
    auto run = [self, text, fileName](bool replace) {
        PlayerLevelsPanel* p = self.get();
        if (p == nullptr) return;
        const LevelFileResult r =
            PlayerLevels::importText(text, fileName, fileName, replace, p->palette_);
        p->tell(r, "leveleditor.levels.imported", "{0} imported");
        if (r.ok()) {
            p->selected_ = r.name;
            p->reload();
            if (p->onImported) p->onImported(r.name);
        }
    };
    // Tried without replacing first: a file that is no level is refused before any question.
    const LevelFileResult r = PlayerLevels::importText(text, fileName, fileName, false, palette_);
    // The only status that leads to a question. Its Yes imports the same text again, this time
    // with replace set; the other results are final and reported below.
    if (r.status == LevelFileStatus::Exists) {
        ask(say("leveleditor.levels.confirmReplace", "{0} already exists. Replace it?",
                shortName(name)),
            [run] { run(true); });
        return;
    }
    tell(r, "leveleditor.levels.imported", "{0} imported");
    if (r.ok()) {
        selected_ = r.name;
        reload();
        if (onImported) onImported(r.name);
    }
}

void PlayerLevelsPanel::update() {
    // Smaller on a screen too short for it (a phone or a laptop in landscape).
    if (auto* rect = gameObject().getComponent<RectTransform>()) {
        const Canvas* canvas = rect->canvas();
        // Falls back to 1 without a canvas or with a scale of 0, which would otherwise divide by
        // zero.
        const float scale = canvas != nullptr && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
        // Screen height in canvas units, less a margin of 24. A height of 720 at scale 1.5 gives
        // 480 - 24 = 456, and 456 / 560 shrinks the panel to about 0.81. With 584 units or more it
        // keeps its full size.
        const float room = static_cast<float>(engine().screenHeight()) / scale - 24;
        const float fit = std::min(1.0f, room / PANEL_SIZE.y);
        transform().localScale = {fit, fit, 1};
    }
#ifdef __EMSCRIPTEN__
    // A file the page's picker has read: imported once, then gone.
    for (const std::string& path : Files::list(PICKED_FOLDER, "*")) {
        std::string error;
        const auto text = Files::readFile(path, level::MAX_LEVEL_FILE_BYTES, error);
        const std::string name = std::filesystem::path(path).filename().string();
        // Removed before the import and even if it could not be read, so that the same file is not
        // taken up again in the next frame.
        Files::remove(path);
        if (text) importText(*text, name);
    }
#endif
}

// Redraws the rows and the question from names_, first_, selected_ and onYes_ without touching the
// disk. It expects ROWS entries in rowBacks_ and rowLabels_, so it may run only once the panel is
// fully built.
void PlayerLevelsPanel::show() {
    for (int i = 0; i < ROWS; ++i) {
        const int index = first_ + i;
        const bool used = index < static_cast<int>(names_.size());
        // Rows past the end of the list are hidden, so on a short list they cannot be seen as
        // empty entries.
        rowBacks_[static_cast<size_t>(i)]->gameObject().setActive(used);
        if (!used) continue;
        const std::string& name = names_[static_cast<size_t>(index)];
        rowLabels_[static_cast<size_t>(i)]->text = shortName(name);
        rowBacks_[static_cast<size_t>(i)]->color =
            name == selected_ ? kit::PANEL_SELECTED : kit::PANEL_LOCKED;
    }
    empty_->gameObject().setActive(names_.empty());
    questionRow_->setActive(static_cast<bool>(onYes_));
    if (!onYes_) question_->text.clear();
}

// Builds the panel under parent, wires its buttons and returns it active. The palette is kept as a
// pointer for later imports, so it has to outlive the panel.
PlayerLevelsPanel& mountPlayerLevelsPanel(GameObject& parent, const level::Palette* palette) {
    Engine& e = parent.engine();
    GameObject& root = kit::widget(parent, "PlayerLevelsPanel", {0.5f, 0.5f}, {0, 0}, PANEL_SIZE);
    auto& back = root.addComponent<UIImage>();
    back.sprite = Sprite{"ui/panel.svg"};
    back.color = kit::PANEL;
    back.raycastTarget = true;
    // Built inactive, so that the panel's own onEnable lists the folder once it is complete.
    root.setActive(false);
    auto& panel = root.addComponent<PlayerLevelsPanel>();
    panel.palette_ = palette;
    Ref<PlayerLevelsPanel> self(&panel);
    // Wraps a member function as a click handler that does nothing once the panel is gone.
    auto act = [self](void (PlayerLevelsPanel::*f)()) {
        return [self, f] {
            if (PlayerLevelsPanel* p = self.get()) (p->*f)();
        };
    };

    kit::text(e, root, "Title", {0.5f, 1}, {0, -34}, {PANEL_SIZE.x - 40, 30}, 22, style::TEXT, true)
        .text = say("leveleditor.levels.title", "My levels");

    // The list: ROWS rows and two arrows that page through longer lists.
    const float listTop = -62;
    for (int i = 0; i < PlayerLevelsPanel::ROWS; ++i) {
        // Rows are 38 units apart: the first at -62 - 17 = -79, the next at -117. They are
        // narrower than the panel and shifted 18 to the left, which leaves a column on the right
        // for the two arrows.
        UIImage& row =
            kit::rect(e, root, "Row", {0.5f, 1},
                      {-18, listTop - ROW_HEIGHT / 2 - static_cast<float>(i) * (ROW_HEIGHT + 4)},
                      {PANEL_SIZE.x - 76, ROW_HEIGHT}, kit::PANEL_LOCKED);
        UIText& label = kit::text(e, row.gameObject(), "Text", {0.5f, 0.5f}, {0, 0},
                                  {PANEL_SIZE.x - 92, ROW_HEIGHT - 4}, 16, style::TEXT);
        label.align = TextAlign::Left;
        auto& pick = row.gameObject().addComponent<UIButton>();
        // i is the position on the page; select() adds first_ to find the level, so the handlers
        // stay right after paging.
        pick.onClick.push_back([self, i] {
            if (PlayerLevelsPanel* p = self.get()) p->select(i);
        });
        panel.rowBacks_.push_back(&row);
        panel.rowLabels_.push_back(&label);
    }
    UIText& empty = kit::text(e, root, "Empty", {0.5f, 1}, {0, listTop - 40},
                              {PANEL_SIZE.x - 60, 40}, 16, style::TEXT_DIM);
    empty.text = say("leveleditor.levels.empty", "No level saved yet");
    panel.empty_ = &empty;
    auto page = [self](int by) {
        return [self, by] {
            PlayerLevelsPanel* p = self.get();
            if (p == nullptr) return;
            // The last start that still fills the page. With ROWS + 1 names it is 1, so Down moves
            // from 0 to 1 and not a whole page further.
            const int last =
                std::max(0, static_cast<int>(p->names_.size()) - PlayerLevelsPanel::ROWS);
            p->first_ = std::clamp(p->first_ + by, 0, last);
            // Paging only redraws: the folder is not read again, and the selection and an open
            // question stay.
            p->show();
        };
    };
    const float listHeight = PlayerLevelsPanel::ROWS * (ROW_HEIGHT + 4);
    textButton(root, "Up", {1, 1}, {-30, listTop - 20}, {40, 40}, "▲", kit::PANEL_SELECTED,
               style::TEXT)
        .button->onClick.push_back(page(-PlayerLevelsPanel::ROWS));
    textButton(root, "Down", {1, 1}, {-30, listTop - listHeight + 20}, {40, 40}, "▼",
               kit::PANEL_SELECTED, style::TEXT)
        .button->onClick.push_back(page(PlayerLevelsPanel::ROWS));

    // The two fields: the name (for renaming) and, on the desktop, the file to export to or
    // import from.
    auto field = [&](const char* name, float y, const std::string& caption) -> LevelTextField& {
        // The caption's object is named after the field with "Caption" added; the web build looks
        // it up by that name to hide it.
        kit::text(e, root, (std::string(name) + "Caption").c_str(), {0, 1}, {50, y}, {80, 30}, 14,
                  style::TEXT_DIM)
            .text = caption;
        UIImage& frame =
            kit::rect(e, root, name, {0.5f, 1}, {36, y}, {PANEL_SIZE.x - 112, 32}, FIELD);
        UIText& text = kit::text(e, frame.gameObject(), "Text", {0.5f, 0.5f}, {0, 0},
                                 {PANEL_SIZE.x - 124, 28}, 14, style::TEXT);
        text.align = TextAlign::Left;
        text.wrap = false;
        auto& f = frame.gameObject().addComponent<LevelTextField>();
        f.label = &text;
        f.frame = &frame;
        // Gives the field its focus on a click, and is also the button whose area
        // LevelTextField::update() tests to notice presses elsewhere.
        auto& focus = frame.gameObject().addComponent<UIButton>();
        focus.submitInputs.clear();  // Return ends the typing, it does not start it again
        Ref<LevelTextField> fieldRef(&f);
        focus.onClick.push_back([self, fieldRef] {
            PlayerLevelsPanel* p = self.get();
            if (p == nullptr || !fieldRef) return;
            // Both are released before one is focused, so typed text goes to a single field.
            p->nameField_->focused = p->fileField_->focused = false;
            fieldRef->focused = true;
        });
        return f;
    };
    const float fieldsTop = listTop - listHeight - 24;
    panel.nameField_ = &field("NameField", fieldsTop, say("leveleditor.levels.name", "Name"));
    panel.fileField_ = &field("FileField", fieldsTop - 40, say("leveleditor.levels.file", "File"));
#ifdef __EMSCRIPTEN__
    // The browser downloads and picks files itself.
    panel.fileField_->gameObject().setActive(false);
    root.findDescendant("FileFieldCaption")->setActive(false);
#endif

    const float actionsTop = fieldsTop - 88;
    const Vec2 actionSize{150, 36};
    struct Action {
        const char* name;
        const char* key;
        const char* text;
        void (PlayerLevelsPanel::*run)();
        Vec2 at;
    };
    const Action actions[] = {
        {"Rename", "leveleditor.levels.rename", "Rename", &PlayerLevelsPanel::rename, {-80, 0}},
        {"Delete", "leveleditor.levels.delete", "Delete", &PlayerLevelsPanel::remove, {80, 0}},
        {"Export",
         "leveleditor.levels.export",
         "Export",
         &PlayerLevelsPanel::exportLevel,
         {-80, -44}},
        {"Import",
         "leveleditor.levels.import",
         "Import",
         &PlayerLevelsPanel::importLevel,
         {80, -44}},
    };
    // act() copies the member pointer, so the handlers do not depend on the actions array, which
    // ends with this function.
    for (const Action& a : actions)
        textButton(root, a.name, {0.5f, 1}, {a.at.x, actionsTop + a.at.y}, actionSize,
                   say(a.key, a.text), style::BUTTON, style::BUTTON_TEXT)
            .button->onClick.push_back(act(a.run));

    UIText& feedback = kit::text(e, root, "Feedback", {0.5f, 0}, {0, 100}, {PANEL_SIZE.x - 32, 56},
                                 14, kit::ACCENT);
    panel.feedback_ = &feedback;

    // The question that waits for Yes or No, over the feedback line.
    UIImage& ask = kit::rect(e, root, "Question", {0.5f, 0}, {0, 98}, {PANEL_SIZE.x - 20, 84},
                             kit::PANEL_SELECTED);
    // Starts out visible; the first show() hides it, as no answer is pending yet.
    panel.questionRow_ = &ask.gameObject();
    panel.question_ = &kit::text(e, ask.gameObject(), "Text", {0.5f, 1}, {0, -24},
                                 {PANEL_SIZE.x - 40, 40}, 14, style::TEXT, true);
    textButton(ask.gameObject(), "Yes", {0.5f, 0}, {-60, 16}, {100, 26},
               say("leveleditor.levels.yes", "Yes"), style::BUTTON, style::BUTTON_TEXT)
        .button->onClick.push_back([self] {
            if (PlayerLevelsPanel* p = self.get()) p->answer(true);
        });
    textButton(ask.gameObject(), "No", {0.5f, 0}, {60, 16}, {100, 26},
               say("leveleditor.levels.no", "No"), kit::PANEL_LOCKED, style::TEXT)
        .button->onClick.push_back([self] {
            if (PlayerLevelsPanel* p = self.get()) p->answer(false);
        });

    textButton(root, "Close", {0.5f, 0}, {0, 34}, {160, 36},
               say("leveleditor.levels.close", "Close"), kit::PANEL_SELECTED, style::TEXT)
        .button->onClick.push_back([self] {
            PlayerLevelsPanel* p = self.get();
            if (p == nullptr) return;
            // Hidden before onClose runs, so its handler finds the panel already closed.
            p->gameObject().setActive(false);
            if (p->onClose) p->onClose();
        });

    // Comes after the last pointer is set: listing the levels ends in show(), which uses the rows,
    // the empty text and the question row.
    root.setActive(true);
    return panel;
}

}  // namespace zelvane::scenes
