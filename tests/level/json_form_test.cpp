// The content files' JSON form: float text, the ordered writer and the typed readers.
#include "platform/json_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace zelvane::platform {
namespace {

namespace jf = json_form;

// Compared as exact text, so the form matters as well as the value: whole numbers keep a ".0",
// negative zero keeps its sign, and exponents have at least two digits.
TEST(JsonFormTest, FloatsAreWrittenByTheirShortestForm) {
    const std::pair<float, const char*> cases[] = {
        {0.7f, "0.7"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {3.0f, "3.0"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {1e-5f, "1e-05"},
        {16777216.0f, "16777216.0"},
        {123456.79f, "123456.79"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(jf::formatFloat(value), text) << text;
    // JSON has no literal for infinity.
    EXPECT_EQ(jf::formatFloat(INFINITY), "null");
}

// The fixed seed makes each run draw the same bit patterns, so a failure can be reproduced.
TEST(JsonFormTest, FloatTextReadsBackExactlyAndNoShorterTextWould) {
    std::mt19937 rng(99);
    for (int i = 0; i < 100000; ++i) {
        uint32_t bits = rng();
        float f;
        // Copying raw bits reaches subnormals, both signs and the whole exponent range, which a
        // uniform draw of values would hardly touch.
        std::memcpy(&f, &bits, sizeof f);
        // NaN never compares equal to itself, and infinity has no number text to read back.
        if (!std::isfinite(f)) continue;
        const std::string text = jf::formatFloat(f);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
        // As few significant digits as the shortest %g form that reads back.
        std::string digits;
        // The exponent is cut off first because its digits are not significant; without an 'e',
        // find gives npos and the whole text is kept.
        for (char c : text.substr(0, text.find('e')))
            if (c >= '0' && c <= '9') digits += c;
        // Zeros at either end only place the decimal point: "0.7" gives "07", then "7". For "0.0"
        // the search finds nothing, so min limits the erase to the whole string.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        digits.erase(digits.find_last_not_of('0') + 1);
        int shortest = 1;
        char probe[64];
        // The loop needs no upper bound, since nine significant digits are enough to read any
        // finite float back.
        for (;; ++shortest) {
            std::snprintf(probe, sizeof probe, "%.*g", shortest, static_cast<double>(f));
            if (std::strtof(probe, nullptr) == f) break;
        }
        // At most, not equal: %g tries only the nearest decimal of each length, while another of
        // the same length may also read back. Zero leaves no digits and counts as one.
        ASSERT_LE(static_cast<int>(std::max<size_t>(digits.size(), 1)), shortest)
            << text << " vs " << probe;
    }
}

TEST(JsonFormTest, WriterKeepsMemberOrderAndIndentsByFour) {
    // The keys are added out of alphabetical order, so a writer that sorted them would fail.
    jf::Json j = jf::Json::object();
    j["z"] = 1;
    j["a"] = jf::toJson(Vec3{0.7f, -1, 2.5f});
    j["m"] = jf::Json::array({"x", jf::Json::object(), jf::Json::array()});
    j["b"] = jf::toJson(BoundsInt{{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(jf::write(j, false),
              R"({"z":1,"a":{"x":0.7,"y":-1.0,"z":2.5},"m":["x",{},[]],)"
              R"("b":{"m_Position":{"x":1,"y":2,"z":3},"m_Size":{"x":4,"y":5,"z":6}}})");
    jf::Json small = jf::Json::object();
    small["k"] = jf::Json::array({1, true});
    small["t"] = "a\"\n";
    EXPECT_EQ(jf::write(small, true),
              "{\n    \"k\": [\n        1,\n        true\n    ],\n    \"t\": \"a\\\"\\n\"\n}");
    // Invalid UTF-8 is repaired, not thrown.
    EXPECT_EQ(jf::write(jf::Json("a\xFF"), false), "\"a\xEF\xBF\xBD\"");
}

TEST(JsonFormTest, ReadersNameThePathAndTheProblem) {
    using nlohmann::json;
    // Gives the error's message, or "no error" when the reader accepts the value, so wrongly
    // accepted input fails the comparison too.
    auto problem = [](auto read) {
        try {
            read();
        } catch (const JsonFormError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The missing y and z of m_Position are no error, so the first problem reported is the string
    // in m_Size.
    const json bounds = json::parse(R"({"m_Position": {"x": 1}, "m_Size": {"x": "3"}})");
    EXPECT_EQ(problem([&] { jf::readBoundsInt(bounds, "bounds"); }),
              "bounds.m_Size.x: expected an integer, got a string");
    // 2^32 has 32 zero low bits, so a plain narrowing would quietly give 0.
    EXPECT_EQ(problem([&] { jf::readInt(json(4294967296LL), "n"); }),
              "n: expected a 32-bit integer, got 4294967296");
    EXPECT_EQ(problem([&] { jf::readInt(json(-2147483649LL), "n"); }),
              "n: expected a 32-bit integer, got -2147483649");
    EXPECT_EQ(problem([&] { jf::readInt(json(1.5), "n"); }), "n: expected an integer, got 1.5");
    // 1e39 is finite as a double but above the largest float, about 3.4e38.
    EXPECT_EQ(problem([&] { jf::readFloat(json(1e39), "p.x"); }),
              "p.x: expected a number within float range, got 1e+39");
    EXPECT_EQ(problem([&] { jf::readFloat(json(nullptr), "p.x"); }),
              "p.x: expected a number, got null");
    EXPECT_EQ(problem([&] { jf::readVec3(json::array(), "start"); }),
              "start: expected an object, got an array");
    EXPECT_EQ(problem([&] { jf::requireMember(json::object(), "tiles", "level"); }),
              "level.tiles: missing");
    EXPECT_EQ(problem([&] { jf::readString(json(true), jf::index("names", 2)); }),
              "names[2]: expected a string, got a boolean");

    // Missing members keep their defaults; integers read as floats; both DOM flavours.
    EXPECT_EQ(jf::readVec3(json::parse(R"({"y": 2})"), "p"), (Vec3{0, 2, 0}));
    EXPECT_EQ(jf::readBoundsInt(json::object(), "b"), BoundsInt{});
    EXPECT_EQ(jf::readVec3Int(nlohmann::ordered_json::parse(R"({"z": -4})"), "c"),
              (Vec3Int{0, 0, -4}));
    // The largest 32-bit value is still accepted.
    EXPECT_EQ(jf::readInt(json(2147483647), "n"), 2147483647);
    EXPECT_FLOAT_EQ(jf::readFloat(json(-3), "n"), -3.f);
}

}  // namespace
}  // namespace zelvane::platform
