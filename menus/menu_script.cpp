// The menu flow: which chooser shows, what its entries say and do, and the key spending.
#include "menus/menu_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/stream_data.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"
#include "presentation/animation/tweens.h"
#include "progress/game_data.h"

namespace zelvane::menus {

using content::GameMode;
using content::StreamData;
using progress::GameData;
using progress::HolderPtr;
using namespace platform;
namespace Animations = animation::Animations;

namespace {
// The first applies from the press to the first repeat, the second between later repeats. An arrow
// pressed at 2.00 s turns the chooser then, again on the first frame at or past 2.40 s, and after
// that about every 0.14 s.
constexpr double REPEAT_DELAY = 0.4, REPEAT_EVERY = 0.14;  // seconds, a held arrow
// ShowChallengeChooser puts this before the chapter of an unopened challenge, making "unlock.03"
// out of "03", and OnUnlockButtonClick strips it to get the chapter back. Both sides have to use
// this same constant.
const char* UNLOCK_PREFIX = "unlock.";

std::string modeText(GameMode mode) {
    return StreamData::T(fmt::format("mode.{}", content::modeName(mode)));
}

// The chapters of a mode's levels, in the order of the levels.
std::vector<std::string> chaptersOf(const std::vector<level::LevelData>& levels) {
    // A linear search keeps the order of first appearance, which a set would lose.
    // ShowChapterChooser relies on that order when it counts the open chapters to find the entry
    // to select.
    std::vector<std::string> chapters;
    for (const auto& l : levels)
        if (std::find(chapters.begin(), chapters.end(), l.chapter) == chapters.end())
            chapters.push_back(l.chapter);
    return chapters;
}

// A chapter's score: "✓" when every level of it is done, then done/total.
std::string chapterScore(const progress::PersistentDataHolder& record,
                         const std::vector<level::LevelData>& levels, const std::string& chapter) {
    int total = 0, done = 0;
    for (const auto& l : levels)
        if (l.chapter == chapter) {
            ++total;
            // Lower scores are better, so a level counts as done when the record's score is at or
            // below the level's own best: with a bestScore of 10, a 10 adds one and an 11 adds
            // nothing. Five levels with three done give "3/5", and all five done give "✓5/5".
            done += GameData::getScore(record, l.id) <= l.bestScore;
        }
    return fmt::format("{}{}/{}", done == total ? "✓" : "", done, total);
}

void logError(const Error& e) { log::error("{}", errorMessage(e)); }
// Used in the middle of the choosers' promise chains, so that a failed load is logged and the
// later steps still run and show a chooser.
void noContent(const Error& e) { log::error("The menu has no content: {}", errorMessage(e)); }
}  // namespace

// Two rules decide whether a level can be played. In challenges and multi, the first level of a
// chapter is open to everyone and any other needs a score on the level just before it in the list.
// In the other modes, everything up to the record's best level index is open: with a best index of
// 4, levels 0 to 4 are open and 5 is not.
bool levelIsOpen(const progress::PersistentDataHolder& record, GameMode mode,
                 const std::string& levelNumber, int idx, const std::string& previousId) {
    // Levels are told apart here by their number text, "1" or "01", and not by idx, because idx
    // runs over the whole mode and a later chapter's first level has an idx above 0. The idx > 0
    // test guards previousId, which the caller leaves empty when there is no previous level.
    if (mode == GameMode::challenges || mode == GameMode::multi)
        return levelNumber == "1" || levelNumber == "01" ||
               (idx > 0 && GameData::getScore(record, previousId) < GameData::NO_SCORE);
    return idx <= GameData::getBestLevelIdx(record, mode);
}

// Replaces each "{i}" with args[i], at every place it occurs: "{0} - {1}" with {"Story", "02"}
// gives "Story - 02". A mark without an argument stays in the text, and an argument without a mark
// is ignored. Arguments go in one after the other, so a "{1}" brought in by args[0] is itself
// replaced when args[1] has its turn.
std::string formatText(std::string text, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        // The search goes on behind the inserted text. Starting again at the same place would
        // never end for an argument that contains its own mark.
        for (size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + args[i].size()))
            text.replace(at, mark.size(), args[i]);
    }
    return text;
}

// Shortens a translated format to its first visible character, for the small labels of the
// entries: "Chapter {0}" becomes "C", and the chooser then shows "C01". The mark is removed first,
// so a language that puts the number in front still gives a letter. Text with nothing but marks
// and blanks gives an empty prefix.
std::string menuPrefix(const std::string& format) {
    std::string s = format;
    // The search restarts from the beginning because an erase can join the text around it into a
    // new mark. Each round shortens the string by three, so the loop ends.
    for (size_t at = s.find("{0}"); at != std::string::npos; at = s.find("{0}")) s.erase(at, 3);
    const size_t first = s.find_first_not_of(" \t\n");
    if (first == std::string::npos) return "";
    // The first character, whole (a letter outside ASCII is several bytes).
    size_t len = 1;
    // The top bits of the first byte of a UTF-8 character tell its length. "É" begins with 0xC3,
    // which falls in the two-byte case. The cast to unsigned matters: as a signed char the byte
    // would be negative and every comparison below would fail.
    const auto lead = static_cast<unsigned char>(s[first]);
    if (lead >= 0xF0)
        len = 4;
    else if (lead >= 0xE0)
        len = 3;
    else if (lead >= 0xC0)
        len = 2;
    // substr stops at the end of the string, so a character cut short gives fewer bytes and does
    // not throw.
    return s.substr(first, len);
}

