/*
 * Turns a scene and batches of 2D triangles into OpenGL ES calls, with the GLSL sources kept
 * alongside. Once init has built the programs, begin_frame fixes the sizes that the rest of the
 * frame reads. draw_scene then draws opaque nodes and after them additive ones, either straight to
 * the window or into _scene_target, from which the picture is bloomed or stretched onto the
 * window; redraw_last_scene repeats only that last step. The 2D layer comes on top through
 * draw_2d, which first refreshes the atlas texture. The methods share GL's global state, so the
 * drawing ones undo their blending, scissor and depth-mask changes before returning.
 */
#include "view/zv_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "base/zv_log.hpp"
#include "platform/zv_gl_context.hpp"
#include "text/zv_glyph_atlas.hpp"

// Contents
//   shaders        lit, unlit additive, 2D, bloom (bright pass, blur, compose)
//   set-up         init, shutdown, targets
//   frame          beginning and ending a frame, releasing a scene's meshes
//   scene          mesh upload, node drawing, bloom passes
//   2D             atlas upload, batch drawing

namespace {

// --- shaders -------------------------------------------------------------------------------------

const char* MESH_VS = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat4 u_normal_matrix;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(u_normal_matrix) * a_normal;
    v_color = a_color;
    gl_Position = u_view_proj * world;
}
)";

// Blinn-Phong with a normalised lobe whose exponent follows the roughness,
// Schlick's Fresnel, metals tinting the highlight; sky-weighted ambient.
// Lighting is linear with a gamma of 2 (squares in, square roots out): cheap on
// CPU rasterisers and close to sRGB. Unused lights have zero colour.
const char* LIT_FS = R"(#version 300 es
precision highp float;
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
uniform vec3 u_albedo;
uniform float u_roughness;
uniform float u_metallic;
uniform vec3 u_emission;
uniform vec3 u_ambient;
uniform vec3 u_camera;
uniform vec4 u_light_vec[3];
uniform vec4 u_light_color[3];
uniform float u_double_sided;
out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(u_camera - v_world);
    if (u_double_sided > 0.5 && dot(n, v) < 0.0) n = -n;
    vec3 base = u_albedo * v_color.rgb * v_color.rgb;
    vec3 f0 = mix(vec3(0.04), base, u_metallic);
    vec3 diffuse = base * (1.0 - u_metallic);
    float a = max(u_roughness * u_roughness, 0.03);
    float shininess = clamp(2.0 / (a * a) - 2.0, 1.0, 2048.0);
    float lobe = (shininess + 8.0) / 25.1327;
    vec3 color = u_ambient * (0.7 + 0.3 * n.y) * (diffuse + f0);
    for (int i = 0; i < 3; ++i) {
        float point = u_light_vec[i].w;
        vec3 d = mix(-u_light_vec[i].xyz, u_light_vec[i].xyz - v_world, point);
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float k = clamp(1.0 - dist / max(u_light_color[i].a, 1e-3), 0.0, 1.0);
        float fade = mix(1.0, k * k, point);
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float ndh = max(dot(n, h), 0.0);
        float m = 1.0 - max(dot(v, h), 0.0);
        float m2 = m * m;
        vec3 fresnel = f0 + (1.0 - f0) * (m2 * m2 * m);
        vec3 spec = fresnel * lobe * pow(ndh, shininess);
        color += u_light_color[i].rgb * fade * ndl * (diffuse + spec);
    }
    color += u_emission;
    o_color = vec4(sqrt(clamp(color, 0.0, 1.0)), 1.0);
}
)";

// Paired with MESH_VS, so it declares the same inputs even though it reads only the colour. There
// is no squaring or square root here: colours go out as given, and alpha scales what the additive
// blend in draw_scene adds.
const char* UNLIT_FS = R"(#version 300 es
precision mediump float;
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
uniform vec4 u_color;
out vec4 o_color;
void main() {
    o_color = vec4(u_color.rgb * v_color.rgb, u_color.a * v_color.a);
}
)";

// Maps 2D units with the origin at the top left and y pointing down to clip space, where y points
// up. On an 800 x 600 screen, (0, 0) becomes (-1, 1) and (800, 600) becomes (1, -1).
const char* UI_VS = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec3 a_uvl;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec3 v_uvl;
out vec4 v_color;
void main() {
    v_uvl = a_uvl;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// The third texture coordinate is the atlas layer. A negative one marks a plain shape, which takes
// full coverage instead of a texel, so text and solid shapes can share one batch and one program.
const char* UI_FS = R"(#version 300 es
precision mediump float;
precision mediump sampler2DArray;
in vec3 v_uvl;
in vec4 v_color;
uniform sampler2DArray u_atlas;
out vec4 o_color;
void main() {
    float coverage = v_uvl.z < 0.0 ? 1.0 : texture(u_atlas, v_uvl).r;
    o_color = vec4(v_color.rgb, v_color.a * coverage);
}
)";

