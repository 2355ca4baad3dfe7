/*
 * Plain number types for points, colours and rectangles that own nothing and share no state; the
 * vectors' arithmetic returns a new value and leaves its operands unchanged.
 */
#pragma once
// Small value types shared by every engine module.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Compares as numbers, so 0 equals -0 and a NaN differs from itself; sameBits below decides
    // both the other way.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

// The same two numbers to the bit, a zero's sign too: a write of one over the other changes
// nothing.
inline bool sameBits(Vec2 a, Vec2 b) {
    // Padding bytes would have no set value and could make memcmp tell equal vectors apart.
    static_assert(sizeof(Vec2) == 2 * sizeof(float));
    return std::memcmp(&a, &b, sizeof(Vec2)) == 0;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Spares the square root when only comparing: (3, 4, 0) gives 25, to be held against a squared
    // distance.
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
};

struct Color {
    // A default colour has every channel at 1, not zero as in the other types here.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

struct RectI {
    int x = 0, y = 0, w = 0, h = 0;
};

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool contains(Vec2 p) const {
        // The far edges are outside: with x 0 and w 10, 0 is in and 10 is not, so rectangles side
        // by side don't both claim a point on their shared edge, and zero width or height contains
        // nothing.
        return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
    }
};

} // namespace eng