// --- keys ------------------------------------------------------------------------------------

KeyWallet KeyWallet::fromRecord() {
    // The menu reaches the keys through these three functions and tests them for being set at most
    // uses, so another wallet can be put in place of the one backed by GameData.
    KeyWallet w;
    w.remaining = [] { return GameData::getRemainingKeys(); };
    w.consume = [](const std::string& chapter, int cost) {
        return GameData::consumeKeys(chapter, cost);
    };
    w.isOpened = [](const progress::PersistentDataHolder& record, const std::string& chapter) {
        // A challenge is open once its chapter has an entry in consumedKeys, whatever that entry
        // holds. A record without data has opened nothing.
        return record.data && record.data->consumedKeys.count(chapter) > 0;
    };
    return w;
}

// --- overlay ---------------------------------------------------------------------------------

void MenuOverlay::HideButtons() {
    shown_ = false;
    for (auto& b : buttons)
        if (b) b->setActive(false);
}

void MenuOverlay::ShowButtons() {
    shown_ = true;
    for (auto& b : buttons)
        if (b) b->setActive(true);
}

// --- wiring ----------------------------------------------------------------------------------

void MenuScript::start() {
    // The handlers below outlive this call and may run after the menu is gone. They hold a Ref,
    // and not the bare pointer, and look it up each time, so a late click or action does nothing.
    Ref<MenuScript> self(this);
    auto bind = [self](void (MenuScript::*handler)()) {
        return [self, handler] {
            if (MenuScript* m = self.get()) (m->*handler)();
        };
    };
    if (backButton) backButton->onClick.push_back(bind(&MenuScript::OnBackButtonClick));
    if (selectButton) selectButton->onClick.push_back(bind(&MenuScript::OnSelectButtonClick));
    if (unlockButton.button)
        unlockButton.button->onClick.push_back(bind(&MenuScript::OnUnlockButtonClick));
    // Same as bind, for the choosers: each passes the action string of the triggered entry to its
    // own Trigger method, which reads it as a mode action, a chapter or a level index.
    auto route = [self](void (MenuScript::*handler)(const std::string&)) {
        return [self, handler](const std::string& action) {
            if (MenuScript* m = self.get()) (m->*handler)(action);
        };
    };
    if (modeSelector) {
        modeSelector->onActionTrigger = route(&MenuScript::TriggerModeSelectionAction);
        modeSelector->menuTitle = StreamData::T("ui.gamemodeSelection");
    }
    if (chapterSelector) {
        chapterSelector->onActionTrigger = route(&MenuScript::TriggerChapterSelectionAction);
        chapterSelector->menuTitle = "";
    }
    if (levelSelector) {
        levelSelector->onActionTrigger = route(&MenuScript::TriggerLevelSelectionAction);
        levelSelector->menuTitle = StreamData::T("ui.levelSelection");
    }
    if (challengeSelector) {
        challengeSelector->onActionTrigger = route(&MenuScript::TriggerChallengeSelectionAction);
        challengeSelector->menuTitle = StreamData::T("ui.challengeSelectionTitle");
    }
    if (unlockButton.button) unlockButton.button->gameObject().setActive(false);
    ShowModeChooser();

    // Back from a level: the level chooser of its chapter, with it selected. The mode chooser's
    // chain above settles first (the record is local), and this one hides it again, even while
    // its show is still waiting out its delay.
    StreamData::GetIndex()
        .then([self](const content::StreamDataIndex& index) {
            if (!self) return;
            const GameMode mode = GameData::getCurrentMode();
            const auto paths = StreamData::getModeLevels(index.levels, mode);
            const int level = GameData::currentLevel;
            // currentLevel is an index into the levels of the current mode. A value outside the
            // list means there is no level to return to, and the mode chooser stays.
            if (level < 0 || level >= static_cast<int>(paths.size())) return;
            StreamData::loadLevel(paths[static_cast<size_t>(level)])
                .then([self, mode, level](const level::LevelData& data) {
                    if (self) self->ShowLevelChooser(mode, data.chapter, level);
                })
                .catchError(logError);
        })
        .catchError(logError);
}

void MenuScript::onDestroy() {
    // onClick is a list, and clear() empties it whole, so a handler that other code added to one
    // of these buttons goes too.
    if (backButton) backButton->onClick.clear();
    if (selectButton) selectButton->onClick.clear();
}

// --- choosers --------------------------------------------------------------------------------

SpiraleMenu* MenuScript::activeChooser() const {
    // Searched from the innermost chooser outwards, because two can be active at once: an outgoing
    // one stays active until its hide animation calls back. Going from the modes to a level list,
    // the level chooser therefore gets the input at once, although the mode chooser is still
    // fading.
    for (const auto* s : {&levelSelector, &chapterSelector, &challengeSelector, &modeSelector})
        if (SpiraleMenu* m = s->get(); m && m->gameObject().activeSelf()) return m;
    return nullptr;
}