// A triangle covering the screen, from the vertex index alone.
const char* QUAD_VS = R"(#version 300 es
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Scales the whole colour by how far its strongest channel passes the threshold, which keeps the
// hue. With a threshold of 0.8, a peak of 0.9 gives k = 0.5 and a peak of 0.8 or less gives black.
// The 1e-3 floor avoids dividing by zero at a threshold of 1.
const char* BRIGHT_FS = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform float u_threshold;
out vec4 o_color;
void main() {
    vec3 c = texture(u_texture, v_uv).rgb;
    float peak = max(max(c.r, c.g), c.b);
    float k = clamp((peak - u_threshold) / max(1.0 - u_threshold, 1e-3), 0.0, 1.0);
    o_color = vec4(c * k, 1.0);
}
)";

// One axis of a separable blur; u_direction is one texel along that axis. The fractional offsets
// fall between texels 1 and 2 and between 3 and 4, so linear filtering makes five fetches cover
// nine texels; the source texture must therefore be filtered linearly. The weights add up to 1
// (0.227 + 2 x 0.316 + 2 x 0.070), so brightness is kept.
const char* BLUR_FS = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform vec2 u_direction;
out vec4 o_color;
void main() {
    vec3 c = texture(u_texture, v_uv).rgb * 0.2270270;
    c += texture(u_texture, v_uv + u_direction * 1.3846154).rgb * 0.3162162;
    c += texture(u_texture, v_uv - u_direction * 1.3846154).rgb * 0.3162162;
    c += texture(u_texture, v_uv + u_direction * 3.2307692).rgb * 0.0702703;
    c += texture(u_texture, v_uv - u_direction * 3.2307692).rgb * 0.0702703;
    o_color = vec4(c, 1.0);
}
)";

// Adds the blurred highlights to the untouched scene. Both textures are read with the same 0 to 1
// coordinates, so their sizes may differ.
const char* COMPOSE_FS = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform sampler2D u_texture2;
uniform float u_strength;
out vec4 o_color;
void main() {
    vec3 c = texture(u_texture, v_uv).rgb + texture(u_texture2, v_uv).rgb * u_strength;
    o_color = vec4(min(c, vec3(1.0)), 1.0);
}
)";

// The lit shader's gamma of 2.
float to_linear(float c) { return std::max(c, 0.0f) * std::max(c, 0.0f); }

