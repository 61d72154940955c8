// The save and load panels of the level editor and the designer data carried across saves.
#include "editor/level_editor_files.h"

#include <fmt/format.h>

#include <algorithm>

#include "content/level_editor_paths.h"
#include "content/stream_data.h"
#include "editor/editor_widgets.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/json_form.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"

namespace zelvane::editor {

using platform::Ref;

using platform::GameObject;

// Turns typed text into level file names, runs the editor's save and load panels, and copies
// designer data between level records. Neither panel reads or writes a level itself: the save
// panel checks a name and raises onSave, the load panel lists the folder and raises onLoad, and in
// both an empty string stands for the back button. Wheel, drag and rebuilt list all go through
// clip(), which bounds the scroll offset and decides which rows are active.
std::string fillArg(std::string text, const std::string& value) {
    for (size_t at = text.find("{0}"); at != std::string::npos;
         at = text.find("{0}", at + value.size()))
        text.replace(at, 3, value);
    return text;
}

// Trims both ends, then settles the extension: "  cave " gives "cave.json", and blank input with
// 42 gives "noname_42.json". The result is never empty, so it can't be mistaken for the "" that
// Back() raises.
std::string levelNameFromInput(std::string_view typed, int randomNumber) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    std::string name =
        typed.empty() ? fmt::format("noname_{}.json", randomNumber) : std::string(typed);
    constexpr std::string_view EXT = ".json";
    // The size test must come first, since the subtraction would wrap around for a name shorter
    // than the extension. The match is case-sensitive: "a.JSON" becomes "a.JSON.json".
    if (name.size() < EXT.size() || name.compare(name.size() - EXT.size(), EXT.size(), EXT) != 0)
        name += EXT;
    return name;
}

// --- save panel ----------------------------------------------------------------------------

void LevelEditorSaveUI::start() {
    // A second start would push the handlers again, and one click would then raise onSave twice.
    if (wired_) return;
    wired_ = true;
    // The handlers keep a Ref and test it on each call, rather than relying on a bare this.
    Ref<LevelEditorSaveUI> self(this);
    if (validateSave)
        validateSave->onClick.push_back([self] {
            if (self) self->Validate();
        });
    if (backBtn)
        backBtn->onClick.push_back([self] {
            if (self) self->Back();
        });
    if (levelNameInput)
        levelNameInput->onSubmit = [self] {
            if (self) self->Validate();
        };
}

void LevelEditorSaveUI::SetLevelName(const std::string& name) {
    if (levelNameInput) levelNameInput->setText(name);
}

std::string LevelEditorSaveUI::GetLevelName() {
    const std::string typed = levelNameInput ? levelNameInput->text() : std::string();
    // A number is drawn on every call, so with an empty field two presses of the button can yield
    // two different names.
    return levelNameFromInput(typed, engine().random().range(0, 9998));
}

// The order matters: the name rule comes before the file lookup, so no path is built from a
// refused name. Saving over the level being edited needs no warning.
void LevelEditorSaveUI::Validate() {
    const std::string name = GetLevelName();
    auto say = [this](const std::string& text) {
        if (feedback) feedback->text = text;
    };
    // A typed name never leaves the level folder: no folders, no "..", no control characters.
    if (!content::LevelEditorPaths::isLevelName(name)) {
        say(fillArg(content::StreamData::T(BAD_NAME_KEY), platform::json_form::printable(name)));
        return;
    }
    if (platform::Files::exists(content::LevelEditorPaths::GetLevelFilePath(name)) &&
        name != progress::GameData::LastEditedLevel()) {
        const std::string warning = fillArg(content::StreamData::T(EXISTS_KEY), name);
        // The label itself remembers that the warning was given. The first press shows it and
        // stops; a second press with the same name finds the identical text and goes on. Another
        // existing name makes a different text, so it is warned about afresh. With no feedback
        // label, a different existing level can't be replaced from here.
        if (!feedback || feedback->text != warning) {
            say(warning);
            return;
        }
    }
    // Clearing the label also forgets the warning, so the next overwrite of another level must be
    // confirmed again.
    say("");
    onSave.raise(name);
}

