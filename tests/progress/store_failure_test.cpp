// Progress is never lost: a store that another process holds locked, a record whose text is
// damaged, a flush that fails. Each is made with a second SQLite connection to the real file,
// which also checks what reached the disk.
#include <gtest/gtest.h>

#include <functional>

#include "platform/credentials.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/render/canvas.h"
#include "progress/game_data.h"
#include "progress/store_problem_notice.h"
#include "tests/content/content_fixture.h"
#include "tests/progress/second_connection.h"

namespace zelvane::testing {
namespace {

using platform::Preferences;
using progress::GameData;
using progress::GameMode;
using progress::StoreProblem;

class StoreFailureTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        packagedIndex({"Levels/story/s0.json", "Levels/story/s1.json"});
        // A lock held past this counts as a failure; short, so that the tests stay quick.
        Preferences::setBusyTimeout(20);
        // A player's progress: five scores, best level 5, 79 turns.
        progress::PersistentData d;
        d.score = {{"a", 10}, {"b", 11}, {"c", 12}, {"d", 13}, {"levels.story.s0", 14}};
        d.bestStoryLevelIdx = 5;
        d.globalTurnCount = 79;
        auto h = std::make_shared<progress::PersistentDataHolder>();
        h->data = d;
        await(GameData::Persist(h, false));
        progress = d;
    }
    void TearDown() override {
        Preferences::setBusyTimeout(Preferences::DEFAULT_BUSY_TIMEOUT_MS);
        ContentTest::TearDown();
    }
    std::string file() const { return (data() / Preferences::FILE_NAME).string(); }
    // The record that reached the disk, read by another connection.
    progress::PersistentData onDisk() {
        SecondConnection other(file());
        const auto text = other.value(GameData::SERIALIZED_DATA);
        if (!text) return {};
        return progress::holderFromJson(*text).data.value_or(progress::PersistentData{});
    }
    progress::PersistentData progress;
};

TEST_F(StoreFailureTest, AReadThatFailsIsReportedAndNeverWritesOverTheRecord) {
    SecondConnection other(file());
    other.lockAll();
    platform::LogCapture log;
    EXPECT_EQ(rejection(GameData::Get(false)), "The progress could not be read");
    EXPECT_EQ(GameData::storeProblem(), StoreProblem::notRead);
    // A win while the store cannot be read is not stored, and says so.
    EXPECT_EQ(rejection(GameData::endLevel(GameMode::story, 6, "levels.story.s0", 3)),
              "The progress could not be read");
    EXPECT_FALSE(GameData::resultStored());
    EXPECT_EQ(rejection(GameData::incTurnCount(4)), "The progress could not be read");
    EXPECT_TRUE(log.contains(platform::LogLevel::Error, "nothing is written"));
    other.release();
    // Closing commits nothing over it either.
    Preferences::close();
    EXPECT_EQ(onDisk(), progress);

    Preferences::open(file());
    await(GameData::endLevel(GameMode::story, 6, "levels.story.s0", 3));
    EXPECT_TRUE(GameData::resultStored());
    EXPECT_EQ(GameData::storeProblem(), StoreProblem::none);
    const auto after = onDisk();
    EXPECT_EQ(after.score.size(), 5u);
    EXPECT_EQ(after.bestStoryLevelIdx, 6);
    EXPECT_EQ(after.globalTurnCount, 82);
}

TEST_F(StoreFailureTest, ThePlayerIsToldUntilAWriteSucceedsAgain) {
    platform::Engine engine;
    platform::UIText* text = nullptr;
    engine.registerScene("Game", [&](platform::Engine& e, platform::Scene&) {
        platform::GameObject& o = e.createObject("StoreProblem");
        text = &o.addComponent<platform::UIText>();
        o.addComponent<progress::StoreProblemNotice>().text = text;
    });
    engine.loadSceneNow("Game");
    engine.runFrame(1 / 60.f);
    EXPECT_EQ(text->text, "");
    SecondConnection other(file());
    other.lockAll();
    platform::LogCapture log;
    EXPECT_NE(rejection(GameData::Get(false)), "");
    engine.runFrame(1 / 60.f);
    EXPECT_EQ(text->text, "The progress could not be read");
    other.release();
    other.lockWrites();
    EXPECT_FALSE(GameData::setAutoSave(true));
    engine.runFrame(1 / 60.f);
    EXPECT_EQ(text->text, "The progress could not be saved on this device");
    other.release();
    await(GameData::endLevel(GameMode::story, 1, "levels.story.s0", 3));
    engine.runFrame(1 / 60.f);
    EXPECT_EQ(text->text, "");
}