// Returns 0 after logging the driver's message when the source does not compile. Otherwise the
// caller owns the shader and has to delete it.
unsigned compile(GLenum kind, const char* source, const char* name) {
    unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        ZVLog::warnf("Shader « %s » non compilé : %s", name, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// --- set-up --------------------------------------------------------------------------------------

ZVRenderer::~ZVRenderer() { shutdown(); }

// Compiles, links and looks up the uniforms of one program. On failure p.id stays or returns to 0,
// which shutdown takes as nothing to delete.
bool ZVRenderer::_build(Program& p, const char* vs, const char* fs, const char* name) {
    unsigned v = compile(GL_VERTEX_SHADER, vs, name);
    unsigned f = compile(GL_FRAGMENT_SHADER, fs, name);
    // Both stages are compiled before this check, so one run logs the errors of both; whichever
    // stage did compile is freed here.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // Deleting an attached shader only marks it: GL keeps it until the program itself is deleted,
    // so nothing else has to remember these two ids.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p.id, sizeof(log) - 1, nullptr, log);
        ZVLog::warnf("Shader « %s » non lié : %s", name, log);
        glDeleteProgram(p.id);
        p.id = 0;
        return false;
    }
    // A uniform that a program lacks gets location -1, which glUniform calls ignore. That lets one
    // Program struct serve all the shader pairs without recording which fields apply.
    auto loc = [&](const char* u) { return glGetUniformLocation(p.id, u); };
    p.model = loc("u_model");
    p.view_proj = loc("u_view_proj");
    p.normal_matrix = loc("u_normal_matrix");
    p.albedo = loc("u_albedo");
    p.roughness = loc("u_roughness");
    p.metallic = loc("u_metallic");
    p.emission = loc("u_emission");
    p.ambient = loc("u_ambient");
    p.camera = loc("u_camera");
    p.light_vec = loc("u_light_vec");
    p.light_color = loc("u_light_color");
    p.double_sided = loc("u_double_sided");
    p.color = loc("u_color");
    p.screen = loc("u_screen");
    p.atlas = loc("u_atlas");
    p.texture = loc("u_texture");
    p.texture2 = loc("u_texture2");
    p.direction = loc("u_direction");
    p.threshold = loc("u_threshold");
    p.strength = loc("u_strength");
    return true;
}

// Calling it again once ready does nothing. After a failure the object is back to its empty state,
// since shutdown frees the programs that were built before the one that failed.
bool ZVRenderer::init(const ZVPlatformFacts& facts) {
    if (_ready) return true;
    _facts = facts;
    // The upper limit for the scene's sample count; _ensure_multisample lowers it to 0 if the
    // device refuses the buffers.
    glGetIntegerv(GL_MAX_SAMPLES, &_max_samples);
    if (!_build(_lit, MESH_VS, LIT_FS, "lit") || !_build(_unlit, MESH_VS, UNLIT_FS, "unlit") ||
        !_build(_ui2d, UI_VS, UI_FS, "2d") || !_build(_bright, QUAD_VS, BRIGHT_FS, "bright") ||
        !_build(_blur, QUAD_VS, BLUR_FS, "blur") || !_build(_compose, QUAD_VS, COMPOSE_FS, "compose")) {
        shutdown();
        return false;
    }

    glGenVertexArrays(1, &_ui_vao);
    glGenBuffers(1, &_ui_vbo);
    glGenBuffers(1, &_ui_ibo);
    glBindVertexArray(_ui_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _ui_vbo);
    // Storage for the largest batch is reserved once. draw_2d rewrites it with glBufferSubData,
    // which cannot grow a buffer, so a batch must stay within MAX_VERTICES and MAX_INDICES.
    glBufferData(GL_ARRAY_BUFFER, sizeof(ZVVertex2D) * ZVDraw2D::MAX_VERTICES, nullptr, GL_STREAM_DRAW);
    // The element buffer binding belongs to the bound vertex array, so this has to happen while
    // _ui_vao is bound; the array buffer is instead captured by each glVertexAttribPointer call.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ui_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(uint32_t) * ZVDraw2D::MAX_INDICES, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    // The byte offsets mirror ZVVertex2D: two position floats at 0, three floats for texture
    // coordinates and layer at 8, then four colour bytes at 20, normalised so that 255 reads as
    // 1.0. Changing the struct means changing these.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ZVVertex2D), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ZVVertex2D), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ZVVertex2D), reinterpret_cast<void*>(20));
    glBindVertexArray(0);

    // Stays without attributes: QUAD_VS derives its positions from gl_VertexID, and an array of
    // its own keeps the bloom passes apart from mesh and 2D attribute state.
    glGenVertexArrays(1, &_quad_vao);

    // A one-texel layer until an atlas arrives: the 2D shader always samples something.
    glGenTextures(1, &_atlas_texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, _atlas_texture);
    const unsigned char blank = 0;
    // Rows of single-byte texels need not be multiples of 4 bytes long, which is GL's default
    // assumption.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, 1, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &blank);
    // GL's default minifying filter expects mipmaps. With only level 0 present the texture would
    // be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Zero marks the placeholder, so the first _upload_atlas replaces it with full-size storage.
    _atlas_layers = 0;

    // Batches that _ui gives out arrive in draw_2d of this object.
    _ui.set_sink(this);
    _ready = true;
    return true;
}

// Frees what the renderer itself made and zeroes each id, so a second call, such as the
// destructor's after an explicit one, deletes nothing twice. The GL context must still be current
// if objects exist. Mesh buffers belong to the scenes and are freed by release.
void ZVRenderer::shutdown() {
    if (_lit.id) glDeleteProgram(_lit.id);
    if (_unlit.id) glDeleteProgram(_unlit.id);
    if (_ui2d.id) glDeleteProgram(_ui2d.id);
    if (_bright.id) glDeleteProgram(_bright.id);
    if (_blur.id) glDeleteProgram(_blur.id);
    if (_compose.id) glDeleteProgram(_compose.id);
    _lit = _unlit = _ui2d = _bright = _blur = _compose = Program{};
    if (_ui_vao) glDeleteVertexArrays(1, &_ui_vao);
    if (_quad_vao) glDeleteVertexArrays(1, &_quad_vao);
    if (_ui_vbo) glDeleteBuffers(1, &_ui_vbo);
    if (_ui_ibo) glDeleteBuffers(1, &_ui_ibo);
    if (_atlas_texture) glDeleteTextures(1, &_atlas_texture);
    _ui_vao = _quad_vao = _ui_vbo = _ui_ibo = _atlas_texture = 0;
    _free_target(_scene_target);
    _free_target(_bloom_a);
    _free_target(_bloom_b);
    _free_multisample();
    _ui.set_sink(nullptr);
    _ready = false;
}

// The pointer is kept but not owned, so the atlas must outlive its use here; null is accepted and
// leaves the texture as it is. The sentinel generation makes the next draw_2d go through the
// upload instead of returning early.
void ZVRenderer::set_atlas(ZVGlyphAtlas* atlas) {
    _atlas = atlas;
    _atlas_generation = UINT64_MAX;
    _ui.set_atlas(atlas);
}

// Accepts a target that was never made or is only partly filled. The reset also zeroes the size,
// so _ensure_targets sees a mismatch and builds it again.
void ZVRenderer::_free_target(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.texture) glDeleteTextures(1, &t.texture);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

// Replaces whatever t held, and leaves the window's framebuffer bound, so a caller has to bind its
// own target afterwards.
void ZVRenderer::_make_target(Target& t, int width, int height, bool depth) {
    _free_target(t);
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear filtering is what the fractional offsets of BLUR_FS depend on. Clamping stops blur
    // fetches past one edge from bringing in colour from the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    // Only the scene target asks for depth; the bloom targets receive a single full-screen
    // triangle per pass. A renderbuffer is enough because no shader samples the depth.
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Rounds to the nearest pixel: 1920 at 0.5 gives 960. A tiny framebuffer would round to 0 (1 at
// 0.25), hence the floor of 1, since textures and viewports of zero size are of no use.
int ZVRenderer::scene_extent(int drawable, double resolution_scale) {
    const double scale = std::clamp(resolution_scale, 0.25, 1.0);
    return std::max(static_cast<int>(std::lround(static_cast<double>(drawable) * scale)), 1);
}

// Only records the wishes. The next draw_scene caps the samples at _max_samples and resizes the
// targets, so this may be called at any point between scenes.
void ZVRenderer::set_scene_quality(int samples, double resolution_scale) {
    _samples_wanted = std::clamp(samples, 0, 16);
    _resolution_scale = std::clamp(resolution_scale, 0.25, 1.0);
}

void ZVRenderer::_free_multisample() {
    if (_ms_fbo) glDeleteFramebuffers(1, &_ms_fbo);
    if (_ms_color) glDeleteRenderbuffers(1, &_ms_color);
    if (_ms_depth) glDeleteRenderbuffers(1, &_ms_depth);
    _ms_fbo = _ms_color = _ms_depth = 0;
    _ms_width = _ms_height = _ms_samples = 0;
}

// Returns at once when the buffers already fit. Otherwise it rebuilds them, and on failure leaves
// _ms_fbo at 0, which callers must test before binding it.
void ZVRenderer::_ensure_multisample(int width, int height, int samples) {
    if (_ms_fbo && _ms_width == width && _ms_height == height && _ms_samples == samples) return;
    _free_multisample();
    glGenRenderbuffers(1, &_ms_color);
    glBindRenderbuffer(GL_RENDERBUFFER, _ms_color);
    // The format matches the colour texture of _scene_target because ES 3.0 refuses to resolve
    // multisampled colour into a different format.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &_ms_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, _ms_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &_ms_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _ms_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _ms_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _ms_depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With _max_samples at 0 later frames ask for no samples, while the current one falls back to
    // drawing directly into _scene_target.
    if (!complete) {
        ZVLog::warnf("Anticrénelage indisponible (%d échantillons)", int64_t{samples});
        _free_multisample();
        _max_samples = 0; // not tried again
        return;
    }
    // The size is recorded only once the framebuffer is known to be complete, so the early return
    // above cannot match a failed attempt.
    _ms_width = width;
    _ms_height = height;
    _ms_samples = samples;
}

// Call it after begin_frame, which sets the size compared here and clears the stats. When it
// returns false the caller still has to call draw_scene. A scene that was drawn straight to the
// window is not kept, so it cannot be repeated.
bool ZVRenderer::redraw_last_scene(const ZVScene& scene) {
    if (!_ready || !_kept_scene || !_scene_target.fbo) return false;
    if (_kept_w != _drawable_w || _kept_h != _drawable_h) return false;
    // The kept picture dates from before bloom, so bloom is applied afresh with the environment's
    // present settings. Changes to nodes, lights or background do not show until draw_scene runs.
    _bloom_frame = scene.environment.bloom && !_facts.software_renderer;
    _stats.bloom = _bloom_frame;
    _stats.scene_width = _scene_target.width;
    _stats.scene_height = _scene_target.height;
    if (_bloom_frame) {
        _bloom_passes(scene.environment);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene_target.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, _scene_target.width, _scene_target.height, 0, 0, _drawable_w, _drawable_h,
                          GL_COLOR_BUFFER_BIT, _scene_target.width == _drawable_w ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _drawable_w, _drawable_h);
    return true;
}

// The three targets are made and resized together, so comparing the scene's size is enough. Sizes
// start at 0 and the requested ones are at least 1, so the first call builds them.
void ZVRenderer::_ensure_targets(int width, int height) {
    if (_scene_target.width == width && _scene_target.height == height) return;
    _make_target(_scene_target, width, height, true);
    // Bloom runs at half size, 960 x 540 for a 1920 x 1080 scene, which costs a quarter of the
    // pixels and doubles the reach of the blur. The floor of 1 covers a scene one pixel wide or
    // high.
    int bw = std::max(width / 2, 1), bh = std::max(height / 2, 1);
    _make_target(_bloom_a, bw, bh, false);
    _make_target(_bloom_b, bw, bh, false);
}

// --- frame ---------------------------------------------------------------------------------------

void ZVRenderer::begin_frame(int drawable_width, int drawable_height, float window_width, float window_height,
                             ZVRgba clear_color) {
    // The minimum sizes here and below keep a window of zero size from causing divisions by zero
    // in UI_VS and in the scissor scale of draw_2d.
    _drawable_w = std::max(drawable_width, 1);
    _drawable_h = std::max(drawable_height, 1);
    // The 2D layer works in window pixels divided by the content scale.
    _window_w = std::max(window_width, 1.0f) / _content_scale;
    // A window 1280 pixels wide at a content scale of 2 is therefore 640 units wide for the 2D
    // layer.
    _window_h = std::max(window_height, 1.0f) / _content_scale;
    _stats = ZVRenderStats{};
    _bloom_frame = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _drawable_w, _drawable_h);
    // glClear obeys both the scissor rectangle and the depth mask, so either one left over would
    // make the clear below partial.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(clear_color.r, clear_color.g, clear_color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _ui.begin(_window_w, _window_h);
}

// Flushing sends what _ui still holds to draw_2d, on top of the window's present contents. The
// scene must be drawn before any 2D reaches the window, because it replaces the whole picture.
void ZVRenderer::end_frame() {
    _ui.flush();
    glDisable(GL_SCISSOR_TEST);
}

// Needs the GL context current. Only the GL side goes: the zeroed record makes _upload build the
// buffers again if the mesh is drawn later.
void ZVRenderer::release(ZVScene& scene) {
    for (auto& mesh : scene.meshes()) {
        ZVGpuMesh& g = mesh->gpu;
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.ibo) glDeleteBuffers(1, &g.ibo);
        g = ZVGpuMesh{};
    }
}

// --- scene ---------------------------------------------------------------------------------------

void ZVRenderer::_upload(ZVMesh& mesh) {
    // Creates the buffers on first use, then refreshes dynamic vertices whenever the version
    // differs. Indices, and the vertices of a static mesh, are sent only at creation; release
    // makes room for a new upload.
    ZVGpuMesh& g = mesh.gpu;
    if (g.vao && g.version == mesh.version()) return;
    const ZVMeshData& d = mesh.data();
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // Dynamic meshes get their whole capacity now and are rewritten in place.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ZVVertex) * d.vertices.size()),
                     mesh.dynamic() ? nullptr : d.vertices.data(),
                     mesh.dynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        // Bound while the mesh's vertex array is current, so drawing later needs only that array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint32_t) * d.indices.size()),
                     d.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Offsets follow ZVVertex: three position floats at 0, three normal floats at 12 and four
        // normalised colour bytes at 24.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ZVVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ZVVertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ZVVertex), reinterpret_cast<void*>(24));
        glBindVertexArray(0);
    }
    // Only the live part is sent, so a half-used mesh costs half the transfer. live_vertices must
    // not exceed the vertex count that sized the buffer at creation.
    if (mesh.dynamic() && mesh.live_vertices() > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(ZVVertex) * mesh.live_vertices()),
                        d.vertices.data());
    }
    g.version = mesh.version();
}