void MenuScript::DisabledSelector(SpiraleMenu* selector) {
    // An inactive chooser is left alone, so DisableAll can be called with any mix of shown, hidden
    // and unset choosers.
    if (selector == nullptr || !selector->gameObject().activeSelf()) return;
    Ref<SpiraleMenu> ref(selector);
    selector->AnimateHide([ref] {
        if (SpiraleMenu* s = ref.get()) s->gameObject().setActive(false);
    });
}

void MenuScript::DisableAll() {
    for (auto* s : {&modeSelector, &chapterSelector, &levelSelector, &challengeSelector})
        DisabledSelector(s->get());
}

void MenuScript::EnableBackButton() {
    // The overlay's buttons belong to the mode chooser, so they are hidden here as well as in
    // DisableBackButton. Only buildModeChooser shows them.
    if (backButton) backButton->gameObject().setActive(true);
    if (uiScript) uiScript->HideButtons();
}

void MenuScript::DisableBackButton() {
    if (backButton) backButton->gameObject().setActive(false);
    if (uiScript) uiScript->HideButtons();
}

// The common last step of the chapter, level and challenge choosers. The circles are calculated
// after the new entries are in and before the selection is set, since both depend on the list. The
// back button is off during the show and returns when the animation has finished. The selection is
// -1 when a chapter or level list has no open entry to select.
void MenuScript::commonShow(SpiraleMenu& selector, std::vector<MenuEntry> entries, int selection) {
    DisableAll();
    DisableBackButton();
    selector.gameObject().setActive(true);
    selector.entries = std::move(entries);
    selector.RecalculateCircles();
    selector.SetSelectedEntry(selection);
    Ref<MenuScript> self(this);
    selector.AnimateShow([self] {
        if (self) self->EnableBackButton();
    });
}

void MenuScript::ShowModeChooser() {
    const GameMode mode = GameData::getCurrentMode();
    Ref<MenuScript> self(this);
    GameData::Get(true)
        .then([mode](const HolderPtr& record) {
            // The level found here feeds only the Continue entry. Without a record it is the first
            // level of the mode.
            const int best = record ? GameData::getBestLevelIdx(*record, mode) : 0;
            return StreamData::GetLevel(best, mode);
        })
        .then([self, mode](const std::optional<level::LevelData>& best) {
            if (MenuScript* m = self.get()) m->buildModeChooser(mode, best);
        })
        .catchError([self, mode](const Error& e) {
            // Without content the modes still show (with no Continue); each chooser then says
            // it has no level.
            noContent(e);
            if (MenuScript* m = self.get()) m->buildModeChooser(mode, std::nullopt);
        });
}

// Builds the shown entries from modeEntries, which hold translation keys and not texts. They are
// copied and never changed, so every rebuild translates afresh. This does not go through
// commonShow, which would bring the back button up when the animation ends.
void MenuScript::buildModeChooser(GameMode mode, const std::optional<level::LevelData>& best) {
    if (!modeSelector) return;
    std::vector<MenuEntry> list;
    for (const MenuEntry& e : modeEntries) {
        const std::string action = e.action.value_or("");
        MenuEntry c;
        if (action == "mode.continue") {
            // Without a level to continue with, the entry is left out of the list, not shown as
            // locked.
            if (!best) continue;
            // The format's marks are {0} for the mode, {1} for the chapter and {2} for the level.
            c.titleLabel = formatText(StreamData::T("mode.continue.title"),
                                      {modeText(mode), best->chapter, best->level});
            // On the very first level there is nothing to continue yet, so the entry says play
            // instead.
            c.label = best->chapter == "01" && best->level == "01"
                          ? StreamData::T("ui.play")
                          : StreamData::T(e.label.value_or(""));
            c.action = action;
        } else {
            c.label = StreamData::T(e.label.value_or(""));
            c.titleLabel = StreamData::T(e.titleLabel.value_or(""));
            c.action = e.action;
        }
        list.push_back(std::move(c));
    }
    SpiraleMenu& s = *modeSelector;
    DisableAll();
    s.gameObject().setActive(true);
    s.entries = std::move(list);
    s.RecalculateCircles();
    s.AnimateShow();
    // Must come before ShowButtons: DisableBackButton also hides the overlay's buttons, and in the
    // other order they would disappear right after being shown.
    DisableBackButton();
    if (uiScript) uiScript->ShowButtons();
    showKeyCount();
}

// Routes a mode entry to its next chooser. Story goes by chapters and challenges by their locks,
// where -1 forces no selection. Multi and demo skip the chapter step and open chapter "01" with
// level index 0 selected. An unknown action does nothing.
void MenuScript::TriggerModeSelectionAction(const std::string& action) {
    if (action == "mode.continue")
        Continue();
    else if (action == "mode.story")
        ShowChapterChooser(GameMode::story);
    else if (action == "mode.challenges")
        ShowChallengeChooser(-1);
    else if (action == "mode.multi")
        ShowLevelChooser(GameMode::multi, "01", 0);
    else if (action == "mode.demo")
        ShowLevelChooser(GameMode::demo, "01", 0);
    else if (action == "mode.editor") {
        GameData::saveCurrentMode(GameMode::editor);
        engine().loadScene("Game");
    }
}

