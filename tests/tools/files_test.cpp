// The level tools' files: stored solutions and the list of shipped levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/rules/level_list.h"
#include "tools/rules/solution_file.h"

namespace zelvane::testing {
namespace {

namespace fs = std::filesystem;
using rules::Solution;

TEST(SolutionFile, WritesAndReadsBackTheSameSolution) {
    // One solution has an empty second string, the other two strings of unequal length, and each
    // value of the optimal flag appears once.
    for (const Solution& s : {Solution{"RRDDW", "", 5, true}, Solution{"RRU", "LLWWD", 5, false}}) {
        const std::string text = rules::writeSolution(s);
        EXPECT_EQ(rules::parseSolution(text, "x.solution.json"), s) << text;
    }
    // The exact text is pinned too, since a round trip would still pass if writer and reader
    // changed their format together.
    EXPECT_EQ(rules::writeSolution({"RD", "", 2, true}),
              "{\n    \"moves\": \"RD\",\n    \"moves2\": \"\",\n    \"turns\": 2,\n    "
              "\"optimal\": true\n}\n");
    EXPECT_EQ(rules::solutionPathFor("Levels/story/debut.json"),
              "Levels/story/debut.solution.json");
}

TEST(SolutionFile, RejectsWhatItCannotUseNamingTheFileAndTheProblem) {
    struct Row {
        const char* text;
        // A fragment to be found anywhere in the message, so the wording around it may change.
        const char* problem;
    } rows[] = {
        {"{", "not valid JSON"},
        {"[]", "expected an object"},
        {R"({"moves2": "", "turns": 1, "optimal": true})", "\"moves\" is missing"},
        {R"({"moves": "RX", "moves2": "", "turns": 1, "optimal": true})",
         "'X', which is not a move"},
        {R"({"moves": "R", "moves2": "", "turns": "1", "optimal": true})", "\"turns\" must be"},
        {R"({"moves": "R", "moves2": "", "turns": 1, "optimal": 1})", "\"optimal\" must be"},
    };
    for (const Row& r : rows) {
        try {
            rules::parseSolution(r.text, "a.solution.json");
            // Reached only when nothing was thrown. It does not stop the loop, so the remaining
            // rows still run; an exception of another type is not caught here and ends the test.
            ADD_FAILURE() << "accepted " << r.text;
        } catch (const rules::SolutionFormatError& e) {
            const std::string what = e.what();
            // With a start position of 0, rfind can match only at index 0, which makes this a test
            // that the message begins with the file name.
            EXPECT_EQ(what.rfind("a.solution.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(r.problem), std::string::npos) << what;
        }
    }
}

class LevelList : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("zelvane-level-list-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Levels/story");
        fs::create_directories(root_ / "Levels/multi");
        // Created out of order, with a solution and a text file that the listing must leave out.
        for (const char* f :
             {"Levels/story/b.json", "Levels/story/a.json", "Levels/story/a.solution.json",
              "Levels/multi/c.json", "Levels/multi/notes.txt"})
            std::ofstream(root_ / f) << "{}";
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(LevelList, IsTheIndexInItsOrderOrElseEveryLevelFileSorted) {
    // There is no index.json yet, so the folders are searched; "multi" sorts before "story".
    EXPECT_EQ(rules::shippedLevels(root_.string()),
              (std::vector<std::string>{"Levels/multi/c.json", "Levels/story/a.json",
                                        "Levels/story/b.json"}));
    // The index puts b before c and omits a.json, which exists on disk: the result must follow it
    // without sorting or adding files. The temporary stream closes at the end of the statement, so
    // the text is written before the next call.
    std::ofstream(root_ / "index.json")
        << R"({"levels": ["Levels/story/b.json", "Levels/multi/c.json"], "langs": []})";
    EXPECT_EQ(rules::shippedLevels(root_.string()),
              (std::vector<std::string>{"Levels/story/b.json", "Levels/multi/c.json"}));
    // Opening the stream truncates the earlier index. One without "levels" must throw, not fall
    // back to the folder search.
    std::ofstream(root_ / "index.json") << R"({"langs": []})";
    EXPECT_THROW(rules::shippedLevels(root_.string()), std::runtime_error);
}

}  // namespace
}  // namespace zelvane::testing
