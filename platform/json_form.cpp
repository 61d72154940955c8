// The content files' JSON form: shortest float text, the ordered writer, typed readers.
#include "platform/json_form.h"

#include <fmt/format.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zelvane::platform::json_form {

namespace {

// Writes JSON trees as text in a fixed number format and reads typed values back out of them.
// write() hands one growing string down through writeValue(), which calls itself for nested
// values. The readers check type and range before they convert, and throw through fail() on a
// mismatch. Each takes the path of its value, which callers extend with join() and index() on the
// way down, so an error can name its place, such as "m_Position.x".
bool looksWhole(const std::string& text) { return text.find_first_of(".eE") == std::string::npos; }

// Gives the shortest text that reads back as the same double, with ".0" added to whole numbers so
// that they stay floats when parsed: 3 becomes "3.0", while "1e+30" is left alone. Infinity and
// NaN have no JSON form and must leave first, or "inf" would pass for a whole number and become
// "inf.0".
std::string formatDouble(double value) {
    if (!std::isfinite(value)) return "null";
    std::string text = fmt::format("{}", value);
    if (looksWhole(text)) text += ".0";
    return text;
}

void writeString(std::string& out, const std::string& s) {
    // nlohmann's escaping, with invalid UTF-8 replaced instead of throwing.
    out += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Adds nothing in compact form; otherwise a line break and four spaces for each level, so depth 2
// gives eight.
void newline(std::string& out, bool indented, int depth) {
    if (!indented) return;
    out += '\n';
    out.append(static_cast<size_t>(depth) * 4, ' ');
}

// Appends v to out, with members in the order the object itself iterates them. depth is the level
// of v's own closing bracket; its contents go one deeper.
void writeValue(std::string& out, const Json& v, bool indented, int depth) {
    switch (v.type()) {
        case Json::value_t::object: {
            // Without this, an empty object in indented form would be split over two lines.
            if (v.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                // The comma goes before each member but the first, so none is left hanging before
                // the closing brace.
                if (!first) out += ',';
                first = false;
                newline(out, indented, depth + 1);
                writeString(out, it.key());
                out += indented ? ": " : ":";
                writeValue(out, it.value(), indented, depth + 1);
            }
            newline(out, indented, depth);
            out += '}';
            return;
        }
        case Json::value_t::array: {
            if (v.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ',';
                first = false;
                newline(out, indented, depth + 1);
                writeValue(out, e, indented, depth + 1);
            }
            newline(out, indented, depth);
            out += ']';
            return;
        }
        case Json::value_t::string:
            writeString(out, v.get_ref<const std::string&>());
            return;
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::number_integer:
            // Integers get no ".0", which keeps them apart from floats when the text is read
            // again.
            out += fmt::format("{}", v.get<std::int64_t>());
            return;
        case Json::value_t::number_unsigned:
            out += fmt::format("{}", v.get<std::uint64_t>());
            return;
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            // The float 0.1f held as a double is 0.10000000149011612. It survives the trip to
            // float and back, so it is written as "0.1" and not with all those digits.
            const auto f = static_cast<float>(d);
            // Every number of a content record is a float; a double that is not one exactly
            // keeps its own shortest form.
            out +=
                std::isfinite(d) && static_cast<double>(f) == d ? formatFloat(f) : formatDouble(d);
            return;
        }
        case Json::value_t::null:
        case Json::value_t::binary:
        case Json::value_t::discarded:
            // Neither binary nor discarded values have a JSON text, so they share null's.
            out += "null";
            return;
    }
}

// Does not return, which is why readers can end in a call to it without a return value. An empty
// path stands for the root, and the message then goes without a prefix.
[[noreturn]] void fail(std::string_view path, const std::string& problem) {
    if (path.empty()) throw JsonFormError(problem);
    throw JsonFormError(fmt::format("{}: {}", path, problem));
}

template <class J>
std::string numberText(const J& v) {
    return formatDouble(v.template get<double>());
}

}  // namespace

