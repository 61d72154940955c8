// Level files: the written form, reading it back, and every way a file can be wrong.
#include "engine/level/level_file.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/level/ascii_level.h"
#include "engine/level/doc_m_route.h"
#include "engine/level/palette.h"
#include "engine/level/tile_check.h"
#include "platform/files.h"
#include "tests/level/pictures.h"

namespace zelvane::level {
namespace {

using platform::Vec3;

// A missing file is recorded as a failure here and read as an empty text, so the calling test runs
// on. BrokenFixturesAreRefusedWithTheirFileName depends on that record: an empty text is refused
// too, and would pass there for a damaged file.
std::string fixture(const std::string& name) {
    const auto text =
        platform::Files::readText(std::string(ZELVANE_FIXTURE_DIR) + "/levels/" + name);
    EXPECT_TRUE(text.has_value()) << name;
    return text.value_or("");
}

// A level with every member away from its default, with the awkward values: floats without a
// short binary form, huge and tiny floats, quotes and non-ASCII in texts, an unknown flag bit
// and an orientation outside the enumeration.
LevelData everyMember() {
    // A member added to LevelData needs a value here that differs from its default. Otherwise a
    // writer or reader that drops it would still give an equal record, and the round trip would
    // not notice.
    LevelData d;
    d.version = 3;
    d.chapter = "0\xC3\xA9";  // "0é"
    d.level = "a\"b\\c\n";
    d.bestScore = -7;
    d.designTags = DesignTags::Door | DesignTags::BOSS | static_cast<DesignTags>(1);
    d.bounds = {{-2, 3, 0}, {2, 1, 1}};
    d.tileTypes = {"floor", "\xC3\xBC"};
    // -4194304 is the lowest coordinate the reader takes, so this position also shows that the
    // limit itself is allowed; BadInputNamesTheFileAndTheProblem has -4194305 refused.
    d.start = {0.7f, -1e-5f, -4194304.0f};
    d.start2 = {0.1f, 0.2f, 0.3f};
    d.end = {-12.25f, 1e-30f, 5};
    d.end2 = {123456.79f, 4194303.5f, -0.5f};
    d.tiles = {1, -1};
    d.collectibles = {{1.5f, 2.5f, 0}, {-3.5f, 0.5f, 0}};
    d.keys = {{7.5f, 7.5f, 0}};
    d.doors = {{{1, 2, 3}, {4, 5, 6}}, {{0.5f, 0.5f, 0}, {0.5f, 1.5f, 0}}};
    // The second group has no pads. It must come back as an empty group and not vanish, or the
    // groups after it would move up.
    d.molecularDisassemblers = {MDContainer{{{1, 1, 0}, {2, 2, 0}}}, MDContainer{}};
    d.docM = DocMData({{0.5f, 0.5f, 0}, {2.5f, 0.5f, 1}},
                      {Orientation::UP, static_cast<Orientation>(7)}, -3);
    d.path = "Levels/story/x.json";
    d.id = "levels.story.x";
    return d;
}

TEST(LevelFileTest, WritingThenReadingKeepsEveryMember) {
    const LevelData d = everyMember();
    // Both written forms must carry the same data, so the one record goes through each.
    for (bool indented : {true, false}) {
        SCOPED_TRACE(indented);
        EXPECT_EQ(parseLevel(writeLevel(d, indented), "x.json"), d);
    }
}

TEST(LevelFileTest, ANewRecordIsWrittenWithEveryMemberInOrder) {
    // The text is compared whole, so a reordered, renamed or added member fails here. Integers
    // such as bounds have no decimal point while float coordinates are written as 0.0, and docM is
    // written as an object although a new record has no route.
    EXPECT_EQ(writeLevel(LevelData{}, false),
              R"({"version":1,"chapter":"","level":"","bestScore":0,"designTags":0,)"
              R"("bounds":{"m_Position":{"x":0,"y":0,"z":0},"m_Size":{"x":0,"y":0,"z":0}},)"
              R"("tileTypes":[],"start":{"x":0.0,"y":0.0,"z":0.0},)"
              R"("start2":{"x":0.0,"y":0.0,"z":0.0},"end":{"x":0.0,"y":0.0,"z":0.0},)"
              R"("end2":{"x":0.0,"y":0.0,"z":0.0},"tiles":[],"collectibles":[],"keys":[],)"
              R"("doors":[],"molecularDisassemblers":[],)"
              R"("docM":{"path":[],"orientations":[],"offset":0},"path":"","id":""})");

    // Read back, the absent route becomes an empty one; nothing else changes.
    LevelData expected;
    expected.docM.emplace();
    EXPECT_EQ(parseLevel(writeLevel(LevelData{}, true), "x.json"), expected);
}

TEST(LevelFileTest, IndentedFormHasOneMemberPerLineAndShortFloats) {
    LevelData d;
    // Flags are written as one combined integer, 48 for these two, and not as a list of names.
    d.designTags = DesignTags::Door | DesignTags::Holo;
    // 0.7f widened to double is about 0.699999988, so a writer that went through double would
    // print that long form. The expected text demands the shortest digits that still give the same
    // float, and 2.0 for a whole number.
    d.doors = {{{0.7f, 2, -0.1f}, {0, 0, 0}}};
    const std::string text = writeLevel(d, true);
    EXPECT_NE(text.find("    \"designTags\": 48,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    \"doors\": [\n"
                        "        {\n"
                        "            \"door\": {\n"
                        "                \"x\": 0.7,\n"
                        "                \"y\": 2.0,\n"
                        "                \"z\": -0.1\n"
                        "            },\n"
                        "            \"trigger\": {\n"),
              std::string::npos)
        << text;
    // An empty list stays on one line even in the indented form.
    EXPECT_NE(text.find("    \"tiles\": [],\n"), std::string::npos);
    // The text starts and ends with the braces themselves: no leading space and no line break
    // after the last one.
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
}

TEST(LevelFileTest, ReadingAcceptsAnyWhitespaceAndAByteOrderMark) {
    const LevelData d = everyMember();
    const std::string compact = writeLevel(d, false);
    // Puts all four JSON whitespace characters (carriage return, line feed, tab, space) before
    // each of these structural characters, and a tab and line feed after it. This is only valid
    // while everyMember's strings contain none of the four characters tested for, since a raw line
    // break inside a string is not valid JSON.
    std::string spaced;
    for (char c : compact) {
        // Outside strings only: the test level's texts hold no ',' ':' '{' or '['.
        if (c == ',' || c == ':' || c == '{' || c == '[')
            spaced += std::string("\r\n\t ") + c + "\t\n";
        else
            spaced += c;
    }
    EXPECT_EQ(parseLevel(spaced, "x.json"), d);
    // The three bytes are the UTF-8 byte order mark, which some editors put in front of the text.
    EXPECT_EQ(parseLevel("\xEF\xBB\xBF" + compact, "x.json"), d);
}

TEST(LevelFileTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    LevelData expected;
    // A file that never mentions docM still reads as a level with an empty route, not as one
    // without a route. MapTest shows the difference: an empty route makes a Doc M object, an
    // absent one does not.
    expected.docM.emplace();
    EXPECT_EQ(parseLevel("{}", "x.json"), expected);

    // The unknown member hides a "tiles" of the wrong type and deep nesting, so the reader has to
    // skip the whole value without matching names inside it. "start" and "docM" are given in part,
    // to show that defaults hold for each inner member too.
    const LevelData d = parseLevel(R"({
        "future": {"tiles": "not ours", "deep": [[[{"a": [1, null, true]}]]]},
        "bestScore": 5,
        "start": {"y": 2, "w": [1, 2]},
        "docM": {"offset": 2},
        "tiles": [1]
    })",
                                   "x.json");
    expected.bestScore = 5;
    expected.start = {0, 2, 0};
    expected.docM->offset = 2;
    expected.tiles = {1};
    EXPECT_EQ(d, expected);
}

