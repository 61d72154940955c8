// The rules' state hash: its mix is the same everywhere, and it follows the rules' state, not
// the way there: a turn taken back and played again hashes as it did, another move does not.
#include "engine/state_hash.h"

#include <gtest/gtest.h>

#include "play_scene.h"

namespace zelvane::testing {
namespace {

TEST(StateHash, TheMixIsFnv1aOverEachValuesFourBytes) {
    engine::StateHasher h;
    EXPECT_EQ(h.value(), 0xcbf29ce484222325ULL);
    for (int v : {1, -1, 300}) h.add(v);
    EXPECT_EQ(h.value(), 0x6bad736cd8914a97ULL);  // worked out apart from this code
    EXPECT_EQ(engine::hashText(0xabcULL), "0000000000000abc");
}

const std::vector<std::string> ROOM = {
    "#######", "#S.t.c#", "#.##T.#", "#....E#", "#######",
};

std::vector<engine::TurnHash> hashes(const std::string& moves) {
    PlayScene scene(ROOM);
    engine::MoveReplay replay(moves, "");
    replay.recordStateHashes();
    replay.run(scene.engine, engine::Stepping::Exact);
    return replay.stateHashes();
}

TEST(StateHash, AnUndoneTurnPlayedAgainHashesTheSameAnotherMoveDoesNot) {
    const auto plain = hashes("RRRR");
    ASSERT_EQ(plain.size(), 4u);
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].turn, static_cast<int>(i) + 1);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(plain[i].hash, plain[j].hash) << i << " " << j;
    }
    // Turn 3 (onto the trigger: the door opens) taken back and played again, then turn 4
    // played as a wait.
    const auto again = hashes("RRRZRW");
    ASSERT_EQ(again.size(), 5u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(again[i].hash, plain[i].hash) << i;
    EXPECT_EQ(again[3].turn, 3);
    EXPECT_EQ(again[3].hash, plain[2].hash);
    EXPECT_EQ(again[4].turn, 4);
    EXPECT_NE(again[4].hash, plain[3].hash);
    const auto waited = hashes("RRRW");
    ASSERT_EQ(waited.size(), 4u);
    EXPECT_EQ(waited[3].hash, again[4].hash);
}

}  // namespace
}  // namespace zelvane::testing