// Works at float precision: 0.1f gives "0.1", where the same value passed to formatDouble() would
// show its double digits.
std::string formatFloat(float value) {
    if (!std::isfinite(value)) return "null";
    std::string text = fmt::format("{}", value);  // fmt prints floats shortest-first
    if (looksWhole(text)) text += ".0";
    return text;
}

// The text ends at the last bracket or value, with no line break after it.
std::string write(const Json& value, bool indented) {
    std::string out;
    writeValue(out, value, indented, 0);
    return out;
}

Json toJson(Vec3 v) {
    Json j = Json::object();
    // Widening to double is exact, so writeValue() gets the same float back and prints its short
    // form.
    j["x"] = static_cast<double>(v.x);
    j["y"] = static_cast<double>(v.y);
    j["z"] = static_cast<double>(v.z);
    return j;
}

// The parts go in without a cast to double, since readInt() refuses a float such as 2.0.
Json toJson(Vec3Int v) {
    Json j = Json::object();
    j["x"] = v.x;
    j["y"] = v.y;
    j["z"] = v.z;
    return j;
}

Json toJson(const BoundsInt& b) {
    Json j = Json::object();
    // The keys here and in readBoundsInt() must stay the same, or a written box would read back
    // with default values.
    j["m_Position"] = toJson(b.position);
    j["m_Size"] = toJson(b.size);
    return j;
}

// "a" and "b" give "a.b"; at the root the key stands alone, without a leading dot.
std::string join(std::string_view path, std::string_view key) {
    if (path.empty()) return std::string(key);
    std::string out;
    out.reserve(path.size() + 1 + key.size());
    out.append(path);
    out += '.';
    out.append(key);
    return out;
}

// "cells" and 2 give "cells[2]"; the index counts from 0.
std::string index(std::string_view path, size_t i) { return fmt::format("{}[{}]", path, i); }

template <class J>
std::string describe(const J& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    // True for signed and unsigned integers alike, so both get the same words.
    if (v.is_number_integer()) return "an integer";
    if (v.is_number_float()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "an array";
    if (v.is_object()) return "an object";
    return "binary data";
}

template <class J>
int readInt(const J& v, std::string_view path) {
    // Unsigned comes first because is_number_integer() is true for it too, and a huge value read
    // as int64 would turn negative. For example, 3000000000 is above 2147483647 and fails here.
    if (v.is_number_unsigned()) {
        const auto u = v.template get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            fail(path, fmt::format("expected a 32-bit integer, got {}", u));
        return static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        // Negative numbers arrive here from the parser, but a tree built in code can hold positive
        // ones as signed too, so both ends are checked.
        const auto i = v.template get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() ||
            i > std::numeric_limits<std::int32_t>::max())
            fail(path, fmt::format("expected a 32-bit integer, got {}", i));
        return static_cast<int>(i);
    }
    // A float is refused even when it is whole: 2.0 is an error, not 2.
    if (v.is_number_float()) fail(path, "expected an integer, got " + numberText(v));
    fail(path, "expected an integer, got " + describe(v));
}

template <class J>
float readFloat(const J& v, std::string_view path) {
    // Integers are accepted as well, so 3 and 3.0 both read as 3.0f.
    if (!v.is_number()) fail(path, "expected a number, got " + describe(v));
    const double d = v.template get<double>();
    // Tested before the cast, because converting a double beyond float range is undefined in C++;
    // 1e39 fails here. Digits a float cannot hold are simply rounded off.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX))
        fail(path, "expected a number within float range, got " + numberText(v));
    return static_cast<float>(d);
}

template <class J>
bool readBool(const J& v, std::string_view path) {
    // No conversion from numbers or strings: 0, 1 and "true" are errors.
    if (!v.is_boolean()) fail(path, "expected a boolean, got " + describe(v));
    return v.template get<bool>();
}

template <class J>
std::string readString(const J& v, std::string_view path) {
    if (!v.is_string()) fail(path, "expected a string, got " + describe(v));
    return v.template get<std::string>();
}