TEST(LevelFileTest, TheLastOfDuplicateMembersWinsWhole) {
    // A later duplicate replaces the earlier value and is not merged into it. The second "start"
    // gives (5, 0, 0) and not (5, 2, 0), and the second "docM" loses both the offset 4 and the
    // path of the first. A reader that fills members in place has to reset them when a name comes
    // again.
    const LevelData d = parseLevel(
        R"({"tiles": [1, 2], "tiles": [3], "start": {"x": 1, "y": 2}, "start": {"x": 5},)"
        R"( "docM": {"offset": 4, "path": [{"x": 1}]}, "docM": {"orientations": [2]}})",
        "x.json");
    EXPECT_EQ(d.tiles, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(d.start, (Vec3{5, 0, 0}));
    EXPECT_EQ(*d.docM, DocMData({}, {Orientation::LEFT}, 0));
}

TEST(LevelFileTest, FixturesHoldTheLevelsOfTheirPictures) {
    // The same level exists twice, as a drawing and as a JSON file, and the two must agree in
    // every member. Whoever changes the picture or its options must change the fixture as well.
    LevelData every = levelFromAscii(test::EVERYTHING, test::everythingOptions());
    every.designTags = DesignTags::Door | DesignTags::Holo | DesignTags::TL;
    every.path = "Levels/story/02_every07.json";
    every.id = "levels.story.02_every07";
    EXPECT_EQ(parseLevel(fixture("every_object.json"), "every_object.json"), every);

    const LevelData two = parseLevel(fixture("two_heroes.json"), "two_heroes.json");
    AsciiLevelOptions o;
    o.chapter = "03";
    o.level = "01";
    o.bestScore = 9;
    LevelData expected = levelFromAscii(test::TWO_HEROES, o);
    expected.path = "Levels/multi/03_pair01.json";
    expected.id = "levels.multi.03_pair01";
    EXPECT_EQ(two, expected);
    // Checked against plain numbers too, so that an error shared by the picture and the file would
    // show: the second start sits at the centre of cell (1, 1).
    EXPECT_EQ(two.start2, (Vec3{1.5f, 1.5f, 0}));

    const LevelData docM = parseLevel(fixture("doc_m.json"), "doc_m.json");
    EXPECT_EQ(docM.docM->path.size(), 3u);
    EXPECT_EQ(docM.docM->offset, 4);
    EXPECT_EQ(docM.designTags, DesignTags::DM);
}

// One refused input and its error. The message is the complete remaining text, except for syntax
// errors, where it is only the beginning.
struct BadCase {
    const char* json;
    const char* message;  // after "<file>: "
};

TEST(LevelFileTest, BadInputNamesTheFileAndTheProblem) {
    // Values are quoted as the file writes them (1.0, 1e39). A wrong type in a list names the list
    // and then the entry; a number out of range names the entry itself. Several rows sit just past
    // a limit: 2147483648 is one more than a 32-bit integer holds. The sizes 4194304 x 2097152 x
    // 2097152 multiply to 2^64, which wraps to 0 in 64-bit arithmetic, so the grid check must not
    // rely on the plain product. The long route spans 8388608 cells.
    const BadCase cases[] = {
        {"[1]", "expected a JSON object at the top level, got an array"},
        {R"("level")", "expected a JSON object at the top level, got a string"},
        {"5", "expected a JSON object at the top level, got an integer"},
        {"-5", "expected a JSON object at the top level, got an integer"},
        {"4294967296", "expected a JSON object at the top level, got an integer"},
        {"1.5", "expected a JSON object at the top level, got the number 1.5"},
        {"null", "expected a JSON object at the top level, got null"},
        {"true", "expected a JSON object at the top level, got a boolean"},
        {R"({"tiles": [0, "1"]})",
         R"(member "tiles" must be an array of integers; tiles[1] is a string)"},
        {R"({"tiles": {}})", R"(member "tiles" must be an array of integers, got an object)"},
        {R"({"tiles": [0, 2147483648]})",
         R"(member "tiles[1]" must be a 32-bit integer, got 2147483648)"},
        {R"({"tiles": [1.5]})",
         R"(member "tiles" must be an array of integers; tiles[0] is the number 1.5)"},
        {R"({"version": "1"})", R"(member "version" must be an integer, got a string)"},
        {R"({"version": 1.0})", R"(member "version" must be an integer, got the number 1.0)"},
        {R"({"bestScore": -2147483649})",
         R"(member "bestScore" must be a 32-bit integer, got -2147483649)"},
        {R"({"designTags": null})", R"(member "designTags" must be an integer, got null)"},
        {R"({"chapter": 1})", R"(member "chapter" must be a string, got an integer)"},
        {R"({"id": false})", R"(member "id" must be a string, got a boolean)"},
        {R"({"start": [1, 2, 3]})", R"(member "start" must be an object, got an array)"},
        {R"({"start": {"x": "1"}})", R"(member "start.x" must be a number, got a string)"},
        {R"({"end2": {"z": 1e39}})",
         R"(member "end2.z" must be a number from -4194304 to 4194304, got 1e39)"},
        // Found by fuzzing: the game takes the cell of every position, and 3e38 has none.
        {R"({"start": {"x": 3e38}})",
         R"(member "start.x" must be a number from -4194304 to 4194304, got 3e38)"},
        {R"({"docM": {"path": [{"y": -4194305}]}})",
         R"(member "docM.path[0].y" must be a number from -4194304 to 4194304, got -4194305)"},
        {R"({"bounds": {"m_Size": {"x": "3"}}})",
         R"(member "bounds.m_Size.x" must be an integer, got a string)"},
        {R"({"bounds": {"m_Position": {"y": 0.5}}})",
         R"(member "bounds.m_Position.y" must be an integer, got the number 0.5)"},
        {R"({"doors": [{"door": {}}, {"trigger": {"y": true}}]})",
         R"(member "doors[1].trigger.y" must be a number, got a boolean)"},
        {R"({"doors": [[]]})",
         R"(member "doors" must be an array of objects; doors[0] is an array)"},
        {R"({"molecularDisassemblers": [{"list": [1]}]})",
         R"(member "molecularDisassemblers[0].list" must be an array of positions; )"
         R"(molecularDisassemblers[0].list[0] is an integer)"},
        {R"({"docM": null})", R"(member "docM" must be an object, got null)"},
        {R"({"docM": {"orientations": [0, "UP"]}})",
         R"(member "docM.orientations" must be an array of integers; )"
         R"(docM.orientations[1] is a string)"},
        {R"({"tileTypes": [null]})",
         R"(member "tileTypes" must be an array of strings; tileTypes[0] is null)"},
        // Grids that cannot be played are refused as the bounds are read, before "tiles".
        {R"({"bounds": {"m_Size": {"x": 10000, "y": 10000, "z": 1}}, "tiles": [0]})",
         "bounds.m_Size (10000, 10000, 1) is larger than a level's grid may be (1024 x 1024 "
         "cells)"},
        {R"({"bounds": {"m_Size": {"x": 4194304, "y": 2097152, "z": 2097152}}})",
         "bounds.m_Size (4194304, 2097152, 2097152) is larger than a level's grid may be "
         "(1024 x 1024 cells)"},
        {R"({"bounds": {"m_Size": {"x": 2147483647, "y": 2147483647, "z": 2147483647}}})",
         "bounds.m_Size (2147483647, 2147483647, 2147483647) is larger than a level's grid may "
         "be (1024 x 1024 cells)"},
        // A route walked from one end of the grid's range to the other.
        {R"({"docM": {"path": [{"x": -4194304}, {"x": 4194304}], "orientations": [1, 1]}})",
         R"(member "docM" is a route of more than 1048576 turns, longer than a level's may be)"},
        {R"({"version": x})", "not valid JSON at byte 12: "},
        {"", "not valid JSON at byte 0: "},
        {R"({"version": 1)", "not valid JSON at byte "},
        {R"({"version": 1,})", "not valid JSON at byte 14: "},
        {R"({"id": "a"} {})", "not valid JSON at byte "},
        {"{\"path\": \"\xFF\"}", "not valid JSON at byte "},
        {"{// no comments\n}", "not valid JSON at byte "},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.json);
        // A try block is used in place of EXPECT_THROW because the message is examined as well. An
        // accepted input is recorded and the loop goes on, so one run reports every bad row; an
        // exception of another type is not caught and fails the test.
        try {
            parseLevel(c.json, "Levels/story/x.json");
            ADD_FAILURE() << "accepted";
        } catch (const LevelFormatError& e) {
            const std::string expected = std::string("Levels/story/x.json: ") + c.message;
            // Byte positions count from 0. In {"version": x} the x is byte 12, and in {"version":
            // 1,} the brace after the stray comma is byte 14.
            const std::string what = e.what();
            // JSON syntax errors carry nlohmann's own wording after the position.
            if (expected.find("not valid JSON") != std::string::npos)
                EXPECT_EQ(what.substr(0, expected.size()), expected);
            else
                EXPECT_EQ(what, expected);
        }
    }
}

