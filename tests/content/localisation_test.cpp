// Translations: the language choice, the base-language fallback, lookups by key families,
// the failures of a reload, the device locale and the translated label.
#include "content/localisation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "content/stream_data.h"
#include "content/translated_text.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/text_mesh.h"
#include "tests/content/content_fixture.h"

namespace zelvane::testing {
namespace {

using content::GameMode;
using content::Language;
using content::LocalizationItem;
using content::StreamData;

// English holds more keys than French, so a test can tell a translated text from one filled in by
// the base language.
class LocalisationTest : public ContentTest {
protected:
    // The base SetUp goes first because it makes the folders and points the file layer at them.
    // The index comes last: it writes an empty translation file only where none exists, so the two
    // written here are kept.
    void SetUp() override {
        ContentTest::SetUp();
        asset("Lang/en.json", content::writeTranslations({{"ui.play", "Play"},
                                                          {"only.base", "Base text"},
                                                          {"twice", "first"},
                                                          {"twice", "last"}},
                                                         true));
        asset("Lang/fr.json", content::writeTranslations({{"ui.play", "Jouer"}}, true));
        packagedIndex({"Levels/story/a.json"});
    }
    // Only sets the two inputs of the choice; texts already loaded change at the next reload.
    void choose(Language stored, const char* device) {
        content::storeLanguage(stored);
        content::DeviceLocale::setOverride(device);
    }
};

// A stored language beats the device, and None leaves the choice to the device. The culture keeps
// the device's region when the device decides, so en-GB reads the English texts but stays en-GB.
TEST_F(LocalisationTest, TheStoredChoiceOrElseTheDeviceDecidesWithTheBaseAsFallback) {
    struct Case {
        Language stored;
        const char* device;
        const char* play;
        const char* culture;
    } cases[] = {
        {Language::None, "fr", "Jouer", "fr-FR"},    {Language::en, "fr", "Play", "en-US"},
        {Language::fr, "en", "Jouer", "fr-FR"},      {Language::None, "en-GB", "Play", "en-GB"},
        {Language::None, "fr-CA", "Jouer", "fr-CA"},
    };
    for (const auto& c : cases) {
        choose(c.stored, c.device);
        // The caches are not cleared between rows, so each reload has to replace the language
        // before it: row two must turn "Jouer" back into "Play".
        await(StreamData::ReloadTranslations());
        EXPECT_EQ(StreamData::T("ui.play"), c.play) << c.device;
        EXPECT_EQ(StreamData::T("only.base"), "Base text") << c.device;  // the base fills the gaps
        EXPECT_EQ(StreamData::culture(), c.culture) << c.device;
    }
    // The English file lists this key two times, and the later entry replaces the earlier.
    EXPECT_EQ(StreamData::T("twice"), "last");
}

TEST_F(LocalisationTest, AMissingKeyGivesTheFallbackOrTheKey) {
    // Loading the index loads the translations too, so the lookups need no separate reload.
    await(StreamData::GetIndex());
    EXPECT_EQ(StreamData::T("no.such.key"), "no.such.key");
    EXPECT_EQ(StreamData::T("no.such.key", "fallback"), "fallback");
    EXPECT_EQ(StreamData::T("ui.play", "fallback"), "Play");
}

// A text belongs to a level when its key is the id plus exactly two characters, which need not be
// digits: a0x counts, while a1 is one short and a001 one too long. Key order, not file order,
// decides: a00 comes before a02 although it is written after it.
TEST_F(LocalisationTest, LevelTextsAreTheKeysTwoLongerThanTheIdInKeyOrder) {
    asset("Lang/en.json", content::writeTranslations({{"levels.story.a02", "second"},
                                                      {"levels.story.a00", "first"},
                                                      {"levels.story.a1", "too short"},
                                                      {"levels.story.a001", "too long"},
                                                      {"levels.story.a0x", "third"},
                                                      {"levels.story.b00", "another level"}},
                                                     true));
    await(StreamData::GetIndex());
    EXPECT_EQ(StreamData::GetLevelTexts("levels.story.a"),
              (std::vector<std::string>{"first", "second", "third"}));
    // A level without texts gives an empty list, not an error.
    EXPECT_TRUE(StreamData::GetLevelTexts("levels.story.none").empty());
}

// The result is a pair, title then text. The two halves are not treated alike: a title without a
// text is still returned, but a text without a title is dropped and both places stay empty.
TEST_F(LocalisationTest, ChapterTextsWarnWhenOneIsMissing) {
    asset("Lang/en.json",
          content::writeTranslations({{"levels.story.chapter01-title", "The Loop"},
                                      {"levels.story.chapter01-text", "Doc: hello"},
                                      {"levels.story.chapter02-title", "Only a title"},
                                      {"levels.multi.chapter03-text", "Only a text"}},
                                     true));
    await(StreamData::GetIndex());
    // The capture starts after the load, so the count below sees only warnings from the chapter
    // lookups.
    platform::LogCapture log;
    auto both = StreamData::GetChapterTexts(GameMode::story, "01");
    EXPECT_EQ(both[0].value_or(""), "The Loop");
    EXPECT_EQ(both[1].value_or(""), "Doc: hello");
    // Checked before the incomplete chapters are asked for, since those add warnings to the same
    // log.
    EXPECT_EQ(log.count(platform::LogLevel::Warning), 0);
    auto titleOnly = StreamData::GetChapterTexts(GameMode::story, "02");
    EXPECT_EQ(titleOnly[0].value_or(""), "Only a title");
    EXPECT_FALSE(titleOnly[1]);
    // The mode is part of the key, so this looks under levels.multi and not levels.story.
    auto textOnly = StreamData::GetChapterTexts(GameMode::multi, "03");
    EXPECT_FALSE(textOnly[0]);
    EXPECT_FALSE(textOnly[1]);
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "Missing translations for chapter 02"));
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "Missing translations for chapter 03"));
}

