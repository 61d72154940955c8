// SyncScreen: the account screen, the device authorisation and its poll, the status line and
// the contact with the web service when the menu opens.
#include "online/sync_screen.h"

#include <fmt/format.h>

#include "content/stream_data.h"
#include "online/api/addon_download.h"
#include "online/api/korvath_api.h"
#include "online/api/online_settings.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"

namespace zelvane::online {

using api::KorvathAPI;
using content::StreamData;
using platform::UIButton;
using platform::UIText;
using progress::GameData;
using progress::HolderPtr;

namespace {

// Drives the account screen from its buttons and from the contact made at start. Starting a
// synchronisation either sends the record straight away or first has the device authorised by
// e-mail, after which a timed routine asks the service whether the authorisation was accepted and
// then saves the record. The state of that wait lives in one shared object for the whole program,
// which the callbacks hold too, so a late reply finds its flags even when the component is gone.
// Replies come back asynchronously, so they check a Ref to the component before touching its
// widgets.
std::string fill(std::string format, const std::string& value) {
    if (const auto at = format.find("{0}"); at != std::string::npos) format.replace(at, 3, value);
    return format;
}

// The typed text without the spaces a phone's keyboard adds around a word.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Gives an empty string when there was no synchronisation yet, so the status line then has nothing
// in place of its "{0}"; UpdateLastSyncTimeSubtext shows a translated "never" instead.
std::string lastSyncText() {
    const auto last = GameData::getLastSyncTime();
    return last ? generalDateTime(*last, StreamData::culture()) : "";
}

// Rethrowing is how the type held by the error is recovered. The error must hold an exception,
// since rethrowing an empty one is undefined.
bool isInvalidToken(const platform::Error& e) {
    try {
        std::rethrow_exception(e);
    } catch (const api::InvalidTokenException&) {
        return true;
    } catch (...) {
        return false;
    }
}

void show(platform::Component* c, bool on) {
    if (c != nullptr) c->gameObject().setActive(on);
}

// Switches the parent object, so whatever sits beside the widget under it appears and disappears
// too; a widget without a parent is switched itself.
void showParent(platform::Component* c, bool on) {
    if (c == nullptr) return;
    if (platform::GameObject* parent = c->gameObject().parent())
        parent->setActive(on);
    else
        c->gameObject().setActive(on);
}

}  // namespace

// --- the text field ------------------------------------------------------------------------------

void TextField::start() {
    if (area) area->onClick.push_back([this] { focused = true; });
}

void TextField::update() {
    platform::Input& in = engine().input();
    if (focused) {
        // The cast matters where char is signed: bytes of 0x80 and above, as in accented letters,
        // would be negative there and be dropped as control characters.
        for (const char c : in.textTyped())
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f && text.size() < maxBytes)
                text += c;
        // For "aé" the bytes are 61 C3 A9: cut starts at 2, A9 is a continuation byte, so it moves
        // to 1, where C3 stops it, and "a" remains.
        if (in.getKeyDown(platform::Key::Backspace) && !text.empty()) {
            // The whole last character, however many bytes it takes.
            size_t cut = text.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text.erase(cut);
        }
        if (in.getKeyDown(platform::Key::Return) || in.getKeyDown(platform::Key::KeypadEnter))
            focused = false;
    }
    // The cursor bar is added to the label and not to the text, so readers of the text, such as
    // HandleSync, don't get it.
    if (label) {
        if (text.empty() && !focused)
            label->text = placeholder;
        else
            label->text = text + (focused ? "|" : "");
    }
}

// --- the screen
// ------------------------------------------------------------------------------------

struct SyncScreen::Poll {
    platform::Ref<SyncScreen> owner;
    std::string email;
    // Set by the first accepted check. It ends further checks and keeps a second positive reply
    // from saving the record again.
    bool isValidInitialToken = false;
    // Set once Persist has succeeded or failed; the routine ends at its next run.
    bool isSyncOver = false;
    // Set when the poll is replaced or its screen destroyed. Replies still under way hold the poll
    // and read this flag.
    bool stopped = false;
    int triesLeft = CHECK_ROUNDS;
    float waited = 0;
    platform::RoutineId routine;
};

// Returned by reference so that callers can replace or reset the one poll that all instances
// share.
std::shared_ptr<SyncScreen::Poll>& SyncScreen::checkingToken() {
    static std::shared_ptr<Poll> poll;
    return poll;
}

bool SyncScreen::polling() {
    const auto& p = checkingToken();
    return p && !p->stopped && !p->isSyncOver && p->owner;
}