void MenuScript::Continue() {
    Ref<MenuScript> self(this);
    GameData::Get(true).then([self](const HolderPtr& record) {
        MenuScript* m = self.get();
        if (m == nullptr || !record) return;
        const GameMode mode = GameData::getCurrentMode();
        const int best = GameData::getBestLevelIdx(*record, mode);
        if (best < 0) return;
        Engine* engine = &m->engine();
        // Outside challenges the best level can be entered directly. A challenge first has to be
        // paid for, so its level is loaded to learn the chapter, and if that chapter is not
        // opened, the player gets the challenge chooser instead.
        if (mode != GameMode::challenges) {
            GameData::gotoLevel(*engine, std::max(0, best));
            return;
        }
        StreamData::GetLevel(best, GameMode::challenges)
            .then([self, record, best, engine](const std::optional<level::LevelData>& level) {
                MenuScript* s = self.get();
                if (s == nullptr) return;
                if (level && s->wallet.isOpened && s->wallet.isOpened(*record, level->chapter))
                    GameData::gotoLevel(*engine, std::max(0, best));
                else
                    s->ShowChallengeChooser(-1);
            })
            .catchError(logError);
    });
}

void MenuScript::ShowChapterChooser(GameMode mode) {
    // Saved before anything loads, because TriggerChapterSelectionAction and OnBackButtonClick
    // later ask GameData for the current mode instead of being told it.
    GameData::saveCurrentMode(mode);
    if (chapterSelector)
        chapterSelector->menuTitle =
            formatText(StreamData::T("ui.chapterSelectionTitle"), {modeText(mode)});
    Ref<MenuScript> self(this);
    // The steps of the chain share these boxes, as each step receives only the result of the one
    // before. If loading the record fails, its box stays null, and the later steps test for that.
    auto record = std::make_shared<HolderPtr>();
    auto paths = std::make_shared<std::vector<std::string>>();
    GameData::Get(true)
        .then([record, mode](const HolderPtr& r) {
            *record = r;
            return StreamData::getModeLevels(mode);
        })
        .catchError(noContent)  // no content: a chooser that says it has no level
        .then([record, paths, mode](const std::vector<std::string>& p) {
            *paths = p;
            const int best = *record ? GameData::getBestLevelIdx(**record, mode) : 0;
            return StreamData::GetLevel(best, mode);
        })
        .catchError(logError)
        .then([self, record, paths, mode](const std::optional<level::LevelData>& bestLevel) {
            MenuScript* m = self.get();
            if (m == nullptr || !m->chapterSelector) return;
            // A record that cannot be read (no content to read it against) counts as new.
            const progress::PersistentDataHolder none;
            const progress::PersistentDataHolder& r = *record ? **record : none;
            const auto levels = StreamData::getLevelDatas(*paths);
            const std::vector<std::string> chapters = chaptersOf(levels);
            const int best = GameData::getBestLevelIdx(r, mode);
            // The last open chapter, compared as text, which works because chapter numbers are
            // padded: "02" sorts before "10". A best index of 0 opens only "01". If the best index
            // is above 0 but names no level, "999" lets every two-digit chapter through.
            std::string bound = "01";
            if (best > 0) bound = bestLevel ? bestLevel->chapter : "999";
            const std::string prefix = menuPrefix(StreamData::T("ui.chapter"));
            // counter is the position of the last open entry so far. With 01 and 02 open and 03
            // locked it goes 0, 1, 1, so if lastChapter is the locked 03 the selection lands on
            // 02. If lastChapter is not in the list, the last open chapter is selected, and with
            // none open the result is -1.
            int counter = -1, selection = -1;
            std::vector<MenuEntry> list;
            for (const std::string& chapter : chapters) {
                const bool open = chapter <= bound;
                if (open) ++counter;
                if (chapter == m->lastChapter) selection = counter;
                MenuEntry e;
                if (open) {
                    e.label = prefix + chapter;
                    e.titleLabel = formatText(StreamData::T("ui.selectChapter"), {chapter});
                    e.action = chapter;
                } else {
                    // A locked chapter gets no action, and its number stays hidden.
                    e.label = "??";
                    e.titleLabel = "";
                }
                e.score = chapterScore(r, levels, chapter);
                list.push_back(std::move(e));
            }
            if (selection < 0) selection = counter;
            m->commonShow(*m->chapterSelector, std::move(list), selection);
        })
        .catchError(logError);
}