// The base language goes in first and the chosen one over it, so a fault in the second file leaves
// the base texts usable. The reload still rejects, which is how a caller learns that the chosen
// language is not there.
TEST_F(LocalisationTest, AFailedReloadKeepsWhatWasPutInBeforeTheFailingFile) {
    choose(Language::fr, "en");
    asset("Lang/fr.json", "{ broken");
    platform::LogCapture log;
    EXPECT_NE(rejection(StreamData::ReloadTranslations()), "");
    EXPECT_EQ(StreamData::T("ui.play"), "Play");  // the base file's entries
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "Lang/fr.json"));
    // French chosen and no French file listed: the same failure.
    asset("Lang/fr.json", content::writeTranslations({{"ui.play", "Jouer"}}, true));
    // Without this the index already in memory would be used, and the shorter one written next
    // would go unread.
    StreamData::ClearAllCaches();
    // The French file stays on disk and is sound again; it is the index that no longer lists it,
    // and that alone makes the load fail.
    packagedIndex({"Levels/story/a.json"}, {"Lang/en.json"});
    EXPECT_NE(rejection(StreamData::ReloadTranslations()), "");
    EXPECT_EQ(StreamData::T("ui.play"), "Play");
    // And the whole index load with it.
    EXPECT_NE(rejection(StreamData::GetIndex()), "");
}

