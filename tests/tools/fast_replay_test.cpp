// The fast replay (frames of FAST_STEP) against the game's own 1/60 s frames: every shipped
// level's stored solution, every playable fixture and drawn level with its designed strings,
// and random strings of the differential test's generators (some with undos), each played both
// ways from a fresh data folder. The rules' state hash after every turn's checks, the report
// line (outcome, turns, cells, keys, echoes, what caught the hero), the exit status and the
// stored progress must be the same. ZELVANE_FAST_REPLAY_CASES sets the random strings per level
// (default 6, 3 with the sanitizers).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>

#include "app/replay.h"
#include "engine/state_hash.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/preferences.h"
#include "play_subjects.h"
#include "progress/game_data.h"
#include "scenes/scenes.h"

namespace zelvane::testing {
namespace {

constexpr int MAX_TURNS = 80;

struct Played {
    std::vector<engine::TurnHash> hashes;
    std::string report;
    int status = 0;
    std::string stored;  // the progress record, its dates left out
};

Played play(const level::LevelData& level, const level::TilePalette& palette, const std::string& m1,
            const std::string& m2, engine::Stepping stepping) {
    static int made = 0;
    const fs::path data =
        fs::temp_directory_path() /
        ("zelvane-fast-replay-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    fs::remove_all(data);
    platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
    platform::Preferences::setDurable(false);
    progress::GameData::restartCount = 0;
    progress::GameData::currentLevel = -1;
    Played out;
    {
        scenes::SceneSettings settings;
        settings.palette = palette;
        settings.commandLineLevel = level;
        platform::Engine engine;
        scenes::registerScenes(engine, settings);
        engine.setScreenSize(450, 800);
        engine.loadSceneNow(scenes::PLAY_SCENE);
        engine::MoveReplay replay(m1, m2);
        replay.recordStateHashes();
        replay.run(engine, stepping);
        out.hashes = replay.stateHashes();
        out.report = replay.report(engine);
        out.status = replay.exitStatus(engine);
        // The record's dates are the wall clock's, not the game's.
        static const std::regex date(R"(\d{4}-\d\d-\d\dT[0-9:.+\-Z]+)");
        out.stored = std::regex_replace(
            platform::Preferences::getString(progress::GameData::SERIALIZED_DATA).value_or(""),
            date, "DATE");
    }
    platform::Preferences::close();
    platform::Preferences::setDurable(true);
    std::error_code ec;
    fs::remove_all(data, ec);
    return out;
}

int randomCases() {
    if (const char* env = std::getenv("ZELVANE_FAST_REPLAY_CASES"))
        return std::max(0, std::atoi(env));
#ifdef __SANITIZE_ADDRESS__
    return 3;  // some 200 strings, well under a minute with the sanitizers
#else
    return 6;
#endif
}

// A few undos among the moves (at the same place in both heroes' strings), one of them right
// after the first move.
void addUndos(std::pair<std::string, std::string>& moves, std::mt19937& rng) {
    auto& [a, b] = moves;
    if (a.empty()) return;
    std::vector<size_t> at{1};
    for (int i = 0; i < 2; ++i)
        at.push_back(std::uniform_int_distribution<size_t>(1, a.size())(rng));
    std::sort(at.rbegin(), at.rend());
    for (size_t i : at) {
        a.insert(i, "Z");
        if (!b.empty()) b.insert(std::min(i, b.size()), "Z");
    }
}

class FastReplay : public ::testing::TestWithParam<size_t> {};

TEST_P(FastReplay, DecidesEveryTurnAsTheExactFramesDo) {
    const Subject& subject = subjects()[GetParam()];
    ASSERT_TRUE(subject.problem.empty()) << subject.problem;
    const level::TilePalette pal = palette();
    const Board board = Board::compile(subject.level, pal.kinds, MAX_TURNS);
    const bool two = board.playerCount > 1;
    std::mt19937 rng(static_cast<unsigned>(subject.name.size() * 7919 + GetParam()));
    std::vector<std::pair<std::string, std::string>> strings = subject.moves;
    for (int i = 0; i < randomCases(); ++i) {
        const int length = std::uniform_int_distribution<int>(8, 40)(rng);
        if (i % 2 == 0) {
            strings.emplace_back(randomMoves(rng, length), two ? randomMoves(rng, length) : "");
        } else {
            auto walk = survivalWalk(board, rng, length + 20);
            addUndos(walk, rng);
            strings.push_back(walk);
        }
    }
    size_t checks = 0;
    for (const auto& [m1, m2] : strings) {
        const Played exact = play(subject.level, pal, m1, m2, engine::Stepping::Exact);
        const Played fast = play(subject.level, pal, m1, m2, engine::Stepping::Fast);
        const std::string which = subject.name + "\nmoves:  " + m1 + "\nmoves2: " + m2;
        checks += exact.hashes.size();
        ASSERT_EQ(fast.hashes.size(), exact.hashes.size()) << which;
        for (size_t t = 0; t < exact.hashes.size(); ++t) {
            const std::string at = which + "\nat check " + std::to_string(t) + ", turn " +
                                   std::to_string(exact.hashes[t].turn);
            ASSERT_EQ(fast.hashes[t].turn, exact.hashes[t].turn) << at;
            ASSERT_EQ(engine::hashText(fast.hashes[t].hash), engine::hashText(exact.hashes[t].hash))
                << at;
        }
        EXPECT_EQ(fast.report, exact.report) << which;
        EXPECT_EQ(fast.status, exact.status) << which;
        EXPECT_EQ(fast.stored, exact.stored) << which;
    }
    EXPECT_GT(checks, strings.size());  // the strings played turns
}

std::string subjectName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name = subjects()[info.param].name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Levels, FastReplay, ::testing::Range(size_t{0}, subjects().size()),
                         subjectName);

}  // namespace
}  // namespace zelvane::testing
