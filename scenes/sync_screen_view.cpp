// The synchronisation screen's layout: a full panel with the title, the main message, the
// e-mail field, the start and change-account buttons, the progress line and the leave button.
#include "scenes/sync_screen_view.h"

#include "content/stream_data.h"
#include "online/sync_screen.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using namespace platform;
using content::StreamData;

namespace {

// A labelled button: a panel rectangle with a UIButton and a centred text.
UIButton& button(Engine& engine, GameObject& parent, const char* name, Vec2 anchor, Vec2 position,
                 Vec2 size, const std::string& label) {
    UIImage& back = kit::rect(engine, parent, name, anchor, position, size, kit::PANEL_SELECTED);
    back.raycastTarget = true;
    auto& b = back.gameObject().addComponent<UIButton>();
    UIText& t = kit::text(engine, back.gameObject(), "Label", {0.5f, 0.5f}, {0, 0},
                          {size.x - 16, size.y - 4}, 18, style::TEXT, true);
    t.text = label;
    kit::focusRing(engine, back.gameObject());
    return b;
}

}  // namespace

online::SyncScreen& buildSyncScreen(Engine& engine, GameObject& canvasRoot) {
    auto& screen = canvasRoot.addComponent<online::SyncScreen>();

    // The overlay's own line, just above the menu's select button, and the version button in
    // the bottom left corner (the speaker button holds the right one).
    screen.contentText = &kit::text(engine, canvasRoot, "ContentText", {0.5f, 0}, {0, 104},
                                    {300, 32}, 14, style::TEXT_DIM);
    GameObject& versionParent = kit::widget(canvasRoot, "Version", {0, 0}, {56, 24}, {90, 32});
    UIButton& version =
        button(engine, versionParent, "VersionButton", {0.5f, 0.5f}, {0, 0}, {90, 32}, "");
    version.gameObject().getComponent<UIImage>()->color = {0, 0, 0, 0};
    version.gameObject().getComponentInChildren<UIText>()->text = "v." + Device::appVersion();
    version.gameObject().getComponentInChildren<UIText>()->fontSize = 14;
    screen.versionButton = &version;

    GameObject& panelObject =
        kit::rect(engine, canvasRoot, "SynchronizeUI", {0.5f, 0.5f}, {0, 0}, {400, 640}, kit::PANEL)
            .gameObject();
    panelObject.getComponent<RectTransform>()->stretch(12);
    panelObject.getComponent<UIImage>()->raycastTarget = true;  // nothing behind takes a tap
    screen.synchronizeUI = &panelObject;

    // One column, centred: short enough for a landscape phone (about 480 canvas units high),
    // narrow enough for a small one (296 units inside the panel).
    GameObject& column = kit::widget(panelObject, "Column", {0.5f, 0.5f}, {0, 0}, {296, 460});
    kit::text(engine, column, "Title", {0.5f, 1}, {0, -28}, {280, 40}, 28, style::TEXT, true).text =
        StreamData::T("synchronize.title");
    kit::rect(engine, column, "Glow", {0.5f, 1}, {0, -52}, {120, 3}, kit::ACCENT);
    screen.syncFeedbackText =
        &kit::text(engine, column, "Feedback", {0.5f, 1}, {0, -118}, {292, 108}, 17, style::TEXT);

    // The e-mail field: a dark box with its text.
    UIImage& fieldBox =
        kit::rect(engine, column, "Email", {0.5f, 1}, {0, -196}, {280, 40}, kit::PANEL_LOCKED);
    fieldBox.raycastTarget = true;
    auto& field = fieldBox.gameObject().addComponent<online::TextField>();
    field.area = &fieldBox.gameObject().addComponent<UIButton>();
    UIText& fieldText = kit::text(engine, fieldBox.gameObject(), "Text", {0.5f, 0.5f}, {0, 0},
                                  {264, 36}, 17, style::TEXT);
    fieldText.align = TextAlign::Left;
    field.label = &fieldText;
    field.placeholder = StreamData::T("synchronize.email");
    screen.syncEmail = &field;

    screen.syncButton = &button(engine, column, "SyncButton", {0.5f, 1}, {0, -250}, {240, 44},
                                StreamData::T("synchronize.button"));
    GameObject& changeParent =
        kit::widget(column, "ChangeAccount", {0.5f, 1}, {0, -300}, {240, 40});
    screen.syncChangeAccountButton =
        &button(engine, changeParent, "ChangeAccountButton", {0.5f, 0.5f}, {0, 0}, {240, 40},
                StreamData::T("synchronize.changeAccount"));
    screen.syncSubtextText =
        &kit::text(engine, column, "Subtext", {0.5f, 1}, {0, -364}, {292, 72}, 14, style::TEXT_DIM);
    screen.synctoMenuButton = &button(engine, column, "ToMenuButton", {0.5f, 1}, {0, -434},
                                      {200, 40}, StreamData::T("ui.back"));
    panelObject.setActive(false);
    return screen;
}

online::SyncScreen& attachMenuOverlay(Engine& engine, GameObject& canvasRoot,
                                      std::function<void()> tryActivateWeeklies) {
    online::SyncScreen& screen = buildSyncScreen(engine, canvasRoot);
    screen.tryActivateWeeklies = std::move(tryActivateWeeklies);
    screen.contactOnStart = true;
    return screen;
}

}  // namespace zelvane::scenes