// No list may outgrow the largest grid: a file cannot make the reader hold more entries than
// a level can use, whatever its bounds say.
TEST(LevelFileTest, ListsLongerThanTheLargestGridAreRefused) {
    // Builds {"member": [entry,entry,...]} with n copies of the entry; the comma goes in front of
    // each entry but the first, because JSON allows none at the end.
    auto list = [](const char* member, const char* entry, size_t n) {
        std::string text = std::string("{\"") + member + "\": [";
        for (size_t i = 0; i < n; ++i) text += (i == 0 ? "" : ",") + std::string(entry);
        return text + "]}";
    };
    // The messages below spell the limit out as 1048576, which is 1024 x 1024, so a change of
    // MAX_GRID_CELLS has to be carried into them.
    const size_t limit = static_cast<size_t>(MAX_GRID_CELLS);
    // Exactly the limit is still accepted. The file gives no bounds, so its grid has no cells, yet
    // it reads: the reader does not compare the number of tiles with the bounds. That mismatch is
    // refused later, when the level is laid onto a tilemap.
    EXPECT_EQ(parseLevel(list("tiles", "-1", limit), "x.json").tiles.size(), limit);
    // The entries differ in kind on purpose: a negative integer, a non-negative one, an object and
    // a string. The limit has to hold for each kind of value a list can receive.
    struct Case {
        const char* member;
        const char* entry;
        const char* path;
    } cases[] = {{"tiles", "-1", "tiles"},
                 {"tiles", "2147483647", "tiles"},
                 {"collectibles", "{}", "collectibles"},
                 {"tileTypes", "\"\"", "tileTypes"}};
    for (const Case& c : cases) {
        try {
            // One entry more than the limit is the shortest list that must fail.
            parseLevel(list(c.member, c.entry, limit + 1), "x.json");
            ADD_FAILURE() << c.member << " accepted";
        } catch (const LevelFormatError& e) {
            EXPECT_EQ(std::string(e.what()),
                      fmt::format("x.json: member \"{}\" has more than 1048576 entries, more than "
                                  "a level may have",
                                  c.path));
        }
    }
    // A long route that stays within the limit reads.
    const LevelData walk = parseLevel(
        R"({"docM": {"path": [{"x": 0}, {"x": 1000}, {"x": 0, "y": 1000}], "orientations": [1, 1]}})",
        "x.json");
    // The first leg is 1000 cells. The second runs diagonally from (1000, 0) to (0, 1000), about
    // 1414.2 long and counted as 1414, and the length counts one more on top, which gives 2415.
    EXPECT_EQ(docMRouteLength(*walk.docM), 1000 + 1414 + 1);
}

