// The language switch of the menu.
#include "progress/lang_switcher.h"

#include "content/stream_data.h"
#include "platform/engine.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"

namespace zelvane::progress {

namespace {
// The language the game shows: the stored choice, or the device's when none is stored (a
// French device with no choice shows French, and its switch offers English).
Language shown() {
    const Language stored = GameData::Lang();
    if (stored != Language::None) return stored;
    return content::DeviceLocale::language() == "fr" ? Language::fr : Language::en;
}
}  // namespace

void LangSwitcher::start() {
    if (txt) txt->text = shown() == Language::fr ? "en" : "fr";
    if (btn) {
        platform::Ref<LangSwitcher> self(this);
        btn->onClick.push_back([self] {
            if (self) self->Switch();
        });
    }
}

void LangSwitcher::Switch() {
    GameData::setLang(shown() == Language::fr ? Language::en : Language::fr);
    platform::Engine* e = &engine();
    // The menu is rebuilt even when a translation file failed (the failure is logged).
    content::StreamData::ReloadTranslations()
        .then([e] { e->loadScene("LevelSelector"); })
        .catchError([e](const platform::Error&) { e->loadScene("LevelSelector"); });
}

}  // namespace zelvane::progress
