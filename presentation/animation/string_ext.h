// Text helpers for UTF-8 strings whose lengths are counted the way the interface counts them:
// in UTF-16 code units.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

namespace zelvane::animation::StringExt {

// `value` itself when it is empty or at most maxLength UTF-16 code units long (a code point
// above U+FFFF counts 2); otherwise its longest prefix of at most maxLength units. A cut that
// would split a surrogate pair drops that whole code point, so the result is always valid
// UTF-8 (invalid input bytes count one unit each and are copied as they are). A negative
// maxLength counts as 0.
std::string Truncate(const std::string& value, int maxLength);

// The same for a text that may be absent: an absent text stays absent.
template <class T>
requires std::is_same_v<T, std::optional<std::string>> std::optional<std::string> Truncate(
    const T& value, int maxLength) {
    if (!value) return std::nullopt;
    return Truncate(*value, maxLength);
}

}  // namespace zelvane::animation::StringExt