// Returns the reference it was given, so the check can sit inside an expression; the result lives
// only as long as v.
template <class J>
const J& expectObject(const J& v, std::string_view path) {
    if (!v.is_object()) fail(path, "expected an object, got " + describe(v));
    return v;
}

template <class J>
const J& expectArray(const J& v, std::string_view path) {
    if (!v.is_array()) fail(path, "expected an array, got " + describe(v));
    return v;
}

// Null means the key is absent; a member whose value is JSON null still gives a pointer. A value
// that is not an object throws. The pointer leads into object and goes stale when that changes.
template <class J>
const J* findMember(const J& object, std::string_view key, std::string_view path) {
    expectObject(object, path);
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

template <class J>
const J& requireMember(const J& object, std::string_view key, std::string_view path) {
    if (const J* m = findMember(object, key, path)) return *m;
    // The path names the absent member itself: a missing "x" under "m_Size" reads "m_Size.x:
    // missing".
    fail(join(path, key), "missing");
}

// A missing part keeps the value a new Vec3 has, and other keys are ignored; a part of the wrong
// type throws.
template <class J>
Vec3 readVec3(const J& v, std::string_view path) {
    Vec3 out;
    if (const J* m = findMember(v, "x", path)) out.x = readFloat(*m, join(path, "x"));
    if (const J* m = findMember(v, "y", path)) out.y = readFloat(*m, join(path, "y"));
    if (const J* m = findMember(v, "z", path)) out.z = readFloat(*m, join(path, "z"));
    return out;
}

template <class J>
Vec3Int readVec3Int(const J& v, std::string_view path) {
    Vec3Int out;
    if (const J* m = findMember(v, "x", path)) out.x = readInt(*m, join(path, "x"));
    if (const J* m = findMember(v, "y", path)) out.y = readInt(*m, join(path, "y"));
    if (const J* m = findMember(v, "z", path)) out.z = readInt(*m, join(path, "z"));
    return out;
}

template <class J>
BoundsInt readBoundsInt(const J& v, std::string_view path) {
    BoundsInt out;
    if (const J* m = findMember(v, "m_Position", path))
        out.position = readVec3Int(*m, join(path, "m_Position"));
    if (const J* m = findMember(v, "m_Size", path))
        out.size = readVec3Int(*m, join(path, "m_Size"));
    return out;
}

// Both DOM flavours: ordered (written files) and sorted (general reads).
#define ZELVANE_JSON_FORM_INSTANTIATE(J)                                           \
    template std::string describe<J>(const J&);                                    \
    template int readInt<J>(const J&, std::string_view);                           \
    template float readFloat<J>(const J&, std::string_view);                       \
    template bool readBool<J>(const J&, std::string_view);                         \
    template std::string readString<J>(const J&, std::string_view);                \
    template Vec3 readVec3<J>(const J&, std::string_view);                         \
    template Vec3Int readVec3Int<J>(const J&, std::string_view);                   \
    template BoundsInt readBoundsInt<J>(const J&, std::string_view);               \
    template const J& expectObject<J>(const J&, std::string_view);                 \
    template const J& expectArray<J>(const J&, std::string_view);                  \
    template const J* findMember<J>(const J&, std::string_view, std::string_view); \
    template const J& requireMember<J>(const J&, std::string_view, std::string_view);

// The template bodies are in this .cpp, so other sources can link only against the types
// instantiated here. A new public reader needs its line in the macro.
ZELVANE_JSON_FORM_INSTANTIATE(nlohmann::json)
ZELVANE_JSON_FORM_INSTANTIATE(nlohmann::ordered_json)

#undef ZELVANE_JSON_FORM_INSTANTIATE

std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return out;
}

std::string problemText(const std::exception& e) {
    std::string_view what = e.what();
    // nlohmann's messages open with a tag: "[json.exception.parse_error.101] parse error" is cut
    // to "parse error". The 16 is the length of the compared prefix; messages of other exceptions
    // keep their full text.
    if (what.substr(0, 16) == "[json.exception.") {
        const size_t close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    return printable(what);
}

}  // namespace zelvane::platform::json_form