void MenuScript::ShowLevelChooser(GameMode mode, const std::string& chapter, int selectLevel) {
    GameData::saveCurrentMode(mode);
    // Kept so that the chapter and challenge choosers select this chapter again when the player
    // goes back.
    lastChapter = chapter;
    if (levelSelector)
        levelSelector->menuTitle = formatText(
            StreamData::T(mode == GameMode::challenges ? "ui.challenge" : "ui.chapter"), {chapter});
    Ref<MenuScript> self(this);
    auto record = std::make_shared<HolderPtr>();
    GameData::Get(true)
        .then([record, mode](const HolderPtr& r) {
            *record = r;
            return StreamData::getModeLevels(mode);
        })
        .catchError(noContent)
        .then([self, record, mode, chapter, selectLevel](const std::vector<std::string>& paths) {
            MenuScript* m = self.get();
            if (m == nullptr || !m->levelSelector) return;
            // A record that cannot be read (no content to read it against) counts as new.
            const progress::PersistentDataHolder none;
            const progress::PersistentDataHolder& r = *record ? **record : none;
            const std::string prefix = menuPrefix(StreamData::T("ui.level"));
            // Only open levels advance counter, so it matches the entry's position as long as the
            // open levels come first in the chapter. A selectLevel of -1 normally matches nothing
            // and leaves the last open level selected.
            int counter = -1, selection = -1;
            std::vector<MenuEntry> list;
            for (const auto& level : StreamData::getLevelDatas(paths)) {
                if (level.chapter != chapter) continue;
                // The index is counted over the whole mode, not within the chapter. It goes into
                // the action, which TriggerLevelSelectionAction turns back into a number, and it
                // is what selectLevel is compared with.
                const int idx = StreamData::getLevelIdx(paths, level.path);
                const bool open = levelIsOpen(
                    r, mode, level.level, idx,
                    idx > 0 ? level::LevelData::AssetPathToId(paths[static_cast<size_t>(idx - 1)])
                            : std::string());
                if (open) ++counter;
                if (idx == selectLevel) selection = counter;
                MenuEntry e;
                if (open) e.action = std::to_string(idx);
                e.titleLabel = formatText(StreamData::T("ui.playLevel"), {level.level});
                e.label = open ? prefix + level.level : std::string("??");
                const int s = GameData::getScore(r, level.id);
                e.score = s < 9001 ? fmt::format("{}{}/{}", s <= level.bestScore ? "✓" : "", s,
                                                 level.bestScore)
                                   : fmt::format("?\?/{}", level.bestScore);
                list.push_back(std::move(e));
            }
            if (selection < 0) selection = counter;
            m->commonShow(*m->levelSelector, std::move(list), selection);
        })
        .catchError(logError);
}

void MenuScript::ShowChallengeChooser(int forceSelectedIndex) {
    GameData::saveCurrentMode(GameMode::challenges);
    Ref<MenuScript> self(this);
    auto record = std::make_shared<HolderPtr>();
    GameData::Get(true)
        .then([record](const HolderPtr& r) {
            *record = r;
            return StreamData::getModeLevels(GameMode::challenges);
        })
        .catchError(noContent)
        .then([self, record, forceSelectedIndex](const std::vector<std::string>& paths) {
            MenuScript* m = self.get();
            if (m == nullptr || !m->challengeSelector) return;
            // A record that cannot be read (no content to read it against) counts as new.
            const progress::PersistentDataHolder none;
            const progress::PersistentDataHolder& r = *record ? **record : none;
            const auto levels = StreamData::getLevelDatas(paths);
            const std::vector<std::string> chapters = chaptersOf(levels);
            // position counts every entry, open or not, unlike the counters of the other choosers,
            // because challenges can be opened in any order. The selection is the forced index if
            // given, else the last visited challenge, else the last opened one, else the first.
            int lastChapterAt = -1, lastOpen = -1, position = 0;
            std::vector<MenuEntry> list;
            for (const std::string& chapter : chapters) {
                const bool open = m->wallet.isOpened && m->wallet.isOpened(r, chapter);
                if (chapter == m->lastChapter) lastChapterAt = position;
                if (open) lastOpen = position;
                MenuEntry e;
                e.label = chapter;
                e.titleLabel =
                    open ? formatText(StreamData::T("ui.selectChallenge"), {chapter}) : "";
                // A locked challenge can still be selected. Its action carries the chapter to
                // unlock, and the prefix keeps it from being taken for a chapter to enter.
                e.action = open ? chapter : UNLOCK_PREFIX + chapter;
                e.score = chapterScore(r, levels, chapter);
                list.push_back(std::move(e));
                ++position;
            }
            int selection = lastChapterAt >= 0 ? lastChapterAt : (lastOpen >= 0 ? lastOpen : 0);
            if (forceSelectedIndex != -1) selection = forceSelectedIndex;
            m->commonShow(*m->challengeSelector, std::move(list), selection);
            m->showKeyCount();
        });
}

void MenuScript::TriggerChapterSelectionAction(const std::string& action) {
    ShowLevelChooser(GameData::getCurrentMode(), action, -1);
}

void MenuScript::TriggerChallengeSelectionAction(const std::string& action) {
    // A locked entry must not open its levels here. It is opened only through OnUnlockButtonClick,
    // which charges the keys.
    if (!SpiraleMenu::IsActionLocked(action))
        ShowLevelChooser(GameData::getCurrentMode(), action, -1);
}

void MenuScript::TriggerLevelSelectionAction(const std::string& action) {
    int idx = 0;
    try {
        // stoi throws both for text without a leading number and for a number too large for int.
        // Either is logged, and the menu stays where it is.
        idx = std::stoi(action);
    } catch (const std::exception&) {
        log::error("Not a level number: {}", action);
        return;
    }
    // start() reads currentLevel when the menu is next opened and uses it to show this level's
    // chapter again.
    GameData::currentLevel = idx;
    GameData::gotoLevel(engine(), idx);
}

// --- buttons ---------------------------------------------------------------------------------

void MenuScript::OnBackButtonClick() {
    // The level chooser is tested first because an outgoing parent may still be active behind it.
    // Multi and demo go back to the chapter chooser too, though they were entered without it. On
    // the mode chooser the button does nothing.
    if (levelSelector && levelSelector->gameObject().activeSelf()) {
        if (GameData::getCurrentMode() == GameMode::challenges)
            ShowChallengeChooser(-1);
        else
            ShowChapterChooser(GameData::getCurrentMode());
    } else if ((chapterSelector && chapterSelector->gameObject().activeSelf()) ||
               (challengeSelector && challengeSelector->gameObject().activeSelf())) {
        ShowModeChooser();
    }
}