TEST_F(StoreFailureTest, AWinIsStoredWholeOrNotAtAll) {
    SecondConnection other(file());
    other.lockWrites();  // the record reads; its write cannot commit
    platform::LogCapture log;
    int keysSeen = 0;
    EXPECT_EQ(rejection(GameData::endLevel(GameMode::story, 6, "levels.story.s1", 8,
                                           [&](progress::PersistentData& d) {
                                               d.stat["wins"] = 1;
                                               ++keysSeen;
                                           })),
              "The progress could not be saved on this device");
    EXPECT_EQ(keysSeen, 1);
    EXPECT_FALSE(GameData::resultStored());
    EXPECT_EQ(GameData::storeProblem(), StoreProblem::notSaved);
    EXPECT_EQ(onDisk(), progress);  // no part of the win: not the best level alone
    other.release();
    // The win was kept pending: the next flush writes all of it at once.
    EXPECT_TRUE(Preferences::flush());
    const auto after = onDisk();
    EXPECT_EQ(after.bestStoryLevelIdx, 6);
    EXPECT_EQ(after.globalTurnCount, 87);
    EXPECT_EQ(after.score.at("levels.story.s1"), 8);
    EXPECT_EQ(after.stat.at("wins"), 1);
}

TEST_F(StoreFailureTest, ADamagedRecordIsTakenFromItsCopyAndKept) {
    // One bad byte in a copy: a flipped ':' makes the text unreadable.
    auto damage = [](std::string text) {
        text[text.find(':')] = '#';
        return text;
    };
    struct Case {
        const char* name;
        bool record, backup;  // which copies are damaged
        int turns;            // what Get answers
        int keptCopies;       // damaged texts kept
    } cases[] = {
        {"the record", true, false, 79, 1},
        {"the copy", false, true, 79, 0},
        {"both", true, true, 3, 2},  // rebuilt from the older version's keys (3 turns)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 1; n <= 2; ++n)
            Preferences::deleteKey(GameData::SERIALIZED_DATA_DAMAGED + std::to_string(n));
        Preferences::setInt(GameData::LEGACY_TURN_COUNT, 3);
        ASSERT_TRUE(Preferences::flush());
        SecondConnection other(file());
        const std::string good = other.value(GameData::SERIALIZED_DATA).value_or("");
        const std::string record = c.record ? damage(good) : good;
        const std::string backup = c.backup ? damage(good) + " " : good;
        other.setText(GameData::SERIALIZED_DATA, record);
        other.setText(GameData::SERIALIZED_DATA_BACKUP, backup);

        platform::LogCapture log;
        const auto h = await(GameData::Get(false));
        EXPECT_EQ(h->data->globalTurnCount, c.turns);
        if (c.turns == 79) {
            EXPECT_EQ(h->data->score.size(), 5u);
        }
        // Whatever replaced an unreadable text kept it first.
        std::vector<std::string> kept;
        for (int n = 1; n <= 2; ++n)
            if (auto t = other.value(GameData::SERIALIZED_DATA_DAMAGED + std::to_string(n)))
                kept.push_back(*t);
        EXPECT_EQ(static_cast<int>(kept.size()), c.keptCopies);
        if (c.record) {
            EXPECT_EQ(kept.front(), record);
        }
        if (c.record && c.backup) {
            EXPECT_EQ(kept.back(), backup);
        }
        // The record reads again from the disk.
        EXPECT_NO_THROW(progress::holderFromJson(other.value(GameData::SERIALIZED_DATA).value()));
        EXPECT_EQ(log.contains(platform::LogLevel::Error, "serializedData: "), c.record);

        // Back to the player's progress for the next case.
        auto h2 = std::make_shared<progress::PersistentDataHolder>();
        h2->data = progress;
        await(GameData::Persist(h2, false));
    }
}

