/*
 * Provides three-component float arithmetic plus the geometric helpers built on it: directions,
 * angles, projection and bounded movement. Values are passed by copy and only the compound
 * assignments, indexing and Normalize change one in place. Helpers that divide by a length first
 * deal with the zero or near-zero case, so they return a defined vector or angle there.
 */
#pragma once
// Three-component float vector: positions, directions, scales, Euler angles (degrees).
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine/Mathf.h"
#include "platform/engine/Vector2.h"

namespace Engine {

struct Vector3 {
  float x = 0.f, y = 0.f, z = 0.f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.f) : x(x_), y(y_), z(z_) {}
  // The conversions to and from Vector2 are implicit: coming in sets z to 0, going out drops z, so
  // a round trip loses depth.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.f) {}
  constexpr operator Vector2() const { return {x, y}; }

  static const Vector3 zero, one, up, down, left, right, forward, back;

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const {
    float m = magnitude();
    // A length of 1e-5 or less gives the zero vector, so a caller cannot count on a unit result.
    return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
  }
  void Normalize() { *this = normalized(); }
  // Any index other than 0 or 1 reaches z, without a range check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of operands sets the sign: right x up gives forward, up x right gives back.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
  // From the origin towards (3, 4, 0) with a limit of 2, the distance is 5 and the scale 0.4,
  // giving (1.2, 1.6, 0). A negative limit moves away from the target.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    Vector3 d(target.x - current.x, target.y - current.y, target.z - current.z);
    float m = d.magnitude();
    // Returning the target itself prevents overshoot and lands exactly; the zero test protects the
    // division when the limit is negative.
    if (m <= maxDistance || m == 0.f) return target;
    float s = maxDistance / m;
    return {current.x + d.x * s, current.y + d.y * s, current.z + d.z * s};
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float m = v.magnitude();
    // Only longer vectors are scaled: (3, 4, 0) limited to 2.5 becomes (1.5, 2, 0).
    if (m <= maxLength || m == 0.f) return v;
    float s = maxLength / m;
    return {v.x * s, v.y * s, v.z * s};
  }
  // Unsigned angle between two directions, in degrees.
  static float Angle(Vector3 a, Vector3 b) {
    // One root of the product of squared lengths equals the product of both lengths, so the inputs
    // need not be normalized.
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0.f;
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
    return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.f, 1.f)) * Mathf::Rad2Deg;
  }
  // Angle from `from` to `to` in degrees, positive when axis . (from x to) >= 0.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float angle = Angle(from, to);
    // From right to up is +90 around forward and -90 around back. An axis perpendicular to the
    // cross product gives 0 and counts as positive.
    return Dot(axis, Cross(from, to)) >= 0.f ? angle : -angle;
  }
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    float n = Dot(onNormal, onNormal);
    if (n < 1e-15f) return {};
    // Dividing by the squared length lets onNormal have any length: (2, 3, 0) onto (0, 2, 0) gives
    // 6 / 4 = 1.5 and so (0, 3, 0).
    float s = Dot(v, onNormal) / n;
    return {onNormal.x * s, onNormal.y * s, onNormal.z * s};
  }

  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

  std::string ToString() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", x, y, z);
    return buf;
  }
};

inline constexpr Vector3 Vector3::zero{0.f, 0.f, 0.f};
inline constexpr Vector3 Vector3::one{1.f, 1.f, 1.f};
inline constexpr Vector3 Vector3::up{0.f, 1.f, 0.f};
inline constexpr Vector3 Vector3::down{0.f, -1.f, 0.f};
inline constexpr Vector3 Vector3::left{-1.f, 0.f, 0.f};
inline constexpr Vector3 Vector3::right{1.f, 0.f, 0.f};
inline constexpr Vector3 Vector3::forward{0.f, 0.f, 1.f};
inline constexpr Vector3 Vector3::back{0.f, 0.f, -1.f};

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
// Equal when the difference is below 1e-5 in length, as the engine compares vectors.
inline bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < 1e-10f; }
// Shares the tolerance of ==, so tiny differences do not count as a change.
inline bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

}  // namespace Engine
