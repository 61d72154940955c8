// Small value types of the engine layer: vectors, cells, colours, rectangles and the affine
// transform that lays levels onto the grid. Plain data; no allocation.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

namespace zelvane::platform {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec2 xy() const { return {x, y}; }
};

inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }

// Unclamped linear interpolation: t outside [0, 1] extrapolates.
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) {
    return {lerpUnclamped(a.x, b.x, t), lerpUnclamped(a.y, b.y, t), lerpUnclamped(a.z, b.z, t)};
}
// Linear interpolation with t clamped to [0, 1].
inline float clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
inline float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

// A tilemap cell (or any integer triple).
struct Vec3Int {
    int x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3Int&, const Vec3Int&) = default;
    Vec3Int operator+(Vec3Int o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3Int operator-(Vec3Int o) const { return {x - o.x, y - o.y, z - o.z}; }
};

// The cell that contains a world position (each coordinate rounded down).
inline Vec3Int floorToInt(Vec3 p) {
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
            static_cast<int>(std::floor(p.z))};
}
inline Vec3 toVec3(Vec3Int c) {
    return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
}

// A block of cells: the lowest corner and the extents (each >= 0).
struct BoundsInt {
    Vec3Int position;
    Vec3Int size;
    friend bool operator==(const BoundsInt&, const BoundsInt&) = default;
    int volume() const { return size.x * size.y * size.z; }
    Vec3Int max() const { return position + size; }
    bool contains(Vec3Int c) const {
        return c.x >= position.x && c.y >= position.y && c.z >= position.z &&
               c.x < position.x + size.x && c.y < position.y + size.y && c.z < position.z + size.z;
    }
};

// RGBA colour with float channels in [0, 1] (values outside are allowed and clamped on draw).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // From 0xRRGGBB or 0xRRGGBBAA written as a hex text ("#1b2a4a", "#1b2a4acc").
    static bool fromHex(const char* text, Color& out);
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// Distances in from each edge of a rectangle (the screen's safe area: pixels).
struct Insets {
    float top = 0, right = 0, bottom = 0, left = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
};

// A 4x4 affine transform, row-major; the last row is (0, 0, 0, 1).
struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 translation(Vec3 t);
    // Rotation about z by a number of degrees (counter-clockwise).
    static Matrix4x4 rotationZ(float degrees);
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vec3 multiplyPoint(Vec3 p) const;
    // True when the upper-left 3x3 block is exactly the identity.
    bool rotationIsIdentity() const;
};

}  // namespace zelvane::platform

template <>
struct std::hash<zelvane::platform::Vec3Int> {
    size_t operator()(const zelvane::platform::Vec3Int& c) const noexcept {
        auto h = static_cast<uint64_t>(static_cast<uint32_t>(c.x));
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(c.y);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(c.z);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};