// Sets environment variables for the life of the object.
class ScopedEnv {
public:
    // Every call notes the value it replaces, even for a name set before, and a null value removes
    // the variable. The name is kept as a pointer, so it must outlive the object; string literals
    // do.
    void set(const char* name, const char* value) {
        // The old value is copied before the change, because setenv or unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv(name))
            saved_.emplace_back(name, std::string(old));
        else
            saved_.emplace_back(name, std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // Undone newest first, so that a name set more than once ends at its first value. With
        // LC_ALL set to fr_CA.UTF-8 and then to C, the saved values are the original and
        // fr_CA.UTF-8; going forwards would leave fr_CA.UTF-8 behind.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            if (it->second)
                setenv(it->first, it->second->c_str(), 1);
            else
                unsetenv(it->first);
    }

private:
    // No value means that the variable did not exist, which is not the same as an empty one.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(Language, NamesReadIgnoringCaseAndTheLocaleComesFromTheEnvironment) {
    EXPECT_EQ(content::parseLanguage("FR"), Language::fr);
    EXPECT_EQ(content::parseLanguage("none"), Language::None);
    EXPECT_FALSE(content::parseLanguage("de"));
    // An override would hide the environment, so it is cleared before the variables are tried.
    content::DeviceLocale::setOverride("");
    ScopedEnv env;
    env.set("LC_ALL", "fr_CA.UTF-8");
    EXPECT_EQ(content::DeviceLocale::culture(), "fr-CA");
    EXPECT_EQ(content::DeviceLocale::language(), "fr");
    // The locale C names no language, so the search goes on to the other variables.
    env.set("LC_ALL", "C");
    // Removed so that a value from the machine running the test cannot answer before LANG.
    env.set("LC_MESSAGES", nullptr);
    // The device's culture is not limited to the translated languages: de is reported here
    // although parseLanguage refuses it.
    env.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(content::DeviceLocale::culture(), "de-DE");
    env.set("LANG", nullptr);
    // With C in LC_ALL and the other two variables gone, the default is American English.
    EXPECT_EQ(content::DeviceLocale::culture(), "en-US");
    content::DeviceLocale::setOverride("fr");  // --lang
    // A language without a region is given one: fr becomes fr-FR.
    EXPECT_EQ(content::DeviceLocale::culture(), "fr-FR");
    // The override is shared by the whole process, so it is cleared for the tests that follow.
    content::DeviceLocale::setOverride("");
}

// The one-pass reader of the start and the document reader agree on every file: the same
// entries, or the same fault named the same way.
TEST(TranslationFile, BothReadersGiveTheSameEntriesOrTheSameFault) {
    using Items = std::vector<LocalizationItem>;
    struct Case {
        const char* json;
        std::optional<Items> items;  // nothing: a fault
    } cases[] = {
        {R"({"data": [{"key": "a", "value": "A"}, {"key": "b", "value": "\u00e9t\u00e9"}]})",
         Items{{"a", "A"}, {"b", "\xc3\xa9t\xc3\xa9"}}},
        // Other members, at any depth, are skipped.
        {R"({"v": {"data": [1]}, "data": [{"note": [{"key": 5}], "value": "V", "key": "k",
             "x": {"value": null}}], "w": [[{}]]})",
         Items{{"k", "V"}}},
        // Missing members are empty texts; the last of a repeated member wins.
        {R"({"data": [{}, {"key": "k"}, {"value": "v", "value": "w"}]})",
         Items{{"", ""}, {"k", ""}, {"", "w"}}},
        {R"({"data": [{"key": "a"}], "data": [{"key": "b"}]})", Items{{"b", ""}}},
        {R"({"data": [{"key": "a"}], "data": null})", Items{}},
        {R"({"data": null, "data": [{"key": "b"}]})", Items{{"b", ""}}},
        {R"({"data": 3, "data": [{"key": "b"}]})", Items{{"b", ""}}},
        {R"({"data": [{"key": 5, "key": "c"}]})", Items{{"c", ""}}},
        {R"({"data": null})", Items{}},
        {R"({})", Items{}},
        {R"({"data": {}})", std::nullopt},
        {R"({"data": "x"})", std::nullopt},
        {R"({"data": [{"key": "a"}, 7]})", std::nullopt},
        {R"({"data": [[]]})", std::nullopt},
        {R"({"data": [{"key": ["a"]}]})", std::nullopt},
        {R"({"data": [{"value": {"t": "a"}}]})", std::nullopt},
        {R"({"data": [{"key": null}]})", std::nullopt},
        {R"([{"key": "a"}])", std::nullopt},
        {R"("data")", std::nullopt},
        {R"({"data": [{"key": "a"}]} {})", std::nullopt},
        {R"({"data": [{"key": "a"})", std::nullopt},
        {"", std::nullopt},
    };
    // Null is treated differently by place: as the data member it is an empty list, as a key it is
    // a fault. A repeated member is judged by its last value, so a data of 3 followed by an array
    // reads as the array, and a key of 5 followed by "c" reads as "c".
    for (const Case& c : cases) {
        // A reader that throws leaves its list unset, so two failures compare equal here and their
        // messages are compared separately.
        std::optional<Items> fast, tree;
        std::string fastFault, treeFault;
        try {
            fast = content::parseTranslations(c.json, "Lang/t.json");
        } catch (const std::runtime_error& e) {
            fastFault = e.what();
        }
        try {
            tree = content::parseTranslationsTree(c.json, "Lang/t.json");
        } catch (const std::runtime_error& e) {
            treeFault = e.what();
        }
        EXPECT_EQ(fast, c.items) << c.json;
        EXPECT_EQ(fast, tree) << c.json;
        // When both readers succeed, both messages are empty and this holds as well.
        EXPECT_EQ(fastFault, treeFault) << c.json;
        if (!c.items) {
            // The fault must start with the name given to the reader, which tells the user which
            // translation file is broken.
            EXPECT_EQ(fastFault.rfind("Lang/t.json: ", 0), 0u) << fastFault;
        }
    }
}

