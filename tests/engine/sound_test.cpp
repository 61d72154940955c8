// The game's events heard through the null audio backend: each row plays moves in the real
// play scene and lists the effects that must be heard, in order, and the music's pitch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "play_scene.h"
#include "presentation/audio_script.h"
#include "scenes/sound_kit.h"

namespace zelvane::testing {
namespace {

using platform::Sound;

std::vector<std::string> names(const std::vector<Sound>& sounds) {
    std::vector<std::string> out;
    for (Sound s : sounds) out.emplace_back(platform::soundName(s));
    return out;
}

struct SoundCase {
    const char* name;
    std::vector<std::string> picture;
    std::string moves;
    std::vector<std::string> heard;
    float pitch;
};

const std::vector<std::string> ROOM = {"######", "#...E#", "#....#", "#S...#", "######"};

const SoundCase CASES[] = {
    {"a step", ROOM, "R", {"step"}, 1},
    {"a wait is silent", ROOM, "W", {}, 1},
    {"a bump against a wall", ROOM, "D", {"bump"}, 1},
    {"a capsule", {"######", "#Sc.E#", "######"}, "R", {"step", "capsule"}, 1},
    {"a key", {"######", "#Sk.E#", "######"}, "R", {"step", "key"}, 1},
    {"a door opens and closes",
     {"#######", "#StT.E#", "#######"},
     "RL",
     {"step", "door", "step", "door"},
     1},
    {"a teleporter pad", {"########", "#Sp..pE#", "########"}, "R", {"step", "teleport"}, 1},
    // The loop ends on the sixth turn; the new echo meets the hero back at the start.
    {"a loss raises the music's pitch",
     ROOM,
     "RWWWWL",
     {"step", "step", "loopEnd", "paradox"},
     1.5f},
    {"a win", {"#####", "#S.E#", "#####"}, "RR", {"step", "step", "win"}, 1},
};

TEST(Sound, TheGameEventsAreHeardAsTheyHappen) {
    for (const SoundCase& c : CASES) {
        SCOPED_TRACE(c.name);
        platform::NullAudio audio;
        PlayScene s(c.picture);
        scenes::buildMusicPlayer(s.engine, &audio);
        s.frame();
        s.replay(c.moves);
        s.frames(30);  // the end-of-turn checks of the last move
        EXPECT_EQ(names(audio.played()), c.heard);
        EXPECT_FLOAT_EQ(audio.musicPitch(), c.pitch);
    }
}

TEST(Sound, TheRestartAfterALossBringsThePitchBack) {
    platform::NullAudio audio;
    PlayScene s(ROOM);
    scenes::buildMusicPlayer(s.engine, &audio);
    s.frame();
    s.replay("RWWWWL");
    ASSERT_TRUE(s.rules().IsLost());
    ASSERT_FLOAT_EQ(audio.musicPitch(), 1.5f);
    s.frames(90);  // past the restart cooldown
    s.input().keyDown(platform::Key::Space);
    s.frame();
    s.input().keyUp(platform::Key::Space);
    s.frame();
    EXPECT_FLOAT_EQ(audio.musicPitch(), 1);
}

TEST(Sound, WithoutAMusicPlayerTheRulesPlaySilently) {
    PlayScene s(ROOM);
    EXPECT_EQ(presentation::AudioScript::source, nullptr);
    EXPECT_NE(s.replay("RWWWWL").find("lost"), std::string::npos);
}

}  // namespace
}  // namespace zelvane::testing