// The leave button gets no handler here, because ShowSyncUi sets it anew at each opening.
void SyncScreen::start() {
    changes_ = engine().events().listen<std::vector<progress::ChangeNotif>>(
        [](const std::vector<progress::ChangeNotif>& n) { HandleNotifications(n); });
    if (versionButton) versionButton->onClick.push_back([this] { OnVersionButtonClick(); });
    if (syncChangeAccountButton)
        syncChangeAccountButton->onClick.push_back([this] { HandleChangeAccount(); });
    if (syncButton) syncButton->onClick.push_back([this] { HandleSync(); });
    if (contentText) contentText->text = statusLine();
    if (contactOnStart) UpdateFromServer();
}

void SyncScreen::lateUpdate() {
    if (synchronizeUI && synchronizeUI->activeInHierarchy() &&
        engine().input().getKeyDown(platform::Key::Escape))
        goToMenu();
}

void SyncScreen::onDestroy() {
    changes_.reset();
    for (UIButton* b : {versionButton.get(), synctoMenuButton.get(), syncButton.get()})
        if (b != nullptr) b->onClick.clear();
    // A poll owned by another component is left running. The flag is set before the reset because
    // closures may still keep the object alive.
    auto& poll = checkingToken();
    if (poll && poll->owner.get() == this) {
        poll->stopped = true;
        poll.reset();
    }
}

void SyncScreen::goToMenu() { engine().loadScene("LevelSelector"); }

std::string SyncScreen::statusLine() {
    return fill(
        StreamData::T(GameData::hasKRVAccount() ? "synchronize.date" : "ui.contentTextPurchased"),
        lastSyncText());
}

// The widgets may be null and are then skipped. With an account the e-mail field is hidden and the
// change button shown; without one it is the other way round.
void SyncScreen::ShowSyncUi(platform::GameObject& screen, UIButton* changeAccount, UIText* feedback,
                            UIText* subtext, TextField* email, UIButton* leave,
                            std::function<void()> leaveAction) {
    screen.setActive(true);
    if (GameData::hasKRVAccount()) {
        if (feedback != nullptr)
            feedback->text =
                fill(StreamData::T("synchronize.textWithAccount"), GameData::GetKRVAccount());
        show(email, false);
        showParent(changeAccount, true);
    } else {
        if (feedback != nullptr) feedback->text = StreamData::T("synchronize.textNoAccount");
        show(email, true);
        showParent(changeAccount, false);
    }
    if (subtext != nullptr) UpdateLastSyncTimeSubtext(*subtext);
    if (leave != nullptr) {
        // Without the clear, a second opening would add a second action, and one click would run
        // both.
        leave->onClick.clear();
        leave->onClick.push_back(std::move(leaveAction));
    }
}

void SyncScreen::UpdateLastSyncTimeSubtext(UIText& subtext) {
    subtext.gameObject().setActive(true);
    const auto last = GameData::getLastSyncTime();
    subtext.text =
        fill(StreamData::T("synchronize.date"), last ? generalDateTime(*last, StreamData::culture())
                                                     : StreamData::T("synchronize.never"));
}

void SyncScreen::OnVersionButtonClick() {
    if (GameData::hasKRVAccount() && reauthRequired) {
        StartReauth();
        return;
    }
    if (!synchronizeUI) return;
    ShowSyncUi(*synchronizeUI, syncChangeAccountButton.get(), syncFeedbackText.get(),
               syncSubtextText.get(), syncEmail.get(), synctoMenuButton.get(),
               [this] { goToMenu(); });
}

// The flag makes the next HandleSync authorise the device even though an account and a token are
// stored.
void SyncScreen::StartReauth() {
    reauthRequired = true;
    if (synchronizeUI) {
        // The leave action captures the screen's Ref rather than this, and only hides the screen
        // instead of loading the menu scene.
        platform::Ref<platform::GameObject> screen = synchronizeUI;
        ShowSyncUi(*synchronizeUI, syncChangeAccountButton.get(), syncFeedbackText.get(),
                   syncSubtextText.get(), syncEmail.get(), synctoMenuButton.get(), [screen] {
                       if (screen) screen->setActive(false);
                   });
    }
    // Must follow ShowSyncUi, which has just written its own account message into the same text.
    if (syncFeedbackText)
        syncFeedbackText->text = fill(StreamData::T("ui.reauthText"), GameData::GetKRVAccount());
}

void SyncScreen::HandleChangeAccount() {
    // Comes before ShowSyncUi, which asks hasKRVAccount to choose between the e-mail field and the
    // account message.
    GameData::resetAccount();
    // Nothing is left to authorise again: the next start asks for an e-mail.
    reauthRequired = false;
    if (!synchronizeUI) return;
    ShowSyncUi(*synchronizeUI, syncChangeAccountButton.get(), syncFeedbackText.get(),
               syncSubtextText.get(), syncEmail.get(), synctoMenuButton.get(),
               [this] { goToMenu(); });
}