void MenuScript::OnSelectButtonClick() {
    for (const auto* s : {&levelSelector, &chapterSelector, &challengeSelector, &modeSelector}) {
        SpiraleMenu* m = s->get();
        if (m == nullptr || !m->gameObject().activeSelf()) continue;
        // For a locked challenge the press ends here, so only the unlock button can act on it.
        if (m == challengeSelector.get() &&
            SpiraleMenu::IsActionLocked(m->getSelectedEntry().action))
            return;
        m->TriggerSelectedEntry();
        return;
    }
}

// Runs every frame. The unlock and select buttons take turns: one shows exactly when the other
// does not, depending on whether the selected challenge is locked. States are compared before
// being set, so setActive is called and the unlock text rebuilt only when something changes.
void MenuScript::updateCTAButtons() {
    // (A chooser with no entries has nothing to unlock.)
    const bool locked = challengeSelector && challengeSelector->gameObject().activeSelf() &&
                        !challengeSelector->entries.empty() &&
                        SpiraleMenu::IsActionLocked(challengeSelector->getSelectedEntry().action);
    if (UIButton* b = unlockButton.button.get(); b && b->gameObject().activeSelf() != locked) {
        b->gameObject().setActive(locked);
        if (locked && unlockButton.btnText)
            unlockButton.btnText->text = formatText(
                StreamData::T("ui.unlock"), {std::to_string(GameData::unlockChallengeCost)});
    }
    // The locks wait on the halo of a locked challenge, and stay while their keys fly in.
    if (GameObject* l = locksAnim.get(); l && l->activeSelf() != (locked || animating))
        l->setActive(locked || animating);
    if (UIButton* b = selectButton.get(); b && b->gameObject().activeSelf() == locked)
        b->gameObject().setActive(!locked);
}

void MenuScript::OnUnlockButtonClick() {
    if (!challengeSelector || !challengeSelector->gameObject().activeSelf() || animating) return;
    // Set before the key count is asked for, as the answer may come later, and a second press in
    // between must not pay twice. The flag also stops showKeyCount from writing over the countdown
    // and keeps the locks visible.
    animating = true;
    const int cost = GameData::unlockChallengeCost;
    // A copy, so that the entry stays valid if the chooser's list is replaced.
    const MenuEntry entry = challengeSelector->getSelectedEntry();
    if (!entry.action) {
        engine().loadScene("LevelSelector");
        return;
    }
    if (entry.action->rfind(UNLOCK_PREFIX, 0) != 0) {
        animating = false;
        return;
    }
    const std::string chapter = entry.action->substr(std::string(UNLOCK_PREFIX).size());
    Ref<MenuScript> self(this);
    if (!wallet.remaining) {
        animating = false;
        return;
    }
    wallet.remaining()
        .then([self, chapter, cost](int remaining) {
            MenuScript* m = self.get();
            if (m == nullptr) return;
            // Too few keys: with 3 left and a cost of 4 the key display shakes and nothing is
            // spent. Clearing animating lets the player press again.
            if (remaining < cost) {
                m->ShakeKeys();
                m->animating = false;
                return;
            }
            // The keys are spent only after they have landed, and the level chooser opens only
            // after the spending has succeeded.
            m->AnimateKeys([self, chapter, cost] {
                MenuScript* s = self.get();
                if (s == nullptr || !s->wallet.consume) return;
                // Fetched while the menu is known to exist, since the failure handler below works
                // without the menu. There animating stays set, so this menu accepts no further
                // unlock press, and reloading the scene builds the display again from the record.
                Engine* engine = &s->engine();
                s->wallet.consume(chapter, cost)
                    .then([self, chapter] {
                        if (MenuScript* t = self.get()) {
                            t->ShowLevelChooser(GameMode::challenges, chapter, -1);
                            t->animating = false;
                        }
                    })
                    .catchError([engine](const Error& e) {
                        log::error("The keys could not be spent: {}", errorMessage(e));
                        engine->loadScene(engine->scene().name());
                    });
            });
        })
        .catchError([self](const Error& e) {
            logError(e);
            if (MenuScript* m = self.get()) m->animating = false;
        });
}

void MenuScript::showKeyCount() {
    // While keys fly in, AnimateKey writes the falling count itself, and a fresh total would
    // disturb it.
    if (!wallet.remaining || animating) return;
    Ref<MenuScript> self(this);
    wallet.remaining()
        .then([self](int keys) {
            MenuScript* m = self.get();
            if (m == nullptr) return;
            m->setKeysText("×" + std::to_string(keys));
            if (UIText* t = m->keysCounter.get()) t->text = "×" + std::to_string(keys);
        })
        .catchError(logError);
}

void MenuScript::setKeysText(const std::string& text) {
    if (GameObject* d = keysRemainingDisplay.get())
        if (auto* t = d->getComponentInChildren<UIText>(true)) t->text = text;
}

