// The record-to-JSON form of content files (levels, index, translations, editor files):
// positions as {"x","y","z"} floats, integer triples as {"x","y","z"} integers, BoundsInt as
// {"m_Position", "m_Size"}; readers that name the member path of whatever is wrong; and the
// text writer of that form, which keeps member order and writes 32-bit floats by their
// shortest decimal form (0.7f is written 0.7, not 0.699999988).
#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace zelvane::platform {

// A value of the wrong type, out of range or missing where required. The message starts with
// the member path: "bounds.m_Size.x: expected an integer, got a string".
class JsonFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json_form {

// Ordered so that members are written in the order in which they were added.
using Json = nlohmann::ordered_json;

// The shortest decimal text that reads back as exactly `value` ("0.7", "-3.0", "1e-05");
// whole numbers keep a ".0" so that they read as floats. Non-finite values give "0.0"
// (JSON has no form for them).
std::string formatFloat(float value);

// The JSON text of `value`: members in their stored order; numbers that are exact 32-bit
// floats in their shortest float form (every number of a content record is one); strings
// with invalid UTF-8 repaired (U+FFFD). Indented: 4 spaces, one member or element per line.
std::string write(const Json& value, bool indented);

Json toJson(Vec3 v);
Json toJson(Vec3Int v);
// {"m_Position": {...}, "m_Size": {...}}.
Json toJson(const BoundsInt& b);

// Member paths for messages: join("bounds", "m_Size") is "bounds.m_Size" (the empty path
// gives just the key); index("tiles", 3) is "tiles[3]".
std::string join(std::string_view path, std::string_view key);
std::string index(std::string_view path, size_t i);

// How a value is named in messages: "a string", "an integer", "a number", "an object",
// "an array", "a boolean", "null".
template <class J>
std::string describe(const J& value);

// Readers. `path` names the value itself in messages. Each throws JsonFormError on a value
// of another type; integers must fit a signed 32-bit integer; floats accept any JSON number
// within float range. Members missing from a position, triple or bounds keep their default
// (0), as the serialiser does for any member a file lacks.
template <class J>
int readInt(const J& value, std::string_view path);
template <class J>
float readFloat(const J& value, std::string_view path);
template <class J>
bool readBool(const J& value, std::string_view path);
template <class J>
std::string readString(const J& value, std::string_view path);
template <class J>
Vec3 readVec3(const J& value, std::string_view path);
template <class J>
Vec3Int readVec3Int(const J& value, std::string_view path);
template <class J>
BoundsInt readBoundsInt(const J& value, std::string_view path);

// Throws unless the value is an object / an array; returns it for chaining.
template <class J>
const J& expectObject(const J& value, std::string_view path);
template <class J>
const J& expectArray(const J& value, std::string_view path);
// The member `key` of an object, or null when absent (the object itself is checked).
template <class J>
const J* findMember(const J& object, std::string_view key, std::string_view path);
// The member `key` of an object; throws "<path>.<key>: missing" when absent.
template <class J>
const J& requireMember(const J& object, std::string_view key, std::string_view path);

// `text` for a message: every byte that is not printable ASCII (control bytes such as ESC,
// line breaks, NUL, and the bytes of non-ASCII letters) shown as '?', so that quoted file
// content can neither colour a terminal nor forge a log line.
std::string printable(std::string_view text);

// A reader's exception worded for a log line: nlohmann's message without its
// "[json.exception.parse_error.101] " tag, the bytes of its excerpt of the text that are not
// printable ASCII shown as '?' (a damaged file may hold anything).
std::string problemText(const std::exception& e);

}  // namespace json_form
}  // namespace zelvane::platform