void SyncScreen::HandleSync() {
    platform::Ref<SyncScreen> self(this);
    auto setSubtext = [self](const std::string& text) {
        if (self && self->syncSubtextText) self->syncSubtextText->text = text;
    };
    setSubtext(StreamData::T("ui.inProgress"));
    // An account whose token is gone (unreadable on this device) is authorised again too.
    const bool authorise = !GameData::hasKRVAccount() || !GameData::hasToken() || reauthRequired;
    if (authorise) {
        // A stored account wins over the typed text, so re-authorisation keeps its e-mail. Without
        // a field the address is empty.
        const std::string email = GameData::hasKRVAccount() ? GameData::GetKRVAccount()
                                  : syncEmail               ? trimmed(syncEmail->text)
                                                            : std::string();
        KorvathAPI::AuthorizeDevice(email)
            .then([self, email, setSubtext] {
                // Uses the captured address, since the field may have been edited while the
                // request was under way.
                setSubtext(fill(StreamData::T("synchronize.sentMail"), email));
                if (self) self->sendAuthorizationAndPoll(email);
            })
            .catchError(
                [setSubtext](const platform::Error& e) { setSubtext(platform::errorMessage(e)); });
        return;
    }
    GameData::Synchronize()
        .then([self](const HolderPtr&) {
            if (self && self->syncSubtextText) UpdateLastSyncTimeSubtext(*self->syncSubtextText);
        })
        .catchError([self, setSubtext](const platform::Error& e) {
            // A refused token is no error for the player to read: the screen turns to its
            // re-authorisation form.
            if (isInvalidToken(e)) {
                if (self) self->StartReauth();
                return;
            }
            platform::log::error("{}", platform::errorMessage(e));
            setSubtext(platform::errorMessage(e));
        });
}

void SyncScreen::sendAuthorizationAndPoll(const std::string& email) {
    auto& running = checkingToken();
    // The flag silences replies already on their way, while stopRoutine ends the timer; the latter
    // needs the old owner's engine, hence the check.
    if (running) {
        running->stopped = true;
        if (running->owner) running->owner->engine().stopRoutine(running->routine);
        running.reset();
    }
    CheckEmailAccepted(email);
}

void SyncScreen::CheckEmailAccepted(const std::string& email) {
    auto poll = std::make_shared<Poll>();
    poll->owner = platform::Ref<SyncScreen>(this);
    poll->email = email;
    checkingToken() = poll;

    auto feedback = [poll](const std::string& message) {
        if (poll->owner && poll->owner->syncFeedbackText)
            poll->owner->syncFeedbackText->text = fill(StreamData::T("ui.error"), message);
    };
    auto accepted = [poll, feedback] {
        // A reply slower than the interval lets two checks overlap, and both may succeed; the
        // second one returns here.
        if (poll->stopped || poll->isValidInitialToken) return;
        poll->isValidInitialToken = true;
        // The address is stored only now, after the service has accepted it.
        GameData::saveEmail(poll->email);
        GameData::Get(false)
            .then([poll, feedback](const HolderPtr& record) {
                GameData::Persist(record, true)
                    .then([poll](const HolderPtr&) {
                        poll->isSyncOver = true;
                        // The time is saved and flushed before the scene changes. This happens
                        // even if the poll was stopped meanwhile; only the return to the menu is
                        // skipped then.
                        GameData::saveLastSyncTime(progress::DateTime::now());
                        platform::Preferences::flush();
                        if (!poll->stopped && poll->owner) poll->owner->goToMenu();
                    })
                    .catchError([poll, feedback](const platform::Error& e) {
                        poll->isSyncOver = true;
                        feedback(platform::errorMessage(e));
                        if (poll->owner && poll->owner->syncSubtextText)
                            poll->owner->syncSubtextText->text.clear();
                    });
            })
            .catchError([](const platform::Error& e) {
                platform::log::error("{}", platform::errorMessage(e));
            });
    };
    auto check = [poll, accepted, feedback] {
        KorvathAPI::CheckInitialToken(poll->email)
            .then([accepted] { accepted(); })
            .catchError([poll, feedback](const platform::Error& e) {
                if (poll->stopped || isInvalidToken(e)) return;  // not accepted yet
                // Other errors are shown but don't end the poll, so the next round asks again.
                platform::log::error("{}", platform::errorMessage(e));
                feedback(platform::errorMessage(e));
            });
    };
    // Returning true keeps the routine going. The first check comes after 5 s, not at once, and
    // 100 rounds make 500 s at most. Unscaled time keeps the wait independent of the game's time
    // scale.
    poll->routine = engine().startRoutine(*this, [this, poll, check] {
        if (poll->stopped || poll->isSyncOver || poll->triesLeft <= 0) return false;
        poll->waited += engine().clock().unscaledDeltaTime();
        // The small margin accepts a sum of frame times that rounding left just under 5.
        if (poll->waited + 1e-4f < CHECK_INTERVAL) return true;
        // Subtracting keeps the remainder: after 5.2 s, 0.2 counts towards the next round.
        poll->waited -= CHECK_INTERVAL;
        --poll->triesLeft;
        if (!poll->isValidInitialToken) check();
        return poll->triesLeft > 0;
    });
}