// A locale's encoding and modifier ("@euro") say nothing of its language.
TEST(Language, ALocaleWithAModifierStillReadsAsItsLanguage) {
    content::DeviceLocale::setOverride("");
    ScopedEnv env;
    struct Case {
        const char* locale;
        const char* culture;
        const char* language;
    } cases[] = {
        {"fr_FR@euro", "fr-FR", "fr"}, {"fr_FR.UTF-8@euro", "fr-FR", "fr"},
        {"fr@euro", "fr-FR", "fr"},    {"fr_BE.ISO-8859-15@euro", "fr-BE", "fr"},
        {"de_DE@euro", "de-DE", "de"}, {"en_IE@euro", "en-IE", "en"},
        {"@euro", "en-US", "en"},  // nothing but a modifier: no locale at all
    };
    // The encoding and the modifier are cut off before the region is read: fr_BE.ISO-8859-15@euro
    // comes down to fr_BE, hence fr-BE and fr. A bare fr@euro has no region left and gets fr-FR.
    for (const Case& c : cases) {
        // Each row saves the one before it; the destructor walks back through them all to the
        // original value.
        env.set("LC_ALL", c.locale);
        EXPECT_EQ(content::DeviceLocale::culture(), c.culture) << c.locale;
        EXPECT_EQ(content::DeviceLocale::language(), c.language) << c.locale;
    }
}

// The same component serves both kinds of label, the one of the interface and the one in the
// world, so each is tried once, one with a known key and one with a missing key.
TEST_F(LocalisationTest, ATranslatedLabelTakesItsTextWhenItStarts) {
    // The translations must be in memory before the scene runs, because the label looks its text
    // up as it starts.
    await(StreamData::GetIndex());
    platform::Engine engine;
    engine.registerScene("S", [](platform::Engine& e, platform::Scene&) {
        auto& ui = e.createObject("Ui");
        ui.addComponent<platform::UIText>();
        // The id is set after the component is added, so the lookup cannot happen inside
        // addComponent; it has to wait for the start.
        ui.addComponent<content::TranslatedText>().id = "ui.play";
        auto& world = e.createObject("World");
        world.addComponent<platform::TextMesh>();
        world.addComponent<content::TranslatedText>().id = "missing.key";
    });
    engine.loadSceneNow("S");
    // One frame is run so that the components have started before their texts are read.
    engine.runFrame(1 / 60.f);
    EXPECT_EQ(engine.scene().findRoot("Ui")->getComponent<platform::UIText>()->text, "Play");
    EXPECT_EQ(engine.scene().findRoot("World")->getComponent<platform::TextMesh>()->text,
              "missing.key");
}

}  // namespace
}  // namespace zelvane::testing
