// Colour parsing and the affine transform.
#include "platform/math.h"

#include <cstring>

namespace zelvane::platform {

namespace {
// Reads hex colours and builds, combines and applies affine transforms. The matrix builders start
// from the identity that a Matrix4x4 holds by default and fill in just the entries that differ;
// operator* chains the results and multiplyPoint applies them to a point.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool Color::fromHex(const char* text, Color& out) {
    if (text == nullptr) return false;
    if (*text == '#') ++text;
    const size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    // Alpha stays 1 when the text has six digits.
    float channel[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        const int hi = hexDigit(text[2 * i]);
        const int lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "80" gives 8 * 16 + 0 = 128, stored as about 0.502.
        channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only once all digits have parsed, so a failure leaves the caller's colour as it was.
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
}

Matrix4x4 Matrix4x4::translation(Vec3 t) {
    Matrix4x4 r;
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::rotationZ(float degrees) {
    const double rad = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    // Quarter turns are exact so that laid cells land where expected.
    auto snap = [](double v) {
        const double r = std::round(v);
        // At 90 degrees the cosine comes out near 6e-17 and becomes 0; at 60 degrees 0.5 is far
        // from a whole number and is kept.
        return std::abs(v - r) < 1e-9 ? r : v;
    };
    const auto c = static_cast<float>(snap(std::cos(rad)));
    const auto s = static_cast<float>(snap(std::sin(rad)));
    Matrix4x4 r;
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            // Points are columns, so in a * b the transform b acts first.
            for (int k = 0; k < 4; ++k) sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Vec3 Matrix4x4::multiplyPoint(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Ignores translation. The exact comparison relies on the snapping in rotationZ: a turn of 360
// degrees still counts as the identity.
bool Matrix4x4::rotationIsIdentity() const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    return true;
}

}  // namespace zelvane::platform