// Every key that a writer flushes: written through the game's own call, then found by
// another connection, which sees only what was committed. With the writes locked out, each
// call tells its caller.
TEST_F(StoreFailureTest, EveryFlushedKeyReachesTheDiskAndAFailedFlushReachesTheCaller) {
    platform::Engine engine;
    engine.setScreenSize(450, 800);  // portrait: the vertical pair
    auto is = [](std::string v) { return [v](const std::string& s) { return s == v; }; };
    auto has = [](std::string v) {
        return [v](const std::string& s) { return s.find(v) != std::string::npos; };
    };
    struct Case {
        const char* name;
        std::function<bool()> write;
        std::string key;
        std::function<bool(const std::string&)> holds;  // the value on the disk is right
        bool record = false;                            // a copy of the progress record
    } cases[] = {
        {"the win's record",
         [] {
             return rejection(GameData::endLevel(GameMode::story, 2, "levels.story.s1", 9)).empty();
         },
         GameData::SERIALIZED_DATA, has(R"("levels.story.s1":9)"), true},
        {"the record's copy",
         [] {
             return rejection(GameData::endLevel(GameMode::story, 2, "levels.story.s1", 7)).empty();
         },
         GameData::SERIALIZED_DATA_BACKUP, has(R"("levels.story.s1":7)"), true},
        {"a lost attempt's turns", [] { return rejection(GameData::incTurnCount(100000)).empty(); },
         GameData::SERIALIZED_DATA,
         [](const std::string& s) {
             return progress::holderFromJson(s).data->globalTurnCount >= 100000;
         },
         true},
        {"a counter",
         [] {
             await(GameData::increaseStat("wins", 4));
             return GameData::storeProblem() == StoreProblem::none;
         },
         GameData::SERIALIZED_DATA, has(R"("stat":{"wins":)"), true},
        {"auto-save", [] { return GameData::setAutoSave(true); }, GameData::AUTOSAVE, is("1")},
        {"the language", [] { return GameData::setLang(content::Language::fr); }, "lang", is("fr")},
        {"the current mode", [] { return GameData::saveCurrentMode(GameMode::challenges); },
         GameData::CURRENT_MODE, is("challenges")},
        {"the pad's position, portrait",
         [&] {
             return GameData::setInputStaticAnchoredPosition(engine, {-40, 220});
         },
         GameData::INPUT_VERTICAL_Y, is("220.0")},
        {"the pad's position, landscape",
         [] {
             return GameData::setInputStaticHorizontalAnchoredPosition({300, 140});
         },
         GameData::INPUT_HORIZONTAL_X, is("300.0")},
        {"the edited level", [] { return GameData::setLastEditedLevel("mine.json"); },
         GameData::LAST_EDITED_LEVEL, is("mine.json")},
        {"the add-on version", [] { return GameData::setCachedAddonsVersion("v7"); },
         GameData::CACHED_ADDONS_VERSION, is("v7")},
        {"the account", [] { return GameData::saveEmail("player@example.org"); }, GameData::EMAIL,
         is("player@example.org")},
        {"the token", [] { return GameData::saveToken("t0k3n"); },
         platform::Credentials::storageKey(GameData::TOKEN), has("v1:")},
    };
    SecondConnection other(file());
    auto found = [&](const Case& c) {
        const auto v = other.value(c.key);
        return v && c.holds(*v);
    };
    platform::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.record) {
            EXPECT_FALSE(found(c));
        }
        // With the writes locked out, the call tells its caller; the value stays pending and
        // the next flush commits it.
        other.lockWrites();
        EXPECT_FALSE(c.write()) << "a failed flush must reach the caller";
        EXPECT_EQ(GameData::storeProblem(), StoreProblem::notSaved);
        other.release();
        if (!c.record) {
            EXPECT_FALSE(found(c));
        }
        EXPECT_TRUE(Preferences::flush());
        EXPECT_TRUE(found(c)) << other.value(c.key).value_or("(absent)");
        // With the store free, the call itself stores it.
        if (!c.record) {
            Preferences::deleteKey(c.key);
            if (c.key == "lang") Preferences::setString("lang", "None");
            ASSERT_TRUE(Preferences::flush());
            EXPECT_FALSE(found(c));
        }
        EXPECT_TRUE(c.write());
        EXPECT_TRUE(found(c)) << other.value(c.key).value_or("(absent)");
        EXPECT_EQ(GameData::storeProblem(), StoreProblem::none);
    }
}

}  // namespace
}  // namespace zelvane::testing
