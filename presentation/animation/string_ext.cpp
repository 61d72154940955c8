// UTF-16-length truncation of UTF-8 text.
#include "presentation/animation/string_ext.h"

#include <cstddef>

namespace zelvane::animation::StringExt {

namespace {

// Bytes of the well-formed UTF-8 sequence starting at `i`, or 0 when the bytes there are not
// one (a stray continuation byte, an overlong form, a surrogate, a truncated sequence...).
size_t sequenceLength(const std::string& s, size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
        if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) return 0;
    for (size_t k = 2; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return len;
}

}  // namespace

std::string Truncate(const std::string& value, int maxLength) {
    const size_t limit = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
    size_t units = 0;
    size_t cut = 0;  // bytes of the longest prefix that fits
    for (size_t i = 0; i < value.size();) {
        const size_t len = sequenceLength(value, i);
        const size_t step = len == 0 ? 1 : len;
        units += len == 4 ? 2 : 1;
        if (units > limit) return value.substr(0, cut);
        i += step;
        cut = i;
    }
    return value;
}

}  // namespace zelvane::animation::StringExt