// draw_scene calls this twice, once for each kind of shading. It sets the values shared by the
// whole pass first, then those of each node; depth and blend state are the caller's task.
void ZVRenderer::_draw_nodes(ZVScene& scene, const ZVCamera& camera, bool additive) {
    const Program& p = additive ? _unlit : _lit;
    glUseProgram(p.id);
    ZVMat4 vp = camera.view_projection();
    glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, vp.m);
    if (!additive) {
        const ZVEnvironment& env = scene.environment;
        // Colours are squared before the energy multiplies them, so the energy acts on linear
        // light: a channel of 0.5 at energy 2 gives 0.25 x 2 = 0.5.
        glUniform3f(p.ambient, to_linear(env.ambient.r) * env.ambient_energy,
                    to_linear(env.ambient.g) * env.ambient_energy,
                    to_linear(env.ambient.b) * env.ambient_energy);
        glUniform3f(p.camera, camera.position.x, camera.position.y, camera.position.z);
        // Lights that are on are packed to the front and the rest stay zero, adding nothing in the
        // shader. LIT_FS declares and loops over 3 lights, so MAX_LIGHTS and the shader have to
        // change together.
        float vec[4 * ZVEnvironment::MAX_LIGHTS] = {};
        float col[4 * ZVEnvironment::MAX_LIGHTS] = {};
        int count = 0;
        for (const ZVLight& l : env.lights) {
            if (l.kind == ZVLight::Kind::OFF) continue; // slots left over stay black
            float* v = vec + 4 * count;
            float* c = col + 4 * count;
            v[0] = l.vector.x;
            v[1] = l.vector.y;
            v[2] = l.vector.z;
            // The fourth component selects the meaning of the vector in LIT_FS: 1 for a position,
            // 0 for the direction in which the light travels.
            v[3] = l.kind == ZVLight::Kind::POINT ? 1.0f : 0.0f;
            c[0] = to_linear(l.color.r) * l.energy;
            c[1] = to_linear(l.color.g) * l.energy;
            c[2] = to_linear(l.color.b) * l.energy;
            // Range matters only to point lights, whose fade is (1 - distance / range) squared: at
            // distance 5 with range 10 it is 0.25, and from the range outwards it is 0.
            c[3] = l.range;
            ++count;
        }
        glUniform4fv(p.light_vec, ZVEnvironment::MAX_LIGHTS, vec);
        glUniform4fv(p.light_color, ZVEnvironment::MAX_LIGHTS, col);
    }
    for (int i = 0; i < scene.node_count(); ++i) {
        const ZVSceneNode& node = scene.node(i);
        // Hidden nodes and those whose mesh index is out of range, negative included, are passed
        // over before scene.mesh is asked for anything.
        if (!scene.shown(i) || node.mesh < 0 || node.mesh >= scene.mesh_count()) continue;
        const ZVMaterial& m = node.material;
        // Each node passes this test in just one of the two calls, so nothing is drawn twice.
        if ((m.shading == ZVShading::UNLIT_ADDITIVE) != additive) continue;
        ZVMesh& mesh = scene.mesh(node.mesh);
        if (mesh.index_count() == 0) continue;
        // Must come before the mesh's vertex array is bound below, as creating buffers ends by
        // unbinding it.
        _upload(mesh);
        const ZVMat4& model = scene.world(i);
        glUniformMatrix4fv(p.model, 1, GL_FALSE, model.m);
        if (additive) {
            // The albedo is not squared, unlike in the lit branch, because UNLIT_FS takes no
            // square root on output.
            glUniform4f(p.color, m.albedo.r, m.albedo.g, m.albedo.b, m.albedo.a * m.opacity);
        } else {
            // The inverse transpose keeps normals perpendicular under uneven scaling. With x
            // doubled, a slope along (1, -1, 0) becomes (2, -1, 0) and its normal (1, 1, 0)
            // becomes (0.5, 1, 0), still at right angles. The shader restores the length.
            ZVMat4 normal = model.inverse().transposed();
            glUniformMatrix4fv(p.normal_matrix, 1, GL_FALSE, normal.m);
            glUniform3f(p.albedo, to_linear(m.albedo.r), to_linear(m.albedo.g), to_linear(m.albedo.b));
            glUniform1f(p.roughness, std::clamp(m.roughness, 0.0f, 1.0f));
            glUniform1f(p.metallic, std::clamp(m.metallic, 0.0f, 1.0f));
            float e = std::max(m.emission_strength, 0.0f);
            glUniform3f(p.emission, to_linear(m.emission.r) * e, to_linear(m.emission.g) * e,
                        to_linear(m.emission.b) * e);
            glUniform1f(p.double_sided, m.double_sided ? 1.0f : 0.0f);
        }
        // Set for every node, since neighbours in the list may differ. The lit shader flips the
        // normal of double-sided faces seen from behind, so both sides are lit.
        if (m.double_sided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glBindVertexArray(mesh.gpu.vao);
        glDrawElements(GL_TRIANGLES, mesh.index_count(), GL_UNSIGNED_INT, nullptr);
        ++_stats.draw_calls;
        _stats.triangles += mesh.index_count() / 3;
    }
    glBindVertexArray(0);
}

