/*
 * Holds the shared constants and the longer rectangle and matrix calculations. Rectangles are
 * combined through their minimum and maximum edges and then turned back into origin and size.
 * Matrix builders start from the identity and fill in only the cells they need, and products,
 * point transforms and the inverse all rely on the same column-major layout. Results are returned
 * as new values, so the operands stay untouched.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

// These have constexpr constructors and constant arguments, so they are ready before any run-time
// initialiser and static objects elsewhere may use them. Anchors are fractions of a size with y
// pointing up, hence 1 for the top.
const Vec2 Vec2::ZERO(0, 0);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0, 0);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0, 1);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1, 0);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1, 1);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0);
const Size Size::ZERO(0, 0);
const Rect Rect::ZERO(0, 0, 0, 0);
const Mat4 Mat4::IDENTITY;

// An empty rectangle still counts as a point to cover: joining (2, 2, 1, 1) with Rect::ZERO gives
// (0, 0, 3, 3), not the first rectangle.
Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect Rect::intersection(const Rect& r) const {
    float minX = std::max(getMinX(), r.getMinX());
    float minY = std::max(getMinY(), r.getMinY());
    float maxX = std::min(getMaxX(), r.getMaxX());
    float maxY = std::min(getMaxY(), r.getMaxY());
    // Without this test, rectangles that lie apart would give a negative size. Ones that only
    // touch pass it: (0, 0, 2, 2) and (2, 0, 2, 2) give (2, 0, 0, 2), which has no width but keeps
    // its place.
    if (maxX < minX || maxY < minY) {
        return Rect::ZERO;
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

Mat4 Mat4::scale(float sx, float sy, float sz) {
    Mat4 t;
    t.m[0] = sx;
    t.m[5] = sy;
    t.m[10] = sz;
    return t;
}

// Positive angles turn the x axis towards the y axis, the same direction as Vec2::rotateByAngle: a
// quarter turn takes (1, 0) to about (0, 1).
Mat4 Mat4::rotationZ(float radians) {
    Mat4 t;
    float c = std::cos(radians), s = std::sin(radians);
    t.m[0] = c;
    t.m[1] = s;
    t.m[4] = -s;
    t.m[5] = c;
    return t;
}

// Maps the given box onto -1 to 1 on each axis. With left 0 and right 800, m[0] is 0.0025 and
// m[12] is -1, so x = 400 lands on 0. The z scale is negative because the view looks down the
// negative z axis: z = -near goes to -1 and z = -far to 1. Opposite sides must differ, or the
// divisions are by zero.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float near, float far) {
    Mat4 t;
    t.m[0] = 2 / (right - left);
    t.m[5] = 2 / (top - bottom);
    t.m[10] = -2 / (far - near);
    t.m[12] = -(right + left) / (right - left);
    t.m[13] = -(top + bottom) / (top - bottom);
    t.m[14] = -(far + near) / (far - near);
    return t;
}

// The right-hand matrix acts on a point first: translation(10, 0) * scale(2, 2) takes (1, 0) to
// (12, 0), while the other order gives (22, 0)... so swapping operands changes the result.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                // The cell at a given row and column is stored at column * 4 + row, so this pairs
                // a row of the left matrix with a column of the right one.
                sum += m[k * 4 + row] * o.m[col * 4 + k];
            }
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

bool Mat4::operator==(const Mat4& o) const {
    return std::equal(m, m + 16, o.m);
}

// Treats the point as lying at z = 0 and drops the resulting z. The bottom row is not read and
// nothing is divided by w, so this suits affine matrices and not perspective ones.
Vec2 Mat4::transformPoint(const Vec2& p) const {
    return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Rect Mat4::transformRect(const Rect& r) const {
    // Under rotation any corner can become the extreme one, so all four are needed. A square of
    // side 2 turned by 45 degrees gets bounds about 2.83 wide.
    const Vec2 corners[4] = {transformPoint(Vec2(r.getMinX(), r.getMinY())),
                             transformPoint(Vec2(r.getMaxX(), r.getMinY())),
                             transformPoint(Vec2(r.getMinX(), r.getMaxY())),
                             transformPoint(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The comparison is exact, so a matrix that is off by rounding, such as a rotation there and back,
// may not count as the identity.
bool Mat4::isIdentity() const {
    return *this == IDENTITY;
}

// Builds the adjugate from 3x3 cofactors, then divides it by the determinant. The cells go into a
// separate array because each one reads many of the source cells.
Mat4 Mat4::getInversed() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The cofactors just computed are reused to expand the determinant along the first column. For
    // scale(2, 4), inv[0] is 4 and the determinant 8, so the inverse starts with 0.5.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A nearly zero determinant counts as singular too, since dividing by it would give huge or
    // infinite cells. A caller cannot tell this fallback from the true inverse of an identity.
    if (std::fabs(det) < 1e-12f) {
        return Mat4();
    }
    Mat4 r;
    for (int i = 0; i < 16; ++i) {
        r.m[i] = inv[i] / det;
    }
    return r;
}

}  // namespace engine
