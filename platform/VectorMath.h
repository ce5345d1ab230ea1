/*
 * Plain float value types with constexpr arithmetic that return new values and hold no shared
 * state. Vectors add, subtract and scale by component, and the helpers below build on them, as
 * Distance does on the difference and its Length.
 */
#pragma once
// 2D and 3D vectors, colours and the float helpers the client uses.
#include <algorithm>
#include <cmath>

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Multiplies axis by axis, unlike operator*, which applies one factor to all three.
    constexpr Vec3 Scale(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    // Exact float comparison; use Near on the components where rounding may have crept in.
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 One() { return {1, 1, 1}; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
};

namespace VectorMath {

// t is not limited to 0..1: Lerp(2, 4, 1.5) gives 5. Pass t through Clamp01 where overshoot is
// unwanted.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
// The tolerance is absolute and inclusive, so large values need a larger eps.
inline bool Near(float a, float b, float eps = 1e-4f) { return std::fabs(a - b) <= eps; }

}  // namespace VectorMath
