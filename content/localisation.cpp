// Translations: the file form, the language choice, the device locale, and the content
// store's dictionary (reload and lookups).
#include "content/localisation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "content/stream_data.h"
#include "platform/json_form.h"
#include "platform/log.h"
#include "platform/preferences.h"

namespace zelvane::content {

using platform::Promise;
namespace jf = platform::json_form;

namespace {

// The preference that storedLanguage reads and storeLanguage writes; its value is a name from
// languageName.
constexpr const char* LANG_KEY = "lang";

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "fr_CA.UTF-8@euro" -> "fr-CA"; "de" -> "de-DE"; "" or "C" -> "".
std::string normaliseCulture(std::string_view locale) {
    // Cuts the encoding and the modifier. With neither present, find_first_of gives npos and
    // substr keeps the whole text.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return {};
    std::string out(locale);
    std::replace(out.begin(), out.end(), '_', '-');
    const auto dash = out.find('-');
    std::string language = lower(out.substr(0, dash));
    // The language must be two or three ASCII letters. Anything else gives the empty text, which
    // makes culture() go on to its next source.
    if (language.size() < 2 || language.size() > 3 ||
        !std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return {};
    std::string region;
    if (dash != std::string::npos) {
        // Everything after the first dash counts as the region and is put in upper case, so
        // "fr-ca" becomes "fr-CA".
        region = out.substr(dash + 1);
        for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (language == "en") {
        // Doubling the language, as the branch below does, would give "en-EN", and EN is no
        // region.
        region = "US";
    } else {
        region = language;
        for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The region is empty when the text ends in its separator: "fr_" gives plain "fr".
    return region.empty() ? language : language + "-" + region;
}

}  // namespace

std::string_view languageName(Language language) {
    switch (language) {
        case Language::en:
            return "en";
        case Language::fr:
            return "fr";
        default:
            return "None";
    }
}

// "None" is a name like the others here, so a caller can tell a stored "None" from a text that
// names no language.
std::optional<Language> parseLanguage(std::string_view name) {
    for (Language l : {Language::None, Language::en, Language::fr})
        if (equalsIgnoreCase(name, languageName(l))) return l;
    return std::nullopt;
}

// An absent preference and an unknown name both give Language::None, which ReloadTranslations
// takes as leave to follow the device's language.
Language storedLanguage() {
    return parseLanguage(platform::Preferences::getString(LANG_KEY, "None"))
        .value_or(Language::None);
}

void storeLanguage(Language language) {
    platform::Preferences::setString(LANG_KEY, languageName(language));
    platform::Preferences::flush();
}

// The slower reader, which builds the whole document. parseTranslations turns to it when
// TranslationReader gives up, so its answer decides for unusual files: either entries, or an
// exception whose text starts with the file name.
std::vector<LocalizationItem> parseTranslationsTree(std::string_view json,
                                                    std::string_view fileName) {
    try {
        const jf::Json j = jf::Json::parse(json.begin(), json.end());
        jf::expectObject(j, "");
        std::vector<LocalizationItem> out;
        const jf::Json* data = jf::findMember(j, "data", "");
        if (data == nullptr || data->is_null()) return out;
        jf::expectArray(*data, "data");
        out.reserve(data->size());
        for (size_t i = 0; i < data->size(); ++i) {
            // The path, with the entry's position in it, is handed to each check below so that a
            // problem can be traced to its entry.
            const std::string path = jf::index("data", i);
            const jf::Json& item = jf::expectObject((*data)[i], path);
            const jf::Json* key = jf::findMember(item, "key", path);
            const jf::Json* value = jf::findMember(item, "value", path);
            // An entry without "key" or "value" is kept with an empty text in that place;
            // TranslationReader does the same by clearing both texts when an entry opens.
            out.emplace_back(
                key != nullptr ? jf::readString(*key, jf::join(path, "key")) : std::string(),
                value != nullptr ? jf::readString(*value, jf::join(path, "value")) : std::string());
        }
        return out;
    } catch (const std::exception& e) {
        throw std::runtime_error(fmt::format("{}: {}", fileName, jf::problemText(e)));
    }
}

namespace {

// Reads a well-formed translation file in one pass, without building its document: the
// start of every level reads a file of several hundred entries. Gives up (false) on anything
// unexpected, and the tree reader then names the fault. Same results: members other than
// "data", "key" and "value" are skipped, the last of a repeated member wins, and a null
// "data" is no entries.
class TranslationReader final : public nlohmann::json_sax<jf::Json> {
public:
    // Entries in file order. They may be incomplete after a failed parse, so they are to be taken
    // only when sax_parse has returned true.
    std::vector<LocalizationItem> items;

    bool null() override { return scalar(Value::Null); }
    bool boolean(bool) override { return scalar(Value::Other); }
    bool number_integer(number_integer_t) override { return scalar(Value::Other); }
    bool number_unsigned(number_unsigned_t) override { return scalar(Value::Other); }
    bool number_float(number_float_t, const string_t&) override { return scalar(Value::Other); }
    bool binary(binary_t&) override { return scalar(Value::Other); }
    // Takes the text when it is the "key" or "value" of an entry. A string anywhere else is judged
    // by scalar like other plain values.
    bool string(string_t& text) override {
        if (skipping_ > 0 || where_ != Where::Entry || member_ == Member::Other)
            return scalar(Value::Other);
        (member_ == Member::Key ? key_ : value_) = std::move(text);
        return true;
    }
    // An object is skipped, or it opens the file (Start to Top) or an entry (Data to Entry). The
    // skip test comes first, so objects nested in an ignored member never change where_.
    bool start_object(std::size_t) override {
        if (skipping_ > 0 || (where_ == Where::Top && !data_) || where_ == Where::Entry) {
            // A "key" or "value" that is itself an object is no text, so the reader gives up and
            // leaves the file to the tree reader.
            if (where_ == Where::Entry && member_ != Member::Other) return false;
            ++skipping_;
            return true;
        }
        if (where_ == Where::Start) {
            where_ = Where::Top;
        } else if (where_ == Where::Data) {
            where_ = Where::Entry;
            key_.clear();
            value_.clear();
        } else {
            return false;  // "data" is an object
        }
        return true;
    }
    bool key(string_t& name) override {
        // Names inside a skipped value are ignored; otherwise a nested "data" or "key" would be
        // taken for one of the reader's own members.
        if (skipping_ > 0) return true;
        if (where_ == Where::Top) data_ = name == "data";
        if (where_ == Where::Entry)
            member_ = name == "key" ? Member::Key : name == "value" ? Member::Value : Member::Other;
        return true;
    }
    bool end_object() override {
        // While skipping, this brace closes a skipped object, not an entry or the file, so just
        // the depth changes.
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        if (where_ == Where::Entry) {
            // The entry is stored at its closing brace, when both texts are final whatever their
            // order; a repeated "key" has by then overwritten the earlier one.
            items.emplace_back(std::move(key_), std::move(value_));
            where_ = Where::Data;
            return true;
        }
        where_ = Where::End;
        return true;
    }
    bool start_array(std::size_t) override {
        if (skipping_ > 0 || (where_ == Where::Top && !data_) ||
            (where_ == Where::Entry && member_ == Member::Other)) {
            ++skipping_;
            return true;
        }
        if (where_ != Where::Top) return false;  // the file, an entry or a text is an array
        where_ = Where::Data;
        // A second "data" array replaces the first, which keeps the rule that the last of a
        // repeated member wins.
        items.clear();
        return true;
    }
    bool end_array() override {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        where_ = Where::Top;
        data_ = false;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // Returning false makes sax_parse end with false instead of throwing, and
        // parseTranslations then reads the text again with the tree reader.
        return false;
    }

private:
    enum class Where { Start, Top, Data, Entry, End };
    enum class Member { Key, Value, Other };
    enum class Value { Null, Other };

    // Judges a plain value by its place: true passes over it, false ends the fast reading. A
    // number under an unknown member is passed over, while a null "key" ends it.
    bool scalar(Value kind) {
        if (skipping_ > 0) return true;
        switch (where_) {
            case Where::Top:
                if (!data_) return true;
                if (kind != Value::Null) return false;  // "data" is neither an array nor null
                // A null "data" after an earlier array empties the list, again because the last
                // member wins.
                items.clear();
                data_ = false;
                return true;
            case Where::Entry:
                return member_ == Member::Other;
            default:
                return false;  // the file or an entry is not an object
        }
    }

    Where where_ = Where::Start;
    Member member_ = Member::Other;
    bool data_ = false;  // the member being read at the top is "data"
    // For "x": [{}] at the top it goes 1, 2, 1, 0, and normal reading resumes at 0. Each start
    // call that skips must be matched by an end call that counts down.
    int skipping_ = 0;   // depth inside a value that is skipped
    std::string key_, value_;
};

}  // namespace

// Tries the one-pass reader first. If that fails, its partial items are dropped and the text is
// read from the start by parseTranslationsTree, which may throw.
std::vector<LocalizationItem> parseTranslations(std::string_view json, std::string_view fileName) {
    TranslationReader reader;
    if (jf::Json::sax_parse(json.begin(), json.end(), &reader)) return std::move(reader.items);
    return parseTranslationsTree(json, fileName);
}

// Keeps the order and any repeated keys of the items. An empty list still writes "data" as an
// empty array, which parseTranslations reads back as no entries.
std::string writeTranslations(const std::vector<LocalizationItem>& items, bool indented) {
    jf::Json data = jf::Json::array();
    for (const auto& item : items) {
        jf::Json entry = jf::Json::object();
        entry["key"] = item.key;
        entry["value"] = item.value;
        data.push_back(std::move(entry));
    }
    jf::Json j = jf::Json::object();
    j["data"] = std::move(data);
    return jf::write(j, indented);
}

// --- device locale ------------------------------------------------------------------------------

void DeviceLocale::setOverride(std::string culture) { override_ = std::move(culture); }

// The override wins if it can be normalised, then the first usable environment variable in the
// order listed. An unusable value does not end the search: LC_ALL=C with LANG=fr_CA.UTF-8 gives
// "fr-CA".
std::string DeviceLocale::culture() {
    if (!override_.empty()) {
        const std::string c = normaliseCulture(override_);
        if (!c.empty()) return c;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const std::string c = normaliseCulture(value);
        if (!c.empty()) return c;
    }
    return "en-US";
}

std::string DeviceLocale::language() { return languageOf(culture()); }

// "fr-CA" gives "fr"; a culture without a dash is returned whole, in lower case.
std::string DeviceLocale::languageOf(std::string_view culture) {
    return lower(culture.substr(0, culture.find('-')));
}

// --- the dictionary
// -------------------------------------------------------------------------------

Promise<std::optional<std::vector<LocalizationItem>>> StreamData::loadTranslations(
    const std::string& languagePath) {
    using Result = std::optional<std::vector<LocalizationItem>>;
    // This promise is resolved on failure too, with nullopt after logging, so that
    // ReloadTranslations can wait for both files and then word the error by which one failed.
    Promise<Result> result;
    LoadText(languagePath, MAX_TRANSLATION_FILE_BYTES)
        .then([result, languagePath](const std::string& text) mutable {
            try {
                result.resolve(parseTranslations(text, languagePath));
            } catch (const std::exception& e) {
                platform::log::error("{}", e.what());
                result.resolve(std::nullopt);
            }
        })
        .catchError([result](const platform::Error& e) mutable {
            platform::log::error("{}", platform::errorMessage(e));
            result.resolve(std::nullopt);
        });
    return result;
}

// Picks the base and the chosen file from the index, sets the culture, loads the files and
// rebuilds the dictionary. The dictionary is changed once the loads have ended, so lookups made
// meanwhile still see the old texts.
Promise<void> StreamData::ReloadTranslations() {
    // Without a loaded index its translation list is read, but not kept: keeping it would
    // make GetIndex skip the level preload.
    Promise<StreamDataIndex> indexRead =
        index_ ? Promise<StreamDataIndex>::resolved(*index_) : loadIndex();
    return indexRead
        .then([](const StreamDataIndex& index) -> Promise<void> {
            if (index.langs.empty())
                return Promise<void>::rejected("The content index lists no translation file");
            // The first path in the index is the base language, so the order of index.langs
            // matters.
            const std::string base = index.langs.front();
            std::optional<std::string> chosen = base;
            std::string culture = "en-US";
            const Language stored = storedLanguage();
            // A stored choice outranks the device: with "en" stored, a French device still gets
            // the base file. The device's language counts when nothing is stored.
            if (stored == Language::fr ||
                (stored == Language::None && DeviceLocale::language() == "fr")) {
                // Emptied so that an index without a French file is noticed later; left at base,
                // it would pass for a successful choice.
                chosen.reset();
                for (const auto& p : index.langs)
                    if (p.find(FRENCH_FILE) != std::string::npos) {
                        chosen = p;
                        break;
                    }
                culture = "fr-FR";
            }
            // When the device speaks the language of the texts, its own region is kept: French
            // texts on a fr-CA device give "fr-CA", but on a de-DE device "fr-FR". This is set
            // before the files load, so it stands even if they fail.
            culture_ = DeviceLocale::language() != DeviceLocale::languageOf(culture)
                           ? culture
                           : DeviceLocale::culture();
            // English is both the base and the chosen file: it is read once.
            const bool chosenIsBase = chosen && *chosen == base;
            std::vector<Promise<std::optional<std::vector<LocalizationItem>>>> loads{
                loadTranslations(base)};
            if (chosen && !chosenIsBase) loads.push_back(loadTranslations(*chosen));
            return platform::all(std::move(loads))
                .then([base, chosen](
                          const std::vector<std::optional<std::vector<LocalizationItem>>>& lists) {
                    // Cleared before the checks, so after a failed base file the dictionary is
                    // empty and T(key) returns the keys themselves.
                    translationDict.clear();
                    if (!lists[0])
                        throw std::runtime_error("The translations could not be loaded from " +
                                                 base);
                    for (const auto& item : *lists[0]) translationDict[item.key] = item.value;
                    // Checked after the base texts are in, so the reload fails here but lookups
                    // still find the base language.
                    if (!chosen)
                        throw std::runtime_error(
                            "The content index lists no French translation file");
                    // The last list is the chosen file's; with one load it is the base list
                    // itself.
                    const auto& second = lists.back();
                    if (!second)
                        throw std::runtime_error("The translations could not be loaded from " +
                                                 *chosen);
                    // Laid over the base texts, so a key that the chosen file lacks keeps its base
                    // text.
                    if (lists.size() > 1)
                        for (const auto& item : *second) translationDict[item.key] = item.value;
                    // Holds the chosen file's entries alone, without the base texts that fill gaps
                    // in translationDict.
                    translations_ = *second;
                });
        })
        .catchError([](const platform::Error& e) {
            platform::log::error("{}", platform::errorMessage(e));
            // Thrown on after logging, so that the failure also reaches whoever waits for the
            // reload.
            std::rethrow_exception(e);
        });
}

// A key without a translation is returned as it is, so a gap shows up on screen as the key.
std::string StreamData::T(std::string_view key) {
    auto it = translationDict.find(std::string(key));
    return it != translationDict.end() ? it->second : std::string(key);
}

std::string StreamData::T(std::string_view key, std::string_view alt) {
    auto it = translationDict.find(std::string(key));
    return it != translationDict.end() ? it->second : std::string(alt);
}

// Takes the keys made of levelId and exactly two more characters: for "a.level1", "a.level1-2"
// matches, while "a.level1-12" and "a.level10-2" do not. Pointers are sorted to avoid copying the
// texts, and they hold because the dictionary is not changed here.
std::vector<std::string> StreamData::GetLevelTexts(std::string_view levelId) {
    std::vector<const std::pair<const std::string, std::string>*> found;
    for (const auto& entry : translationDict)
        if (entry.first.size() == levelId.size() + 2 &&
            entry.first.compare(0, levelId.size(), levelId) == 0)
            found.push_back(&entry);
    // Keys are ASCII, where the ordinary culture ordering and byte order agree.
    std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->first < b->first; });
    std::vector<std::string> out;
    out.reserve(found.size());
    for (auto* e : found) out.push_back(e->second);
    return out;
}

// The title comes first and the text second. A title without a text is still returned, but a text
// without a title is not: both places then stay empty. Either gap is logged.
std::array<std::optional<std::string>, 2> StreamData::GetChapterTexts(
    GameMode mode, std::string_view chapterNumber) {
    std::array<std::optional<std::string>, 2> out;
    const std::string stem = fmt::format("levels.{}.chapter{}", modeName(mode), chapterNumber);
    const auto title = translationDict.find(stem + "-title");
    if (title != translationDict.end()) out[0] = title->second;
    const auto text = translationDict.find(stem + "-text");
    if (title == translationDict.end() || text == translationDict.end()) {
        platform::log::warning("Missing translations for chapter {}", chapterNumber);
        return out;
    }
    out[1] = text->second;
    return out;
}

// culture_ is empty until a reload has chosen a language; until then the device's culture stands
// in.
std::string StreamData::culture() { return culture_.empty() ? DeviceLocale::culture() : culture_; }

}  // namespace zelvane::content
