/*
 * Provides the small value types for points, sizes, rectangles and transforms. Simple arithmetic
 * is inline and mostly constexpr, while the longer calculations are only declared. Compound
 * operators are written through the plain ones, so each formula exists once. Equality compares
 * floats exactly; fuzzyEquals is there for computed points. Angles are in radians throughout, and
 * the two helpers at the end convert from and to degrees.
 */
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Nothing guards against a zero divisor here; getNormalized checks the length before it
    // divides.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { return *this = *this + o; }
    Vec2& operator-=(const Vec2& o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Enough for comparing distances, and it saves the square root.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The sign tells on which side the other vector lies: (1, 0) with (0, 1) gives 1, the swapped
    // pair gives -1, and parallel vectors give 0.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    Vec2 getNormalized() const {
        float l = length();
        // A zero vector has no direction and stays zero, which avoids dividing by zero.
        return l > 0 ? *this / l : Vec2();
    }
    // Angle of the vector from the x axis, in radians.
    float getAngle() const { return std::atan2(y, x); }
    // Rotates by `radians` around `pivot`.
    Vec2 rotateByAngle(const Vec2& pivot, float radians) const {
        // The pivot is moved to the origin, the offset turned, and the pivot added back. Turning
        // (2, 1) by a quarter turn around (1, 1) turns the offset (1, 0) into (0, 1) and gives
        // about (1, 2).
        Vec2 d = *this - pivot;
        float c = std::cos(radians), s = std::sin(radians);
        return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    // t is not clamped: from (0, 0) to (10, 20), 0.25 gives (2.5, 5), and 1.5 runs past the end to
    // (15, 30).
    constexpr Vec2 lerp(const Vec2& to, float t) const { return *this + (to - *this) * t; }
    bool fuzzyEquals(const Vec2& o, float epsilon) const {
        // Each axis is checked by itself, so the tolerance is a square: with epsilon 1, (0, 0) and
        // (1, 1) match although they are about 1.41 apart.
        return std::fabs(x - o.x) <= epsilon && std::fabs(y - o.y) <= epsilon;
    }

    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline constexpr Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const {
        return width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    // Explicit, so a size is not taken for a position without the caller asking for it.
    explicit constexpr operator Vec2() const { return {width, height}; }

    static const Size ZERO;
};

// The origin is the corner with the smallest x and y, which holds only while width and height are
// not negative. With a negative width the maximum edge falls below the minimum, and containsPoint
// is false for every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // Edges count as inside.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Tests whether the rectangles lie apart on either axis and negates that. The strict
        // comparisons make touching edges count as an intersection, in line with containsPoint.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWithRect(const Rect& r) const;
    // The overlap, or a zero rectangle when there is none.
    Rect intersection(const Rect& r) const;
    constexpr bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    constexpr bool operator==(const Rect& r) const { return equals(r); }

    static const Rect ZERO;
};

// 4x4 matrix, column-major like GL: m[12], m[13], m[14] hold the translation.
struct Mat4 {
    // The default is the identity, not zeros, so the builders need to set only the cells that
    // differ.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 translation(float x, float y, float z = 0);
    // Depth keeps its scale by default; a factor of 0 here would make the matrix singular.
    static Mat4 scale(float sx, float sy, float sz = 1);
    static Mat4 rotationZ(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float near,
                             float far);

    Mat4 operator*(const Mat4& o) const;
    // The new matrix goes on the right, so it acts on points before the transform already held.
    Mat4& operator*=(const Mat4& o) { return *this = *this * o; }
    bool operator==(const Mat4& o) const;

    Vec2 transformPoint(const Vec2& p) const;
    Vec3 transformPoint(const Vec3& p) const;
    // Axis-aligned bounds of the rectangle's four corners taken through this matrix.
    Rect transformRect(const Rect& r) const;
    // Inverse of a general matrix; identity when it is singular.
    Mat4 getInversed() const;
    bool isIdentity() const;

    static const Mat4 IDENTITY;
};

inline constexpr float degreesToRadians(float d) {
    // The factor is pi / 180, so 90 degrees gives about 1.5708.
    return d * 0.01745329252f;
}
inline constexpr float radiansToDegrees(float r) {
    return r * 57.29577951f;
}

}  // namespace engine
