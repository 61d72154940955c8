// Truncation counted in UTF-16 code units, never cutting a character in half.
#include "presentation/animation/string_ext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelvane::animation {
namespace {

TEST(StringExt, TruncateKeepsTheFirstUnitsOrTheTextItself) {
    struct Row {
        std::string value;
        int maxLength;
        std::string expected;
    };
    const Row rows[] = {
        {"abcdef", 3, "abc"},
        {"abcdef", 6, "abcdef"},
        {"abcdef", 10, "abcdef"},
        {"abcdef", 0, ""},
        {"abcdef", -2, ""},
        {"", 3, ""},
        {"", 0, ""},
        // é, ✓ and × are one unit each, however many bytes they take.
        {"Café ✓×!", 6, "Café ✓"},
        {"Café ✓×!", 8, "Café ✓×!"},
        {"✓✓✓✓", 2, "✓✓"},
        // 😀 (U+1F600) is a surrogate pair: two units, kept whole or dropped whole.
        {"a😀b", 3, "a😀"},
        {"a😀b", 2, "a"},
        {"a😀b", 4, "a😀b"},
        {"😀😀", 3, "😀"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value + " / " + std::to_string(row.maxLength));
        EXPECT_EQ(StringExt::Truncate(row.value, row.maxLength), row.expected);
    }
}

TEST(StringExt, InvalidBytesCountOneUnitEachAndAreKept) {
    const std::string broken =
        "a\xff\xe2\x9c"
        "b";  // stray byte, then a cut-off ✓
    EXPECT_EQ(StringExt::Truncate(broken, 2), "a\xff");
    EXPECT_EQ(StringExt::Truncate(broken, 4), "a\xff\xe2\x9c");
    EXPECT_EQ(StringExt::Truncate(broken, 5), broken);
}

TEST(StringExt, AnAbsentTextStaysAbsent) {
    EXPECT_EQ(StringExt::Truncate(std::optional<std::string>{}, 3), std::nullopt);
    EXPECT_EQ(StringExt::Truncate(std::optional<std::string>{"abcdef"}, 3),
              std::optional<std::string>{"abc"});
}

}  // namespace
}  // namespace zelvane::animation
