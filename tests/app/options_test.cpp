// Command-line parsing.
#include "app/options.h"

#include <gtest/gtest.h>

#include "app/replay.h"

namespace zelvane::app {
namespace {

// The arguments start at the first option, with no program name before it. An option read
// correctly leaves the error empty, and each pair or lone flag must land in its own field whatever
// stands next to it: --headless takes no value, so --screenshot after it is still read as an
// option.
TEST(Options, ReadsEveryOption) {
    const auto r =
        parseOptions({"--level", "a.json", "--headless", "--screenshot", "o.png", "--size",
                      "800x450", "--frames", "12", "--data-dir", "/tmp/d", "--assets", "/tmp/a"});
    // Stops the test on a parse error, so that the checks below don't report a row of untouched
    // defaults as separate failures.
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.level.value_or(""), "a.json");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.screenshot.value_or(""), "o.png");
    EXPECT_EQ(r.options.width, 800);
    EXPECT_EQ(r.options.height, 450);
    EXPECT_EQ(r.options.frames, 12);
    EXPECT_EQ(r.options.dataDir.value_or(""), "/tmp/d");
    EXPECT_EQ(r.options.assetDir.value_or(""), "/tmp/a");
}

// Each row is an option and its value; a null value means the option is given alone. That covers
// --level with nothing after it as well as an unknown name.
TEST(Options, RejectsWhatItCannotUse) {
    const char* bad[][2] = {
        {"--level", nullptr}, {"--size", "800"},    {"--size", "10x10"}, {"--size", "axb"},
        {"--frames", "-3"},   {"--frames", "many"}, {"--nope", nullptr},
    };
    for (const auto& b : bad) {
        std::vector<std::string> args{b[0]};
        if (b[1]) args.emplace_back(b[1]);
        EXPECT_NE(parseOptions(args).error, "") << b[0] << " " << (b[1] ? b[1] : "");
    }
}

// Every number option: its inclusive bounds, and text that is not exactly a number.
TEST(Options, NumbersKeepTheirBoundsAndRefuseJunk) {
    struct Case {
        const char* option;
        const char* value;
        bool accepted;
    } cases[] = {
        {"--frames", "1", true},
        {"--frames", "10000000", true},
        {"--frames", "0", false},
        {"--frames", "10000001", false},
        {"--frames", "5x", false},
        {"--frames", " 5", false},
        {"--frames", "5 ", false},
        {"--frames", "+5", false},
        {"--frames", "0x10", false},
        {"--frames", "1e3", false},
        {"--frames", "5.0", false},
        {"--frames", "", false},
        {"--frames", "2147483648", false},
        {"--frames", "99999999999999999999", false},
        {"--level-index", "0", true},
        {"--level-index", "1000000", true},
        {"--level-index", "1000001", false},
        {"--level-index", "-0", true},
        {"--level-index", "3 ", false},
        {"--level-index", "٣", false},
        {"--size", "64x64", true},
        {"--size", "8192x8192", true},
        {"--size", "63x64", false},
        {"--size", "64x8193", false},
        {"--size", "64x64x", false},
        {"--size", "x64", false},
        {"--size", "64x", false},
        {"--size", "64X64", false},
        {"--size", " 64x64", false},
        {"--size", "64x 64", false},
        {"--size", "64x64 ", false},
        {"--size", "64*64", false},
        {"--safe-area", "47,0,34,0", true},
        {"--safe-area", "0,0,0,4096", true},
        {"--safe-area", "0,0,0,4097", false},
        {"--safe-area", "47,0,34", false},
        {"--safe-area", "47,0,34,0,", false},
        {"--safe-area", "47,0,,0", false},
        {"--safe-area", "-1,0,0,0", false},
        {"--safe-area", "1 ,0,0,0", false},
        {"--quality", "performance", true},
        {"--quality", "quality", true},
        {"--quality", "Quality", false},
        {"--quality", "fast", false},
    };
    // Each row is parsed on its own, so a refusal cannot carry over to the next one.
    for (const Case& c : cases) {
        const auto r = parseOptions({c.option, c.value});
        EXPECT_EQ(r.error.empty(), c.accepted) << c.option << " '" << c.value << "': " << r.error;
        // The message must quote the refused text. The empty --frames value is found in any
        // message, so for that row only the refusal itself is checked.
        if (!c.accepted) {
            EXPECT_NE(r.error.find(c.value), std::string::npos) << r.error;
        }
    }
    // A refused value leaves the default in place.
    EXPECT_EQ(parseOptions({"--frames", "5x"}).options.frames, 0);
    // A size is taken whole or not at all: 100 would pass as a width, but the height 5 is under
    // 64, so the width stays at its default of 450 instead of becoming 100.
    EXPECT_EQ(parseOptions({"--size", "100x5"}).options.width, 450);
    // Four different numbers, so that two swapped sides would show; the array keeps the order of
    // the command line.
    const auto insets = parseOptions({"--safe-area", "47,1,34,2"}).options.safeArea;
    ASSERT_TRUE(insets.has_value());
    EXPECT_EQ(*insets, (std::array<int, 4>{47, 1, 34, 2}));
    // The quality names end up as a shader level of detail: performance gives 201 and quality
    // gives 1000.
    EXPECT_EQ(parseOptions({"--quality", "performance"}).options.shaderLOD, 201);
    EXPECT_EQ(parseOptions({"--quality", "quality"}).options.shaderLOD, 1000);
}

// The mode and the language are given with capitals and must come back in lower case, unlike
// --quality, which refuses "Quality".
TEST(Options, ReadsTheModeTheLevelNumberAndTheLanguage) {
    const auto r = parseOptions({"--mode", "Challenges", "--level-index", "3", "--lang", "FR"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.mode.value_or(""), "challenges");
    EXPECT_EQ(r.options.levelIndex.value_or(-1), 3);
    EXPECT_EQ(r.options.lang.value_or(""), "fr");
    // In the last row both options are valid alone; it is refused because a level may be named by
    // file or by number, not both.
    const std::vector<std::vector<std::string>> bad = {{"--mode", "none"},
                                                       {"--mode", "arcade"},
                                                       {"--level-index", "-1"},
                                                       {"--lang", "de"},
                                                       {"--level", "a.json", "--level-index", "0"}};
    for (const auto& args : bad)
        EXPECT_NE(parseOptions(args).error, "") << args[0] << " " << args[1];
}

// Blanks and tabs between letters are dropped, while a lower-case letter is refused. A refusal
// returns nothing and puts its reason in the error.
TEST(Moves, ReadTheSixLettersAndNameARefusedByteReadably) {
    std::string error;
    EXPECT_EQ(parseMoves("RR W\tDLU", error).value_or("?"), "RRWDLU");
    EXPECT_EQ(parseMoves("RZ Z", error).value_or("?"), "RZZ");
    // An empty text is a valid list of no moves; a refusal would show here as "?".
    EXPECT_EQ(parseMoves("", error).value_or("?"), "");
    const struct {
        const char* text;
        const char* shown;
    } bad[] = {{"RX", "'X'"}, {"r", "'r'"}, {"R\x1b[2J", "'\\x1b'"}, {"\xc3\xa9", "'\\xc3'"}};
    for (const auto& b : bad) {
        // The error is cleared because all rows share one string. It must begin with the first
        // refused byte: in the third row R passes and the escape byte is shown as \x1b, and of the
        // two bytes of é only \xc3 is named.
        error.clear();
        EXPECT_FALSE(parseMoves(b.text, error)) << b.text;
        EXPECT_EQ(error.rfind(b.shown, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace zelvane::app
