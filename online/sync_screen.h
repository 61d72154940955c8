// SyncScreen: the account and synchronisation part of the menu overlay. It owns the
// synchronisation screen (the e-mail field, the start, change-account and leave buttons, the
// message and progress lines), the status line and the version button that opens the screen,
// the authorisation of this device with its polling of the service, and the contact with the
// service when the menu opens (UpdateFromServer, called by the menu). Self-contained: the menu
// scene builds the widgets (scenes/sync_screen_view.h) and sets the references.
//
// Main thread. At most one poll runs in the whole program (checkingToken); it ends with its
// component (a scene change), after 100 rounds of 5 s, on success, or when a new one starts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_bus.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "progress/record/persistent_data.h"

namespace zelvane::platform {
class UIButton;
class UIText;
}  // namespace zelvane::platform

namespace zelvane::online {

// A one-line text field: a click (or tap) on it gives it the keyboard; typed text is added,
// Backspace removes the last character, Enter or a click elsewhere gives the keyboard back.
// Needs a UIButton (the clickable area) and a UIText child (`label`).
class TextField final : public platform::Component {
public:
    platform::Ref<platform::UIText> label;
    platform::Ref<platform::UIButton> area;
    std::string text;
    std::string placeholder;
    size_t maxBytes = 254;
    bool focused = false;

protected:
    void start() override;
    void update() override;
};

class SyncScreen final : public platform::Component {
public:
    // Scene settings.
    platform::Ref<platform::GameObject> synchronizeUI;          // the screen
    platform::Ref<platform::UIButton> syncButton;               // start
    platform::Ref<platform::UIButton> syncChangeAccountButton;  // shown through its parent
    platform::Ref<platform::UIButton> synctoMenuButton;         // leave
    platform::Ref<platform::UIText> syncFeedbackText;           // main message
    platform::Ref<platform::UIText> syncSubtextText;            // progress and date line
    platform::Ref<TextField> syncEmail;                         // the e-mail field
    platform::Ref<platform::UIText> contentText;                // status line of the overlay
    platform::Ref<platform::UIButton> versionButton;            // opens the screen
    // Collects this week's key reward (the keys service); none: skipped.
    std::function<void()> tryActivateWeeklies;
    // The menu's overlay: UpdateFromServer runs as the last step of start.
    bool contactOnStart = false;

    // Seconds between two checks of a poll, and their number.
    static constexpr float CHECK_INTERVAL = 5;
    static constexpr int CHECK_ROUNDS = 100;

    // The service refused the token: the next start authorises this device again.
    bool reauthRequired = false;

    // Opens and fills the screen; the leave button gets `leave` as its only action.
    static void ShowSyncUi(platform::GameObject& screen, platform::UIButton* changeAccount,
                           platform::UIText* feedback, platform::UIText* subtext, TextField* email,
                           platform::UIButton* leave, std::function<void()> leaveAction);
    // The start button: authorises the device (no account, or reauthRequired) or synchronises.
    void HandleSync();
    // Forgets the account and asks for an e-mail.
    void HandleChangeAccount();
    // The screen in re-authorisation form for the stored e-mail.
    void StartReauth();
    void ReauthorizeDevice() { StartReauth(); }
    // Stops any poll and starts one for `email` (CheckEmailAccepted).
    void sendAuthorizationAndPoll(const std::string& email);
    void CheckEmailAccepted(const std::string& email);
    // "synchronize.date" with the last write of the record, or "synchronize.never".
    static void UpdateLastSyncTimeSubtext(platform::UIText& subtext);
    // The version button: the screen, or its re-authorisation form.
    void OnVersionButtonClick();
    // The contact when the menu opens: add-on version and download, weekly keys, then (with an
    // account) the synchronisation. Without an answer: "API unreachable, playing offline".
    void UpdateFromServer();
    // Logs a non-empty change list ("Changes : " and one line per change).
    static void HandleNotifications(const std::vector<progress::ChangeNotif>& notifs);
    // The status line's text now.
    static std::string statusLine();

    // True while a poll runs (in any component).
    static bool polling();

protected:
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    struct Poll;
    static std::shared_ptr<Poll>& checkingToken();
    void goToMenu();
    platform::Subscription changes_;
};

// The general date-and-time text of a culture: short date and long time ("12/25/2026 11:45:03
// PM" in en-US, "25/12/2026 23:45:03" in fr-FR and en-GB, "2026-12-25 23:45:03" elsewhere).
std::string generalDateTime(const progress::DateTime& date, const std::string& culture);

}  // namespace zelvane::online
