// Translations: the translation file form, the language choice and the device's language.
// The dictionary itself and its lookups are part of the content store (stream_data.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::content {

// One translation: a lookup key and its text (which may hold "{0}" placeholders).
struct LocalizationItem {
    std::string key;
    std::string value;
    LocalizationItem(std::string key, std::string value)
        : key(std::move(key)), value(std::move(value)) {}
    friend bool operator==(const LocalizationItem&, const LocalizationItem&) = default;
};

// The player's language choice; None lets the device's language decide.
enum class Language : std::int32_t { None = 0, en = 1, fr = 2 };

// "None", "en", "fr".
std::string_view languageName(Language language);
// The language of a name, ignoring case; nothing for a text that names none.
std::optional<Language> parseLanguage(std::string_view name);

// The stored choice (preference "lang"); absent or unreadable text reads as None.
Language storedLanguage();
// Stores the choice under "lang" and flushes the store.
void storeLanguage(Language language);

// A translation file: {"data": [{"key": ..., "value": ...}, ...]}. Missing members read as
// empty texts. Throws std::runtime_error naming the file and the problem.
std::vector<LocalizationItem> parseTranslations(std::string_view json, std::string_view fileName);
// The same reading through the file's whole document: slower, but it names the member at
// fault. parseTranslations falls back on it; the tests check that the two agree.
std::vector<LocalizationItem> parseTranslationsTree(std::string_view json,
                                                    std::string_view fileName);
std::string writeTranslations(const std::vector<LocalizationItem>& items, bool indented);

// The device's language and culture: the --lang override when given, else the locale of the
// environment (LC_ALL, LC_MESSAGES, LANG; also what the browser reports).
class DeviceLocale {
public:
    // "fr" or "fr-CA" style; empty removes the override.
    static void setOverride(std::string culture);
    // The device culture as language-REGION ("fr-FR", "en-GB"); "en-US" when unknown.
    static std::string culture();
    // The two-letter lower-case language of the device ("fr"); "en" when unknown.
    static std::string language();
    // The two-letter language of a culture name ("fr-CA" gives "fr").
    static std::string languageOf(std::string_view culture);

private:
    static inline std::string override_;
};

}  // namespace zelvane::content
