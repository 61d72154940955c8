// In-level dialogs: how lines are read, which walker or echo spot holds each line after n
// loop ends (and after an undo), bubbles kept inside the screen, and the capsule reminder.
#include "engine/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/stream_data.h"
#include "engine/doc_m.h"
#include "platform/render/camera.h"
#include "platform/render/text_mesh.h"
#include "play_scene.h"
#include "presentation/follow_hero.h"
#include "presentation/speech_bubble.h"

namespace zelvane::testing {
namespace {

using content::StreamData;
using engine::DialogTalker;
using engine::GameRules;
using platform::GameObject;
using platform::Key;
using platform::Vec2;
using platform::Vec3;
using platform::Vec3Int;

TEST(DialogLines, TalkerTextAndTurnCount) {
    struct Case {
        const char* line;
        DialogTalker talker;
        const char* text;
    };
    const Case cases[] = {
        {"Hello", DialogTalker::Doc, "Hello"},
        {"doc2: Hi", DialogTalker::Doc2, "Hi"},
        {"Doc2Bis:Hi", DialogTalker::Doc2, "Hi"},
        {"echo: Look", DialogTalker::Echo, "Look"},
        {"ECHO: Look: there", DialogTalker::Echo, "Look: there"},
        {"Attention: careful", DialogTalker::Doc, "Attention: careful"},
        {"doc2:You played {0} turns", DialogTalker::Doc2, "You played 57 turns"},
        {"{0} turns, {0} loops", DialogTalker::Doc, "57 turns, 57 loops"},
        {"echo", DialogTalker::Doc, "echo"},  // no colon: no speaker
        {"", DialogTalker::Doc, ""},
    };
    for (const Case& c : cases) {
        const engine::DialogLineData d = engine::ParseDialogLine(c.line, 57);
        EXPECT_EQ(d.talker, c.talker) << c.line;
        EXPECT_EQ(d.text, c.text) << c.line;
    }
}

TEST(SpeechBubblePlace, StaysInsideTheView) {
    const Vec2 lo{-5, -3}, hi{5, 3}, size{3, 1.5f};
    const float m = presentation::SpeechBubble::MARGIN;
    for (const Vec2 anchor : {Vec2{0, 0}, Vec2{-6, 0}, Vec2{6, 0}, Vec2{0, 2.9f}, Vec2{0, -4},
                              Vec2{5, 3}, Vec2{-5, -3}}) {
        const Vec2 tip = presentation::SpeechBubble::place(anchor, size, lo, hi);
        // The picture's box around its tail's tip (30 / 128 across, 2 / 64 up).
        const float left = tip.x - size.x * 30 / 128, bottom = tip.y - size.y * 2 / 64;
        EXPECT_GE(left, lo.x + m - 1e-4f);
        EXPECT_LE(left + size.x, hi.x - m + 1e-4f);
        EXPECT_GE(bottom, lo.y + m - 1e-4f);
        EXPECT_LE(bottom + size.y, hi.y - m + 1e-4f);
    }
    // Inside already: not moved.
    const Vec2 same = presentation::SpeechBubble::place({0, 0}, size, lo, hi);
    EXPECT_FLOAT_EQ(same.x, 0);
    EXPECT_FLOAT_EQ(same.y, 0);
}

// An open room: the hero climbs a staircase (right, up, ...) so that no echo, three cells
// behind on both axes per loop, ever shares its row or column. Echo spots at (2, 12), (5, 12)
// and (12, 1).
const std::vector<std::string> ROOM = {
    "##############", "#.~..~......E#", "#............#", "#............#", "#............#",
    "#............#", "#............#", "#............#", "#............#", "#............#",
    "#............#", "#............#", "#S..........~#", "##############",
};

struct DialogScene : PlayScene {
    // The level's lines go in once the first load has read the translations (which replaces
    // them), then the scene loads again with them.
    explicit DialogScene(const std::vector<std::string>& picture,
                         const std::vector<std::string>& lines,
                         level::AsciiLevelOptions options = {})
        : PlayScene(picture, std::move(options),
                    [](level::LevelData& l) { l.id = "tests.dialogs"; }) {
        for (size_t i = 0; i < lines.size(); ++i)
            StreamData::translationDict["tests.dialogs0" + std::to_string(i)] = lines[i];
        engine.loadSceneNow(scenes::PLAY_SCENE);
        frame();
    }
    ~DialogScene() {
        for (int i = 0; i < 10; ++i)
            StreamData::translationDict.erase("tests.dialogs0" + std::to_string(i));
    }
    GameObject* target(size_t line) {
        auto* f = rules().dialogLines.at(line).speech.get();
        return f ? f->target.get() : nullptr;
    }
    GameObject* echoOf(size_t creation) { return rules().clones[0]->children().at(creation); }
    void walk(int turns) {
        for (int i = 0; i < turns; ++i) tap(i % 2 == 0 ? Key::Right : Key::Up);
    }
};

TEST(DialogAttachment, LinesMoveOnLoopByLoop) {
    DialogScene s(ROOM, {"Hello", "doc2: Hi", "echo: Look", "Third"});
    GameRules& r = s.rules();
    ASSERT_EQ(r.dialogLines.size(), 4u);
    ASSERT_EQ(r.echoTargets.size(), 3u);
    EXPECT_EQ(r.dialogLines[1].talker, DialogTalker::Doc2);
    GameObject* hero = r.heroSpeaker(0);
    ASSERT_NE(hero, r.hero[0].get()) << "the bubble follows the walking body";
    GameObject* highestRightmost = r.echoTargets[2].get();  // rows upwards, left to right
    EXPECT_EQ(r.cellOf(highestRightmost->transform().position()), (Vec3Int{5, 12, 0}));

    // Before the first loop end nobody speaks; there is no Doc M to say his line.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(s.target(i), nullptr) << i;
    s.walk(6);
    EXPECT_EQ(s.target(0), hero);
    EXPECT_EQ(s.target(1), nullptr);
    EXPECT_EQ(s.target(2), nullptr);
    EXPECT_EQ(s.target(3), nullptr);
    s.walk(6);
    EXPECT_EQ(s.target(0), s.echoOf(0));  // the echo replaying loop 2 now says it
    EXPECT_EQ(s.target(2), highestRightmost);
    EXPECT_EQ(s.target(3), nullptr);  // the echo spot took the hero's turn to speak
    s.walk(6);
    EXPECT_EQ(s.target(0), s.echoOf(1));
    EXPECT_EQ(s.target(2), highestRightmost);
    EXPECT_EQ(s.target(3), hero);
    ASSERT_EQ(r.turnCount, 18);
    // The bubble follows its walker and shows above it.
    s.frames(30);
    const Vec3 at = r.dialogLines[3].speech->transform().position();
    EXPECT_NEAR(at.x, hero->transform().position().x, 0.05f);
    EXPECT_NEAR(at.y, hero->transform().position().y, 0.05f);

    // Taking the loop's last turn back: the third line has nobody to say it any more.
    ASSERT_TRUE(r.Undo());
    s.frame();
    EXPECT_EQ(r.turnCount, 17);
    EXPECT_EQ(s.target(3), nullptr);
    EXPECT_EQ(s.target(0), s.echoOf(0));
}

// Doc M's lines follow his instances, newest first, from the start of the level.
TEST(DialogAttachment, DocMLinesFollowTheNewestInstances) {
    level::AsciiLevelOptions options;
    options.docM = level::AsciiDocMRoute{
        {{1, 3, 0}, {6, 3, 0}}, {level::Orientation::RIGHT, level::Orientation::RIGHT}, 0};
    DialogScene s({"##########", "#M......##", "##########", "#S......E#", "##########"},
                  {"doc2: Hi", "Hello", "doc2: Again"}, options);
    GameRules& r = s.rules();
    ASSERT_NE(r.docM.get(), nullptr);
    auto instance = [&r](size_t creation) { return &r.docM->docs.at(creation)->gameObject(); };
    ASSERT_EQ(r.docM->docs.size(), 1u);
    EXPECT_EQ(s.target(0), instance(0));
    EXPECT_EQ(s.target(1), nullptr);
    EXPECT_EQ(s.target(2), nullptr);
    for (int i = 0; i < 6; ++i) s.tap(Key::Right);
    ASSERT_EQ(r.docM->docs.size(), 2u);
    EXPECT_EQ(s.target(0), instance(1));
    EXPECT_EQ(s.target(2), instance(0));
    EXPECT_EQ(s.target(1), r.heroSpeaker(0));
}

TEST(DialogAttachment, TurnCountInTheLineAndTalkColours) {
    DialogScene s(ROOM, {"{0} turns so far", "echo: We see {0}"});
    GameRules& r = s.rules();
    const int total = r.globalTurnCount;
    EXPECT_EQ(r.dialogLines[0].text, std::to_string(total) + " turns so far");
    EXPECT_EQ(r.dialogLines[1].text, "We see " + std::to_string(total));
    const auto* echoText =
        r.dialogLines[1].speech->gameObject().getComponentInChildren<platform::TextMesh>(true);
    ASSERT_NE(echoText, nullptr);
    EXPECT_EQ(echoText->text, r.dialogLines[1].text);
    EXPECT_EQ(echoText->color.b, r.echoTalkColor.b);
    EXPECT_EQ(echoText->color.r, r.echoTalkColor.r);
}

// A bubble pinned to each corner of the view stays whole on screen, in portrait and landscape.
TEST(SpeechBubbleOnScreen, KeptInsideAtPhoneAndDesktopSizes) {
    for (const Vec2 screen : {Vec2{390, 844}, Vec2{1280, 720}}) {
        DialogScene s(
            ROOM, {"A rather long line that has to wrap over a few lines to fit in its bubble"});
        s.engine.setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        s.frames(3);
        platform::Camera* cam = platform::Camera::main(s.engine);
        ASSERT_NE(cam, nullptr);
        presentation::FollowHero& f = *s.rules().dialogLines[0].speech;
        auto& bubble = *f.gameObject().getComponent<presentation::SpeechBubble>();
        GameObject& spot = s.engine.createObject("spot");
        f.target = &spot;
        const Vec3 c = cam->transform().position();
        const float h = cam->orthographicSize, w = h * cam->aspect();
        for (const Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{-1, 1}, Vec2{1, 1}}) {
            spot.transform().setPosition(
                {c.x + corner.x * (w + 0.5f), c.y + corner.y * (h + 0.5f), 0});
            s.frames(40);
            ASSERT_TRUE(bubble.body->activeSelf());
            const Vec2 size = bubble.size();
            EXPECT_LE(size.x, presentation::SpeechBubble::WRAP_WIDTH +
                                  2 * presentation::SpeechBubble::PADDING + 0.01f);
            EXPECT_GT(size.y, 0.6f) << "the long line wraps";
            // The body's box, from its picture's pivot (the tail's tip).
            const Vec3 tip = bubble.body->transform().position();
            const float left = tip.x - size.x * 30 / 128, bottom = tip.y - size.y * 2 / 64;
            EXPECT_GE(left, c.x - w) << screen.x << " corner " << corner.x << "," << corner.y;
            EXPECT_LE(left + size.x, c.x + w)
                << screen.x << " corner " << corner.x << "," << corner.y;
            EXPECT_GE(bottom, c.y - h) << screen.x << " corner " << corner.x << "," << corner.y;
            EXPECT_LE(bottom + size.y, c.y + h)
                << screen.x << " corner " << corner.x << "," << corner.y;
        }
    }
}

// At its exit with a capsule left, the hero is told so: in the level's first bubble, or in a
// bubble of its own when the level has no lines.
TEST(CapsuleReminder, ShownOnTheHeroAtALockedExit) {
    for (const bool withLines : {true, false}) {
        DialogScene s({"#####", "#SEc#", "#####"},
                      withLines ? std::vector<std::string>{"Hello"} : std::vector<std::string>{});
        GameRules& r = s.rules();
        ASSERT_EQ(r.dialogs->children().size(), withLines ? 1u : 0u);
        s.tap(Key::Right);
        ASSERT_FALSE(r.IsWon());
        ASSERT_EQ(r.dialogs->children().size(), 1u) << withLines;
        GameObject* bubble = r.dialogs->children().front();
        EXPECT_EQ(bubble->getComponentInChildren<platform::TextMesh>(true)->text,
                  StreamData::T(engine::CAPSULES_LEFT_KEY, "-"));
        EXPECT_EQ(bubble->getComponent<presentation::FollowHero>()->target.get(), r.heroSpeaker(0));
        s.frames(5);
        EXPECT_TRUE(bubble->getComponent<presentation::SpeechBubble>()->body->activeSelf());
    }
}

}  // namespace
}  // namespace zelvane::testing
