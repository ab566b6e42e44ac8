#pragma once
// Surface descriptions. Lit materials take the environment's ambient light and
// its lights (Blinn-Phong with a roughness-driven exponent, metals tinting
// their highlights); unlit additive ones add their colour, translucent, and
// write no depth (rings, trails, glows).
#include "view/zv_render_math.hpp"

enum class ZVShading : int { LIT = 0, UNLIT_ADDITIVE = 1 };

struct ZVMaterial {
    ZVShading shading = ZVShading::LIT;
    ZVRgba albedo = ZVRgba::hex(0x808080); // times the vertex colours
    float roughness = 0.55f;
    float metallic = 0.0f;
    ZVRgba emission = ZVRgba::hex(0x000000);
    float emission_strength = 0.0f; // 0: no emission
    float opacity = 1.0f;           // unlit additive: share of the colour added
    bool double_sided = false;

    static ZVMaterial lit(ZVRgba albedo, float roughness = 0.55f, float metallic = 0.0f) {
        ZVMaterial m;
        m.albedo = albedo;
        m.roughness = roughness;
        m.metallic = metallic;
        return m;
    }
    static ZVMaterial additive(ZVRgba color, float opacity = 1.0f) {
        ZVMaterial m;
        m.shading = ZVShading::UNLIT_ADDITIVE;
        m.albedo = color;
        m.opacity = opacity;
        m.double_sided = true;
        return m;
    }
    ZVMaterial& glow(ZVRgba color, float strength) {
        emission = color;
        emission_strength = strength;
        return *this;
    }
};