void LevelEditorSaveUI::Back() {
    if (feedback) feedback->text.clear();
    onSave.raise(std::string());
}

void LevelEditorSaveUI::Show() {
    gameObject().setActive(true);
    // A warning left from the last visit would count as already given in Validate(), so it goes
    // before the player can press anything.
    if (feedback) feedback->text.clear();
    // The level being edited, ready to be saved again or replaced by a new name.
    SetLevelName(progress::GameData::LastEditedLevel());
    if (levelNameInput) levelNameInput->focus(true, true);
}

// --- load panel ----------------------------------------------------------------------------

void LevelEditorLoadUI::start() {
    if (wired_) return;
    wired_ = true;
    Ref<LevelEditorLoadUI> self(this);
    if (backBtn)
        backBtn->onClick.push_back([self] {
            if (self) self->onLoad.raise(std::string());
        });
    ReloadLevels();
}

void LevelEditorLoadUI::ReloadLevels() {
    const std::string folder = content::LevelEditorPaths::GetLevelFilePath("");
    // The folder is created before it is listed, for a player who has saved nothing yet.
    platform::Files::makeDirectories(folder);
    names_.clear();
    for (const std::string& path : platform::Files::list(folder, "*.json")) {
        const size_t slash = path.find_last_of('/');
        names_.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    GameObject* container = list.get();
    // Without a container the names are still refreshed; only the rows are left out.
    if (container == nullptr) return;
    for (GameObject* old : container->children()) {
        // Out of the list at once (the scroll clip walks its children), gone at the frame's end.
        old->setActive(false);
        old->setParent(nullptr, false);
        engine().destroy(*old);
    }
    auto* listRect = container->getComponent<platform::RectTransform>();
    const float width = listRect ? listRect->sizeDelta.x : 300;
    platform::Engine& e = engine();
    Ref<LevelEditorLoadUI> self(this);
    for (size_t i = 0; i < names_.size(); ++i) {
        if (!e.hasTemplate(entryTemplate)) break;
        GameObject& entry = e.instantiate(entryTemplate, container);
        entry.setName(names_[i]);
        if (auto* r = entry.getComponent<platform::RectTransform>()) {
            r->anchorMin = r->anchorMax = {0, 1};
            r->pivot = {0, 0.5f};
            // The pivot is at half height, so y is the row's centre: -50, -95, -140 and so on.
            // clip() computes the same formula with the scroll offset added, so the two must
            // change together.
            r->anchoredPosition = {ENTRY_X, ENTRY_TOP - ENTRY_STEP * static_cast<float>(i)};
            r->sizeDelta = {std::max(40.0f, width - 2 * ENTRY_X), ENTRY_STEP - 6};
        }
        if (auto* label = entry.getComponentInChildren<platform::UIText>(true))
            label->text = names_[i];
        if (auto* b = entry.getComponent<platform::UIButton>()) {
            // The handler owns a copy of the name, because names_ is cleared at the next reload.
            const std::string name = names_[i];
            b->onClick.push_back([self, name] {
                if (self) self->onLoad.raise(name);
            });
        }
    }
    if (listRect)
        listRect->sizeDelta.y = LIST_MARGIN + ENTRY_STEP * static_cast<float>(names_.size());
    if (emptyNote) emptyNote->gameObject().setActive(names_.empty());
    scroll_ = 0;
    clip();
}

void LevelEditorLoadUI::scrollBy(float units) {
    scroll_ += units;
    clip();
}

// Bounds scroll_ and applies it to the list, the bar and the rows. With 4 entries the list is 50 +
// 4 * 45 = 230 high; in a viewport of 150 there is room to scroll 80.
void LevelEditorLoadUI::clip() {
    GameObject* container = list.get();
    auto* listRect = container ? container->getComponent<platform::RectTransform>() : nullptr;
    auto* view = viewport ? viewport->getComponent<platform::RectTransform>() : nullptr;
    if (listRect == nullptr || view == nullptr) return;
    const float room = std::max(0.0f, listRect->sizeDelta.y - view->sizeDelta.y);
    scroll_ = std::clamp(scroll_, 0.0f, room);
    listRect->anchoredPosition.y = scroll_;
    // No clipping in the canvas: entries not wholly inside the viewport are hidden.
    const float visible = view->sizeDelta.y;
    if (platform::RectTransform* bar = scrollBar.get()) {
        const float total = listRect->sizeDelta.y;
        bar->gameObject().setActive(total > visible);
        // The bar's length is the visible share of the viewport, at least 24 units. For 150 of 230
        // that is about 98, leaving 52 of travel, all of it used when scroll_ reaches 80.
        if (total > visible) {
            bar->sizeDelta.y = std::max(24.0f, visible * visible / total);
            bar->anchoredPosition.y =
                -(visible - bar->sizeDelta.y) * (room > 0 ? scroll_ / room : 0);
        }
    }
    // Child i is taken to be entry i. This holds because ReloadLevels() detaches the old rows
    // before it adds new ones in the order of names_.
    for (size_t i = 0; i < container->childCount(); ++i) {
        GameObject& entry = container->child(i);
        const float y = ENTRY_TOP - ENTRY_STEP * static_cast<float>(i) + scroll_;
        // A row's centre may come within 10.5 units of either edge, so a row 39 high may stick out
        // by up to 9. With a viewport of 150 and no scroll, the row at -95 shows and the one at
        // -140 is hidden.
        const bool inside = y <= -ENTRY_STEP / 2 + 12 && y >= -visible + ENTRY_STEP / 2 - 12;
        if (entry.activeSelf() != inside) entry.setActive(inside);
    }
}

void LevelEditorLoadUI::update() {
    const platform::Input& in = engine().input();
    auto* view = viewport ? viewport->getComponent<platform::RectTransform>() : nullptr;
    if (view == nullptr) return;
    const platform::Canvas* canvas = view->canvas();
    // Pointer positions are in screen units and the list is in canvas units; dividing by this
    // scale converts them. It falls back to 1 so that the division stays valid.
    const float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
    if (in.mouseScroll() != 0) scrollBy(-in.mouseScroll() * ENTRY_STEP);
    const bool touch = in.touchCount() > 0;
    const bool down = touch ? in.touches().front().phase != platform::TouchPhase::Ended &&
                                  in.touches().front().phase != platform::TouchPhase::Canceled
                            : in.getMouseButton(0);
    const float y = touch ? in.touches().front().position.y : in.mousePosition().y;
    if (!down) {
        dragging_ = false;
        return;
    }
    if (!dragging_) {
        const platform::Rect r = view->rect();
        const platform::Vec2 p = touch ? in.touches().front().position : in.mousePosition();
        const platform::Vec2 c{p.x / scale, p.y / scale};
        // Only the start of a drag is tested against the viewport; once begun, it goes on outside.
        // A pointer pressed elsewhere begins to drag when it enters.
        if (!r.contains(c)) return;
        dragging_ = true;
        dragFrom_ = y;
        return;
    }
    // Dragging up shows the entries further down.
    const float moved = (y - dragFrom_) / scale;
    // Smaller moves leave dragFrom_ alone, so they add up instead of being lost: at scale 2, two
    // steps of one pixel scroll by one unit.
    if (std::abs(moved) >= 1) {
        scrollBy(moved);
        dragFrom_ = y;
    }
}

// --- designer data -------------------------------------------------------------------------

void DesignTagsHolder::Transfer(const level::LevelData& from, level::LevelData& to) {
    to.designTags = from.designTags;
    to.chapter = from.chapter;
    to.level = from.level;
    to.bestScore = from.bestScore;
}

// PullFrom() and PushTo() keep the values in the holder between two records, where Transfer()
// needs both at once. A new designer field has to be added to all three.
void DesignTagsHolder::PullFrom(const level::LevelData& data) {
    designTags = data.designTags;
    chapter = data.chapter;
    level = data.level;
    bestScore = data.bestScore;
}

void DesignTagsHolder::PushTo(level::LevelData& data) const {
    data.designTags = designTags;
    data.chapter = chapter;
    data.level = level;
    data.bestScore = bestScore;
}

}  // namespace zelvane::editor