TEST(LevelFileTest, BrokenFixturesAreRefusedWithTheirFileName) {
    for (const char* name : {"broken_truncated.json", "broken_tile_entry.json"}) {
        SCOPED_TRACE(name);
        try {
            parseLevel(fixture(name), name);
            ADD_FAILURE() << "accepted";
        } catch (const LevelFormatError& e) {
            // rfind with position 0 can only match at the very start, so this asks whether the
            // message begins with the file name.
            EXPECT_EQ(std::string(e.what()).rfind(std::string(name) + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(LevelFileTest, NoPrefixOfAFileReadsAsALevel) {
    std::string text = fixture("every_object.json");
    // Cuts whatever follows the closing brace. With a final line break left in, the prefix that
    // lacks only that break would be a complete level and would not throw.
    text.erase(text.find_last_of('}') + 1);
    // Starts with the empty text and stops one character short of the whole, so each prefix tried
    // lacks at least the last brace.
    for (size_t n = 0; n < text.size(); ++n)
        EXPECT_THROW(parseLevel(std::string_view(text).substr(0, n), "x.json"), LevelFormatError)
            << n;
}

TEST(LevelFileTest, DamagedAndRandomTextsEitherReadOrFailCleanly) {
    const std::string original = fixture("every_object.json");
    // The set holds a zero byte and 0xFF besides JSON's own characters. It must stay an array: the
    // length is taken with sizeof, less the terminator, while a function that looks for the end of
    // the string would stop at the embedded zero.
    const char alphabet[] = "{}[]\":,-.e0123456789 xtn\\\x00\xFF";
    // The seed is fixed and std::mt19937 gives the same sequence on every standard library, so a
    // failing round can be repeated. The plain remainder keeps it so; the results of the library's
    // distributions may differ between implementations.
    std::mt19937 rng(12345);
    auto pick = [&] { return alphabet[rng() % (sizeof alphabet - 1)]; };
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = original;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The remainder needs a text that is not empty. Each round starts again from the whole
            // fixture and takes away at most four characters.
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0:
                    text[at] = pick();
                    break;
                case 1:
                    text.insert(at, 1, pick());
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        // Reading successfully is fine, since some edits do no harm. Only LevelFormatError is
        // caught, so any other exception that gets out of the parser ends the test as a failure.
        try {
            parseLevel(text, "x.json");
        } catch (const LevelFormatError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 1000);  // the damage was real
    // Short texts of JSON's own characters reach every event at every depth.
    for (int round = 0; round < 20000; ++round) {
        // One to ten characters, each drawn from the same alphabet. Refusals are not counted here;
        // the round passes if nothing but LevelFormatError comes out.
        std::string text(1 + rng() % 10, ' ');
        for (char& c : text) c = pick();
        try {
            parseLevel(text, "x.json");
        } catch (const LevelFormatError&) {
        }
    }
}

TEST(LevelFileTest, PackagedLevelsReadAndTheirGridsFitThePalette) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(ZELVANE_ASSET_DIR) / "Levels";
    // Without the directory the test is reported as skipped, not as passed.
    if (!fs::is_directory(root)) GTEST_SKIP() << "no packaged levels yet";
    // Stays empty if palette.json cannot be read. The levels are then still parsed, and
    // findTileProblems gets a null pointer in place of the kinds.
    std::optional<TilePalette> palette;
    if (auto text = platform::Files::readText(std::string(ZELVANE_ASSET_DIR) + "/palette.json"))
        palette = loadPalette(*text, "palette.json");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // extension() gives ".json" for "a.solution.json" as well, so the test above lets
        // solutions through and they have to be recognised by the longer ending.
        if (entry.path().string().find(".solution.json") != std::string::npos)
            continue;  // not a level
        const std::string name = fs::relative(entry.path(), ZELVANE_ASSET_DIR).string();
        SCOPED_TRACE(name);
        // Declared outside the macro because ASSERT_NO_THROW puts its statement in a block of its
        // own. A level that does not read stops the whole test, while one with tile problems is
        // recorded and the loop goes on.
        LevelData level;
        ASSERT_NO_THROW(level =
                            parseLevel(*platform::Files::readText(entry.path().string()), name));
        // Comparing with an empty list, and not just asking for emptiness, makes a failure print
        // the problems themselves.
        EXPECT_EQ(findTileProblems(level, palette ? &palette->kinds : nullptr),
                  std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace zelvane::level
