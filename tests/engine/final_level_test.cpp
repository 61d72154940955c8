// The final story level in the real play scene: the machine's closing sequence takes the
// capsules top first while the world runs, waits while it stands still, leaves other levels
// alone, and the level's stored win still wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/final_level_mode.h"
#include "engine/level/level_file.h"
#include "engine/trigger_script.h"
#include "platform/files.h"
#include "platform/render/canvas.h"
#include "platform/render/material.h"
#include "platform/render/tilemap.h"
#include "tests/engine/play_scene.h"

namespace zelvane::testing {
namespace {

constexpr const char* FINAL_PATH = "Levels/story/07_final01.json";

// Replaces the drawn level with the packaged final level, under its own id.
void loadFinal(level::LevelData& data) {
    const auto text = platform::Files::readText(std::string(ZELVANE_ASSET_DIR "/") + FINAL_PATH);
    ASSERT_TRUE(text);
    data = level::parseLevel(*text, FINAL_PATH);
    data.path = FINAL_PATH;
    data.id = level::LevelData::AssetPathToId(FINAL_PATH);
}

const std::vector<std::string> ANY = {"#####", "#S.E#", "#####"};

// Heights of the capsules not yet taken (a taken one flies to the exit first).
std::vector<float> capsuleHeights(platform::Engine& e) {
    std::vector<float> ys;
    for (platform::GameObject* c : e.scene().findAllWithTag("Collectible")) {
        auto* trigger = c->getComponentInChildren<engine::TriggerScript>(true);
        if (trigger && trigger->hasHandlers()) ys.push_back(c->transform().position().y);
    }
    std::sort(ys.begin(), ys.end());
    return ys;
}

TEST(FinalLevelTest, TheSequenceTakesACapsuleEveryFiveSecondsOfPlayTopFirstAndWaitsWhilePaused) {
    PlayScene s(ANY, {}, loadFinal);
    auto* mode = s.engine.scene().findComponents<engine::FinalLevelMode>(true).front();
    auto& material = *s.rules().tilemap->material;
    s.frames(2);
    ASSERT_TRUE(mode->running);
    EXPECT_EQ(material.getFloat("_AnimateOnlyOverY"), engine::FinalLevelMode::PROGRESS_0P);
    const std::vector<float> start = capsuleHeights(s.engine);
    ASSERT_EQ(start.size(), 3u);
    ASSERT_EQ(s.rules().remainingCollectibles(), 3);

    // Between turns the world stands still, and so does the sequence.
    s.frames(600);
    EXPECT_EQ(mode->progress, 0);
    EXPECT_EQ(capsuleHeights(s.engine), start);

    // Running: one capsule per 1 / 0.2 s, the highest first, the threshold sweeping down.
    s.rules().pause->setEnabled(false);
    struct Step {
        int frames;  // at 60 Hz
        std::vector<float> left;
    };
    const Step steps[] = {
        {290, start},                // 4.83 s: all three still there
        {20, {start[0], start[1]}},  // 5.17 s: the top one went
        {300, {start[0]}},           // 10.17 s: the next
        {300, {}},                   // 15.17 s: the last
    };
    for (const Step& st : steps) {
        s.frames(st.frames);
        EXPECT_EQ(capsuleHeights(s.engine), st.left) << "progress " << mode->progress;
        EXPECT_EQ(s.rules().remainingCollectibles(), static_cast<int>(st.left.size()));
        EXPECT_NEAR(material.getFloat("_AnimateOnlyOverY"),
                    engine::FinalLevelMode::PROGRESS_0P - mode->progress, 1e-5f);
    }
    EXPECT_EQ(mode->collectedCount, 3);
}

TEST(FinalLevelTest, OnAnyOtherLevelTheSequenceSwitchesItselfOff) {
    PlayScene s({"#####", "#Sc.E#", "#####"});
    auto* mode = s.engine.scene().findComponents<engine::FinalLevelMode>(true).front();
    s.rules().pause->setEnabled(false);
    s.frames(400);
    EXPECT_FALSE(mode->enabled());
    EXPECT_FALSE(mode->running);
    EXPECT_EQ(s.rules().remainingCollectibles(), 1);
}

TEST(FinalLevelTest, TheStoredWinWinsTheFinalLevelInTheGame) {
    PlayScene s(ANY, {}, loadFinal);
    const auto solution = platform::Files::readText(std::string(ZELVANE_ASSET_DIR "/") +
                                                    "Levels/story/07_final01.solution.json");
    ASSERT_TRUE(solution);
    const std::string key = "\"moves\": \"";
    const size_t at = solution->find(key);
    ASSERT_NE(at, std::string::npos);
    const std::string moves =
        solution->substr(at + key.size(), solution->find('"', at + key.size()) - at - key.size());
    const std::string report = s.replay(moves);
    EXPECT_NE(report.find("\"outcome\": \"won\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"turns\": 25"), std::string::npos) << report;
}

}  // namespace
}  // namespace zelvane::testing