// Sends one key after another to the locks and then calls onCompleted. Key k starts after 150·k ms
// and sets the count to r - 1 - k. With four keys and r = 10, the count shows 9, 8, 7 and 6 at 0,
// 150, 300 and 450 ms.
void MenuScript::AnimateKeys(std::function<void()> onCompleted) {
    Ref<MenuScript> self(this);
    wallet.remaining().then([self, onCompleted = std::move(onCompleted)](int r) {
        MenuScript* m = self.get();
        if (m == nullptr) return;
        GameObject* keys = m->keysAnim.get();
        GameObject* locks = m->locksAnim.get();
        const size_t count = keys ? keys->childCount() : 0;
        for (size_t k = 0; k < count; ++k) {
            GameObject& key = keys->child(k);
            // Keys and locks are paired by child index, so a key without a lock does not fly.
            if (locks == nullptr || k >= locks->childCount()) break;
            m->AnimateKey(key, key.transform().position(), locks->child(k),
                          150.0f * static_cast<float>(k), r - 1 - static_cast<int>(k));
        }
        // Waits for the last flight, which takes 600 ms, plus one spare interval: four keys give
        // 1200 ms, while the last one lands at 1050. Then the keys are hidden and the locks shown
        // again, ready for the next unlock.
        Animations::setTimeout(
            *m,
            [self, onCompleted] {
                MenuScript* s = self.get();
                if (s == nullptr) return;
                if (GameObject* keys = s->keysAnim.get())
                    for (GameObject* c : keys->children()) c->setActive(false);
                if (GameObject* locks = s->locksAnim.get())
                    for (GameObject* c : locks->children()) c->setActive(true);
                if (onCompleted) onCompleted();
            },
            static_cast<float>(count) * 150.0f + 600.0f);
    });
}

void MenuScript::AnimateKey(GameObject& key, Vec3 from, GameObject& lock, float delayMs,
                            int remaining) {
    // The key appears at its rest place at once. Only the flight and the change of the count wait
    // for the delay.
    key.setActive(true);
    Ref<MenuScript> self(this);
    Ref<GameObject> keyRef(&key), lockRef(&lock);
    Animations::setTimeout(
        *this,
        [self, keyRef, lockRef, from, remaining] {
            MenuScript* m = self.get();
            if (m == nullptr) return;
            m->setKeysText("×" + std::to_string(remaining));
            Animations::AnimateOverTime01(*m, 0.6f, [keyRef, lockRef, from](float i) {
                GameObject* k = keyRef.get();
                GameObject* l = lockRef.get();
                if (k == nullptr || l == nullptr) return;
                // The lock's position is read at every step, so the key still lands on it if the
                // lock moves during the flight.
                k->transform().setPosition(
                    lerpUnclamped(from, l->transform().position(), animation::Easing::quintOut(i)));
                // At the end both disappear, and the key goes back to where it started.
                // AnimateKeys takes each key's current position as the start, so without this the
                // next unlock would begin at the locks.
                if (i >= 1) {
                    l->setActive(false);
                    k->setActive(false);
                    k->transform().setPosition(from);
                }
            });
        },
        delayMs);
}

void MenuScript::ShakeKeys() {
    GameObject* d = keysRemainingDisplay.get();
    auto* rt = d ? d->getComponent<RectTransform>() : nullptr;
    if (rt == nullptr) return;
    Ref<RectTransform> rect(rt);
    // A press during a shake shakes again around the same rest, never around a shaken place.
    if (!shakeRest_) shakeRest_ = rt->anchoredPosition;
    const Vec2 p = *shakeRest_;
    Ref<MenuScript> self(this);
    // Each shake takes a number, and an older one stops writing as soon as a newer one has begun.
    // Only the newest moves the display and clears shakeRest_, so two never pull at the same
    // position.
    const int shake = ++shakes_;
    Animations::AnimateOverTime01(*this, 0.5f, [self, rect, p, shake](float i) {
        MenuScript* m = self.get();
        RectTransform* r = rect.get();
        if (m == nullptr || r == nullptr || shake != m->shakes_) return;
        // 0.8 world units of the design, as canvas units of the key display.
        r->anchoredPosition = {p.x + (animation::Tweens::ShakeEndMiddle(i) - 0.5f) * 0.8f * 40,
                               p.y};
        if (i >= 1) {
            // Set exactly, so no rounding remains of the curve. Clearing the rest lets the next
            // shake take a new one if the display has been moved since.
            r->anchoredPosition = p;
            m->shakeRest_.reset();
        }
    });
}

// --- every frame -----------------------------------------------------------------------------

bool MenuScript::covered() const {
    // activeInHierarchy and not activeSelf: a screen under a hidden parent does not cover the
    // menu.
    for (const auto& s : screensOver)
        if (s && s->activeInHierarchy()) return true;
    return false;
}

void MenuScript::focusKeysButton(bool on) {
    keysFocused_ = on;
    if (UIButton* b = keysButton.get()) b->focused = on;
    // The ring is switched only when its state differs, whereas the button's focused flag is
    // written each time.
    if (GameObject* r = keysButtonRing.get(); r && r->activeSelf() != on) r->setActive(on);
}