void SyncScreen::UpdateFromServer() {
    // No service set: the game plays offline by choice, and nothing is worth a warning.
    if (api::Online::settings().apiUrl.empty()) return;
    platform::Ref<SyncScreen> self(this);
    KorvathAPI::GetZVLAddonsVersion([self](std::optional<std::string> version) {
        // No answer ends the contact here: neither the weekly keys nor the synchronisation is
        // tried.
        if (!version) {
            platform::log::warning("API unreachable, playing offline");
            return;
        }
        if (*version != GameData::CachedAddonsVersion()) {
            const std::string v = *version;
            // A failure is left unhandled (logged): the version stays, the next contact retries.
            KorvathAPI::GetAddonsIndex()
                .then([](const content::StreamDataIndex& index) {
                    return api::AddonDownload::DownloadAddons(index);
                })
                .then([v](const std::vector<progress::ChangeNotif>& changes) {
                    // The version is stored last, after the download has succeeded and the changes
                    // are published.
                    GameData::publishChanges(changes);
                    GameData::setCachedAddonsVersion(v);
                });
        }
        // Doesn't wait for the add-on download, which may still be running.
        if (self && self->tryActivateWeeklies) self->tryActivateWeeklies();
        if (GameData::hasKRVAccount()) {
            GameData::Synchronize().catchError([self](const platform::Error& e) {
                // Rethrown so that errors other than a refused token stay unhandled in the chain
                // instead of being swallowed.
                if (!isInvalidToken(e)) std::rethrow_exception(e);
                if (self) self->StartReauth();
            });
        }
    });
}

void SyncScreen::HandleNotifications(const std::vector<progress::ChangeNotif>& notifs) {
    if (notifs.empty()) return;
    std::string text = "Changes : ";
    for (size_t i = 0; i < notifs.size(); ++i) {
        if (i > 0) text += '\n';
        // A change without a new value ends in " = " with nothing after it.
        text += notifs[i].dataType + ":" + notifs[i].key + " = " + notifs[i].newValue.value_or("");
    }
    platform::log::info("{}", text);
}

// --- dates
// -------------------------------------------------------------------------------------------

std::string generalDateTime(const progress::DateTime& date, const std::string& culture) {
    // The local wall time of the moment, broken down (days from the civil calendar).
    const std::int64_t micros = date.unixMicros + std::int64_t{date.offsetMinutes} * 60'000'000;
    // Division truncates towards zero, so negative remainders need one less. One microsecond
    // before 1970 gives second -1, day -1 and 86399 s into that day, which is 23:59:59.
    std::int64_t seconds = micros / 1'000'000 - (micros % 1'000'000 < 0 ? 1 : 0);
    std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    const std::int64_t secOfDay = seconds - days * 86400;
    // Moves the day count to start at 1 March of year 0, so a leap day falls at the end of a
    // counted year. 25 December 2026 is day 20812, here 740280.
    days += 719468;
    // Splits off 400-year cycles of 146097 days: 740280 gives era 5 and day 9795 within it.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // The corrections take out leap days before dividing: (9795 - 6) / 365 gives year 26, and doy
    // becomes 299.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0: doy 299 gives mp 9 and day 299 - 275 + 1 = 25.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp 9 is December; 10 and 11 are January and February, which belong to the next calendar
    // year, hence the 1 added below.
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const int hour = static_cast<int>(secOfDay / 3600),
              minute = static_cast<int>(secOfDay / 60 % 60),
              second = static_cast<int>(secOfDay % 60);
    if (culture == "en-US") {
        // Hours 0 and 12 both show as 12, and 13 as 1.
        const int h12 = hour % 12 == 0 ? 12 : hour % 12;
        return fmt::format("{}/{}/{} {}:{:02d}:{:02d} {}", month, day, year, h12, minute, second,
                           hour < 12 ? "AM" : "PM");
    }
    // A prefix test; en-US has already returned, so "en" here means the other English cultures.
    if (culture.rfind("fr", 0) == 0 || culture.rfind("en", 0) == 0)
        return fmt::format("{:02d}/{:02d}/{} {:02d}:{:02d}:{:02d}", day, month, year, hour, minute,
                           second);
    return fmt::format("{}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", year, month, day, hour, minute,
                       second);
}

}  // namespace zelvane::online
