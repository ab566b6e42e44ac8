#pragma once
// Small vector, matrix and colour types of the renderer. Matrices are column
// major (the layout GL expects), applied to column vectors.
#include <cmath>
#include <cstdint>

struct ZVVec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct ZVVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct ZVVec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

inline ZVVec2 operator+(ZVVec2 a, ZVVec2 b) { return {a.x + b.x, a.y + b.y}; }
inline ZVVec2 operator-(ZVVec2 a, ZVVec2 b) { return {a.x - b.x, a.y - b.y}; }
inline ZVVec2 operator*(ZVVec2 a, float s) { return {a.x * s, a.y * s}; }
inline float zv_dot(ZVVec2 a, ZVVec2 b) { return a.x * b.x + a.y * b.y; }
inline float zv_length(ZVVec2 a) { return std::sqrt(zv_dot(a, a)); }

inline ZVVec3 operator+(ZVVec3 a, ZVVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline ZVVec3 operator-(ZVVec3 a, ZVVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline ZVVec3 operator*(ZVVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float zv_dot(ZVVec3 a, ZVVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline ZVVec3 zv_cross(ZVVec3 a, ZVVec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float zv_length(ZVVec3 a) { return std::sqrt(zv_dot(a, a)); }
inline ZVVec3 zv_normalize(ZVVec3 a) {
    float len = zv_length(a);
    return len > 1e-20f ? a * (1.0f / len) : ZVVec3{0.0f, 0.0f, 0.0f};
}

struct ZVMat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // m[column * 4 + row]

    float& at(int row, int column) { return m[column * 4 + row]; }
    float at(int row, int column) const { return m[column * 4 + row]; }

    static ZVMat4 identity() { return {}; }
    static ZVMat4 translation(ZVVec3 t);
    static ZVMat4 scaling(ZVVec3 s);
    // Rotations by Euler angles in radians, applied x, then y, then z.
    static ZVMat4 rotation(ZVVec3 euler);
    static ZVMat4 perspective(float fov_y_radians, float aspect, float near_plane, float far_plane);
    static ZVMat4 look_at(ZVVec3 eye, ZVVec3 target, ZVVec3 up);

    ZVVec4 operator*(ZVVec4 v) const;
    ZVMat4 operator*(const ZVMat4& o) const;
    ZVVec3 transform_point(ZVVec3 p) const;  // w = 1, no division
    ZVVec3 transform_vector(ZVVec3 v) const; // w = 0
    // The general inverse; identity when the matrix is singular.
    ZVMat4 inverse() const;
    ZVMat4 transposed() const;
};

// A colour in 0..1 per channel, sRGB as authored.
struct ZVRgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    // 0xRRGGBB, opaque.
    static constexpr ZVRgba hex(uint32_t rgb, float alpha = 1.0f) {
        return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
                alpha};
    }
    ZVRgba with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // Packed as bytes r, g, b, a in memory order.
    uint32_t packed() const;
};
