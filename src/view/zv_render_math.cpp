/*
 * Builds and combines the renderer's 4x4 matrices and packs colours for storage. A new ZVMat4 is
 * the identity, so each builder writes only the entries that differ from it. Products apply the
 * right-hand matrix first, and the view and projection builders share one convention: the camera
 * looks along negative z.
 */
#include "view/zv_render_math.hpp"

#include <algorithm>

// The offset sits in the last column, so it moves points (w = 1) and leaves directions (w = 0)
// alone.
ZVMat4 ZVMat4::translation(ZVVec3 t) {
    ZVMat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

ZVMat4 ZVMat4::scaling(ZVVec3 s) {
    ZVMat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

// The rightmost factor acts first, so the order of this product is what gives x, then y, then z. A
// quarter turn about y takes (0, 0, 1) to (1, 0, 0).
ZVMat4 ZVMat4::rotation(ZVVec3 e) {
    ZVMat4 rx, ry, rz;
    float cx = std::cos(e.x), sx = std::sin(e.x);
    float cy = std::cos(e.y), sy = std::sin(e.y);
    float cz = std::cos(e.z), sz = std::sin(e.z);
    rx.at(1, 1) = cx;
    rx.at(1, 2) = -sx;
    rx.at(2, 1) = sx;
    rx.at(2, 2) = cx;
    ry.at(0, 0) = cy;
    ry.at(0, 2) = sy;
    ry.at(2, 0) = -sy;
    ry.at(2, 2) = cy;
    rz.at(0, 0) = cz;
    rz.at(0, 1) = -sz;
    rz.at(1, 0) = sz;
    rz.at(1, 1) = cz;
    return rz * ry * rx;
}

// Maps z = -n to -1 and z = -f to 1 after the division by w. With n = 1 and f = 3 the third row is
// -2z - 3: z = -1 gives -1 over w = 1, and z = -3 gives 3 over w = 3. The planes must differ, or
// the depth terms divide by zero.
ZVMat4 ZVMat4::perspective(float fov_y, float aspect, float n, float f) {
    ZVMat4 r;
    float t = 1.0f / std::tan(fov_y * 0.5f);
    // The floor keeps a zero-width viewport from dividing by zero.
    r.at(0, 0) = t / std::max(aspect, 1e-6f);
    r.at(1, 1) = t;
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2.0f * f * n / (n - f);
    r.at(3, 2) = -1.0f;
    // Clears the identity's 1, so that w becomes exactly -z.
    r.at(3, 3) = 0.0f;
    return r;
}

// The rows are the camera's right, up and backward axes, and the last column is the eye expressed
// in them and negated, which moves the eye to the origin. eye and target must differ, since
// otherwise there is no forward axis.
ZVMat4 ZVMat4::look_at(ZVVec3 eye, ZVVec3 target, ZVVec3 up) {
    ZVVec3 f = zv_normalize(target - eye);
    ZVVec3 s = zv_normalize(zv_cross(f, up));
    // A view parallel to up has a zero cross product, which zv_normalize returns as zero. The
    // substitute up is negative z: looking straight down, right becomes (1, 0, 0) and negative z
    // points up the screen.
    if (zv_length(s) < 1e-6f) s = zv_normalize(zv_cross(f, ZVVec3{0.0f, 0.0f, -1.0f}));
    ZVVec3 u = zv_cross(s, f);
    ZVMat4 r;
    r.at(0, 0) = s.x;
    r.at(0, 1) = s.y;
    r.at(0, 2) = s.z;
    r.at(1, 0) = u.x;
    r.at(1, 1) = u.y;
    r.at(1, 2) = u.z;
    r.at(2, 0) = -f.x;
    r.at(2, 1) = -f.y;
    r.at(2, 2) = -f.z;
    r.at(0, 3) = -zv_dot(s, eye);
    r.at(1, 3) = -zv_dot(u, eye);
    r.at(2, 3) = zv_dot(f, eye);
    return r;
}

ZVVec4 ZVMat4::operator*(ZVVec4 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

ZVMat4 ZVMat4::operator*(const ZVMat4& o) const {
    ZVMat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
            r.at(row, col) = sum;
        }
    }
    return r;
}

// The resulting w is dropped, so a perspective matrix needs the ZVVec4 product and a division by
// its w instead.
ZVVec3 ZVMat4::transform_point(ZVVec3 p) const {
    ZVVec4 v = (*this) * ZVVec4{p.x, p.y, p.z, 1.0f};
    return {v.x, v.y, v.z};
}

ZVVec3 ZVMat4::transform_vector(ZVVec3 p) const {
    ZVVec4 v = (*this) * ZVVec4{p.x, p.y, p.z, 0.0f};
    return {v.x, v.y, v.z};
}

ZVMat4 ZVMat4::transposed() const {
    ZVMat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.at(row, col) = at(col, row);
    return r;
}

ZVMat4 ZVMat4::inverse() const {
    // Cofactor expansion in double: the camera's ray casting depends on it.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    double inv[16];
    // inv collects the adjugate, the transposed cofactors. The flat indices work for row or column
    // order alike, because transposing a matrix also transposes its inverse.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses four finished cofactors, so the determinant needs no expansion of its own.
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    ZVMat4 r;
    // r is still the identity here. A scale of zero on one axis, for example, has determinant 0
    // and ends up here, and the caller cannot tell that result from a real identity inverse.
    if (std::fabs(det) < 1e-30) return r;
    double s = 1.0 / det;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] * s);
    return r;
}

uint32_t ZVRgba::packed() const {
    // Clamping stops an overbright channel from spilling into its neighbour's byte, and adding 0.5
    // rounds to nearest: 0.5 becomes 128 and 1.0 stays 255.
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Red takes the lowest byte, which comes first in memory on a little-endian machine. Opaque
    // red packs to 0xff0000ff.
    return byte(r) | (byte(g) << 8) | (byte(b) << 16) | (byte(a) << 24);
}