// Call it after begin_frame, whose sizes and cleared stats it relies on. It ends with the window's
// framebuffer and full viewport in place, ready for the 2D layer.
void ZVRenderer::draw_scene(ZVScene& scene, const ZVCamera& camera) {
    if (!_ready) return;
    // Node matrices are brought up to date first, because _draw_nodes reads them through
    // scene.world.
    scene.update_world();
    const ZVEnvironment& env = scene.environment;
    _bloom_frame = env.bloom && !_facts.software_renderer;
    _stats.bloom = _bloom_frame;
    // The scene goes through a target of its own when it is multisampled,
    // scaled down or bloomed; then it is resolved and stretched to the window.
    _scene_w = scene_extent(_drawable_w, _resolution_scale);
    _scene_h = scene_extent(_drawable_h, _resolution_scale);
    const int samples = std::min(_samples_wanted, _max_samples);
    const bool scaled = _scene_w != _drawable_w || _scene_h != _drawable_h;
    _offscreen_frame = _bloom_frame || scaled || samples > 0;
    // Cleared before drawing, so a scene that goes straight to the window cannot leave an older
    // picture for redraw_last_scene to show.
    _kept_scene = false;
    if (_offscreen_frame) {
        // Needed even with multisampling: the samples are resolved into this target, and bloom and
        // stretching read from it.
        _ensure_targets(_scene_w, _scene_h);
        if (samples > 0) _ensure_multisample(_scene_w, _scene_h, samples);
        glBindFramebuffer(GL_FRAMEBUFFER, _ms_fbo && samples > 0 ? _ms_fbo : _scene_target.fbo);
        glViewport(0, 0, _scene_w, _scene_h);
        _stats.scene_width = _scene_w;
        _stats.scene_height = _scene_h;
        // Records the samples really in use, 0 after a fallback, and decides below whether there
        // is anything to resolve.
        _stats.scene_samples = _ms_fbo && samples > 0 ? _ms_samples : 0;
    }
    glClearColor(env.background.r, env.background.g, env.background.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    _draw_nodes(scene, camera, false);

    // Additive glows after the opaque pass, tested against depth but not writing it.
    glEnable(GL_BLEND);
    // Adds source colour times alpha and leaves the target's alpha alone: 0.5 at alpha 0.4 over
    // 0.3 gives 0.5. Addition does not depend on order, so glows need no sorting.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    _draw_nodes(scene, camera, true);
    // Depth writes have to be back on before the next depth clear, which would otherwise have no
    // effect.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    if (!_offscreen_frame) return;
    if (_stats.scene_samples > 0) {
        // Resolved at the same size, as multisampled blits require.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _ms_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _scene_target.fbo);
        glBlitFramebuffer(0, 0, _scene_w, _scene_h, 0, 0, _scene_w, _scene_h, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    // Set once the target holds the finished picture, still without bloom. The drawable size is
    // kept rather than the scene's, since that is what the next frame can compare.
    _kept_scene = true;
    _kept_w = _drawable_w;
    _kept_h = _drawable_h;
    if (_bloom_frame) {
        _bloom_passes(env);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene_target.fbo);
        // ES 3.0 refuses blits into a multisampled framebuffer, so this route needs a window
        // created without samples of its own.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, _scene_w, _scene_h, 0, 0, _drawable_w, _drawable_h, GL_COLOR_BUFFER_BIT,
                          _scene_w == _drawable_w ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _drawable_w, _drawable_h);
}

// Goes from the scene to bright parts in _bloom_a, blurs them there by way of _bloom_b, then adds
// them to the scene on the window. It expects blending, depth test and scissor to be off, and
// leaves _scene_target unchanged so that redraw_last_scene can run it again.
void ZVRenderer::_bloom_passes(const ZVEnvironment& env) {
    glBindVertexArray(_quad_vao);
    glActiveTexture(GL_TEXTURE0);

    glBindFramebuffer(GL_FRAMEBUFFER, _bloom_a.fbo);
    glViewport(0, 0, _bloom_a.width, _bloom_a.height);
    glUseProgram(_bright.id);
    glUniform1i(_bright.texture, 0);
    glUniform1f(_bright.threshold, env.bloom_threshold);
    glBindTexture(GL_TEXTURE_2D, _scene_target.texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glUseProgram(_blur.id);
    glUniform1i(_blur.texture, 0);
    // Each round blurs sideways from a to b, then vertically from b to a. No texture is read while
    // it is being written, and the result ends in _bloom_a, where the compose pass looks for it.
    // The second round widens the glow.
    for (int pass = 0; pass < 2; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, _bloom_b.fbo);
        glUniform2f(_blur.direction, 1.0f / static_cast<float>(_bloom_a.width), 0.0f);
        glBindTexture(GL_TEXTURE_2D, _bloom_a.texture);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindFramebuffer(GL_FRAMEBUFFER, _bloom_a.fbo);
        glUniform2f(_blur.direction, 0.0f, 1.0f / static_cast<float>(_bloom_a.height));
        glBindTexture(GL_TEXTURE_2D, _bloom_b.texture);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _drawable_w, _drawable_h);
    glUseProgram(_compose.id);
    glUniform1i(_compose.texture, 0);
    glUniform1i(_compose.texture2, 1);
    glUniform1f(_compose.strength, env.bloom_strength);
    glBindTexture(GL_TEXTURE_2D, _scene_target.texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _bloom_a.texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Unit 1 is emptied and unit 0 made active again, so later texture binds do not land on the
    // wrong unit.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    // One bright pass, four blur draws and one compose.
    _stats.draw_calls += 6;
}

// --- 2D ------------------------------------------------------------------------------------------

void ZVRenderer::_upload_atlas() {
    // Equal generations mean the texture is current, which makes this cheap enough to run for each
    // batch.
    if (!_atlas || _atlas->generation() == _atlas_generation) return;
    glBindTexture(GL_TEXTURE_2D_ARRAY, _atlas_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int size = _atlas->page_size();
    bool fresh = false;
    // Storage for the maximum number of pages is allocated at once, so a new page later needs no
    // reallocation. The size is taken only here, so page_size must stay the same afterwards.
    if (_atlas_layers != ZVGlyphAtlas::MAX_PAGES) {
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, size, size, ZVGlyphAtlas::MAX_PAGES, 0, GL_RED,
                     GL_UNSIGNED_BYTE, nullptr);
        _atlas_layers = ZVGlyphAtlas::MAX_PAGES;
        fresh = true;
    }
    // The source rows are as long as a page even when the rectangle is narrower. With a page size
    // of 1024, a rectangle at (10, 20) starts at byte 20 x 1024 + 10 = 20490, and each following
    // row is 1024 bytes further.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, size);
    for (int page = 0; page < _atlas->page_count(); ++page) {
        // New storage holds no glyphs yet, so whole pages go up the first time, whatever is marked
        // dirty; after that the dirty rectangles are enough.
        ZVAtlasRect r = fresh ? ZVAtlasRect{0, 0, size, size} : _atlas->dirty_rect(page);
        const std::uint8_t* pixels = _atlas->pixels(page);
        if (r.empty() || !pixels) continue;
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, r.x, r.y, page, r.w, r.h, 1, GL_RED, GL_UNSIGNED_BYTE,
                        pixels + static_cast<size_t>(r.y) * size + r.x);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Comes after the loop, which depends on the dirty rectangles that this discards.
    _atlas->mark_clean();
    _atlas_generation = _atlas->generation();
}

// Sets all the state it needs, since a batch may arrive at any moment between begin_frame and
// end_frame. Its commands are drawn in list order, so later ones cover earlier ones.
void ZVRenderer::draw_2d(const ZVDraw2D& batch) {
    if (!_ready || batch.indices().empty()) return;
    _upload_atlas();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _drawable_w, _drawable_h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque window stays opaque: alpha 0.5 over 1 gives
    // 0.5 + 1 x 0.5 = 1. Using the source alpha there as well would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_ui2d.id);
    glUniform2f(_ui2d.screen, _window_w, _window_h);
    glUniform1i(_ui2d.atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, _atlas_texture);
    glBindVertexArray(_ui_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _ui_vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(batch.vertices().size_bytes()),
                    batch.vertices().data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ui_ibo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(batch.indices().size_bytes()),
                    batch.indices().data());
    // Framebuffer pixels per 2D unit, needed because glScissor works in pixels: 2560 pixels over
    // 640 units gives 4.
    float sx = static_cast<float>(_drawable_w) / _window_w;
    float sy = static_cast<float>(_drawable_h) / _window_h;
    for (const ZVDrawCommand& c : batch.commands()) {
        if (c.index_count == 0) continue;
        if (c.clip.on) {
            glEnable(GL_SCISSOR_TEST);
            GLint x = static_cast<GLint>(std::floor(c.clip.x * sx));
            // Scissor rectangles start at the bottom left, so y is measured from the lower edge of
            // the clip. With a height of 600 units, a clip at y 100 and 50 high, and sy of 2, it
            // is (600 - 100 - 50) x 2 = 900.
            GLint y = static_cast<GLint>(std::floor((_window_h - c.clip.y - c.clip.h) * sy));
            glScissor(x, y, static_cast<GLsizei>(std::ceil(c.clip.w * sx)),
                      static_cast<GLsizei>(std::ceil(c.clip.h * sy)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // With an element buffer bound, the last argument is a byte offset into it rather than an
        // address: first_index 6 becomes 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.first_index) * sizeof(uint32_t)));
        ++_stats.draw_calls;
        _stats.triangles += static_cast<int>(c.index_count / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}