// Makes every button that is not part of a covering screen unresponsive, and undoes it when called
// with false. blocked_ remembers exactly the buttons changed here, so one that was already off for
// another reason is not switched on afterwards.
void MenuScript::blockButtonsUnder(bool block) {
    if (!block) {
        for (auto& b : blocked_)
            if (b) b->interactable = true;
        blocked_.clear();
        return;
    }
    for (UIButton* b : engine().scene().findComponents<UIButton>()) {
        // This also makes the call repeatable. update() calls it on each covered frame, and
        // buttons blocked earlier are skipped instead of being listed twice.
        if (!b->interactable) continue;
        bool onTop = false;
        // Walks from the button up through its parents. If any of them is one of the screens, the
        // button belongs to that screen and has to keep working.
        for (const GameObject* o = &b->gameObject(); o != nullptr && !onTop; o = o->parent())
            for (const auto& s : screensOver) onTop |= s.get() == o;
        if (onTop) continue;
        b->interactable = false;
        blocked_.emplace_back(b);
    }
}

void MenuScript::handleKeys() {
    const Input& in = engine().input();
    SpiraleMenu* chooser = activeChooser();
    // The keys button has the focus on the mode chooser only, while it shows.
    const bool onModes = chooser && chooser == modeSelector.get();
    const bool keysShown = keysButton && keysButton->gameObject().activeInHierarchy();
    if (keysFocused_ && (!onModes || !keysShown)) focusKeysButton(false);
    if (onModes && keysShown && in.getButtonDown(KEYS_INPUT)) {
        focusKeysButton(!keysFocused_);
        // The frame that switches the focus handles nothing else, so the same press cannot also
        // turn or trigger the chooser.
        return;
    }
    // While the keys button has the focus, the chooser gets no input. Submit clicks the button,
    // and Escape, Cancel or an arrow only gives the focus up. The return keeps that Escape from
    // reaching onEscapeAtModes.
    if (keysFocused_) {
        const float h = in.getAxis("Horizontal1"), v = in.getAxis("Vertical1");
        if (in.getButtonDown("Submit1")) {
            keysButton->click();
        } else if (in.getKeyDown(Key::Escape) || in.getButtonDown("Cancel1") ||
                   std::fabs(h) > 0.5f || std::fabs(v) > 0.5f) {
            focusKeysButton(false);
            // The arrow that ended the focus is noted as already held. Otherwise the next frame
            // would see a new direction and turn the chooser at once. If it is still held, it
            // starts turning after REPEAT_DELAY.
            heldDirection_ = h > 0.5f || v < -0.5f ? 1 : (h < -0.5f || v > 0.5f ? -1 : 0);
            nextRepeat_ = engine().clock().now() + REPEAT_DELAY;
        }
        return;
    }
    if (in.getKeyDown(Key::Escape) || in.getButtonDown("Cancel1")) {
        if (onModes) {
            if (onEscapeAtModes) onEscapeAtModes();
            return;
        }
        OnBackButtonClick();
    }
    if (chooser == nullptr) return;
    const double now = engine().clock().now();
    const float h = in.getAxis("Horizontal1"), v = in.getAxis("Vertical1");
    // Right and down turn on to the next entry, left and up back.
    const int direction = h > 0.5f || v < -0.5f ? 1 : (h < -0.5f || v > 0.5f ? -1 : 0);
    // A change of direction acts at once and restarts the long delay, and letting go counts as a
    // change to 0, which turns nothing. This way quick taps each turn one entry.
    if (direction != heldDirection_) {
        heldDirection_ = direction;
        if (direction != 0) chooser->turnBy(direction);
        nextRepeat_ = now + REPEAT_DELAY;
    } else if (direction != 0 && now >= nextRepeat_) {
        chooser->turnBy(direction);
        nextRepeat_ = now + REPEAT_EVERY;
    }
    // A mouse wheel turns it too, a notch an entry.
    if (const float scroll = in.mouseScroll(); scroll != 0) chooser->turnBy(scroll > 0 ? -1 : 1);
    if (in.getButtonDown("Submit1")) {
        if (chooser == challengeSelector.get() &&
            SpiraleMenu::IsActionLocked(chooser->getSelectedEntry().action))
            OnUnlockButtonClick();
        else
            OnSelectButtonClick();
    }
}

void MenuScript::update() {
    // A screen over the menu owns the input; the Escape that closes it is not the menu's.
    const bool over = covered();
    // coveredBefore_ adds one more frame after the screen has gone. In that frame the buttons are
    // released but no keys are read, and the menu's keys work again from the next frame.
    if (over || coveredBefore_) {
        // An arrow still held when the keys are read again then counts as newly pressed and turns
        // the chooser at once.
        heldDirection_ = 0;
        // Buttons shown later under the screen are caught too.
        blockButtonsUnder(over);
    } else {
        handleKeys();
    }
    coveredBefore_ = over;
    updateCTAButtons();
    if (GameObject* d = keysRemainingDisplay.get()) {
        // The key count belongs to the challenge chooser and stays until that chooser's hide
        // animation has ended and made it inactive.
        const bool wanted = challengeSelector && challengeSelector->gameObject().activeSelf();
        if (d->activeSelf() != wanted) d->setActive(wanted);
    }
    if (emptyText) {
        SpiraleMenu* chooser = activeChooser();
        // With no chooser active the text is off. It shows only for a chooser whose list is empty,
        // such as when the content could not be loaded.
        const bool empty = chooser && chooser->entries.empty();
        if (emptyText->gameObject().activeSelf() != empty) emptyText->gameObject().setActive(empty);
    }
}

}  // namespace zelvane::menus
