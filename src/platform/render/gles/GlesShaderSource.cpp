#include "platform/render/gles/GlesShaderSource.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/render/Shader.h"

namespace arbook {

namespace {

// Plain literals, not strings: other modules register their shaders while the program starts,
// possibly before this file's own objects are made, and these must be there already.
constexpr const char* kVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv0;
layout(location = 4) in vec2 a_uv1;
layout(location = 5) in vec4 a_tangent;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform mat3 _NormalMatrix;
#ifdef SKINNED
layout(location = 6) in uvec4 a_joints;
layout(location = 7) in vec4 a_weights;
layout(std140) uniform Joints { mat4 _Joints[MAX_JOINTS]; };
#endif
out vec3 v_worldPos;
out vec3 v_normal;
out vec4 v_tangent;
out vec4 v_color;
out vec2 v_uv;
out vec2 v_uv1;
void main() {
#ifdef SKINNED
    mat4 world = _Joints[a_joints.x] * a_weights.x + _Joints[a_joints.y] * a_weights.y +
                 _Joints[a_joints.z] * a_weights.z + _Joints[a_joints.w] * a_weights.w;
    mat3 normalMatrix = mat3(world);
#else
    mat4 world = _ObjectToWorld;
    mat3 normalMatrix = _NormalMatrix;
#endif
    vec4 wp = world * vec4(a_position, 1.0);
    v_worldPos = wp.xyz;
    v_normal = normalMatrix * a_normal;
    v_tangent = vec4(mat3(world) * a_tangent.xyz, a_tangent.w);
    v_color = a_color;
    v_uv = a_uv0;
    v_uv1 = a_uv1;
    gl_Position = _MatrixVP * wp;
}
)";

// A headset eye's picture laid on its viewport through the lens polynomial: the quad's point
// across the viewport (0..1) goes to the lens's tangent units, is pushed out by the polynomial
// and lands in the picture (LensDistortion::PictureUv); beyond the picture the eye is black.
constexpr const char* kLensVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec2 a_uv0;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec2 v_uv;
void main() {
    v_uv = a_uv0;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));
}
)";
constexpr const char* kLensFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Lens;
uniform vec4 _Edge;
out vec4 fragColor;
void main() {
    vec2 p = (v_uv * 2.0 - 1.0) * _Lens.xy;
    float r2 = dot(p, p);
    vec2 uv = 0.5 + p * ((1.0 + r2 * (_Lens.z + r2 * _Lens.w)) * _Edge.xy);
    bool inside = all(lessThanEqual(abs(uv - 0.5), vec2(0.5)));
    fragColor = vec4(inside ? texture(_MainTex, uv).rgb : vec3(0.0), 1.0);
}
)";

// The hull of an outline: the surface pushed out along its smoothed normals by a constant width
// on screen, whatever the distance.
constexpr const char* kOutlineVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 8) in vec3 a_smoothNormal;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform mat3 _NormalMatrix;
uniform vec4 _ScreenParams;
uniform float _OutlineWidth;
#ifdef SKINNED
layout(location = 6) in uvec4 a_joints;
layout(location = 7) in vec4 a_weights;
layout(std140) uniform Joints { mat4 _Joints[MAX_JOINTS]; };
#endif
out vec2 v_uv;
void main() {
#ifdef SKINNED
    mat4 world = _Joints[a_joints.x] * a_weights.x + _Joints[a_joints.y] * a_weights.y +
                 _Joints[a_joints.z] * a_weights.z + _Joints[a_joints.w] * a_weights.w;
    mat3 normalMatrix = mat3(world);
#else
    mat4 world = _ObjectToWorld;
    mat3 normalMatrix = _NormalMatrix;
#endif
    vec3 along = dot(a_smoothNormal, a_smoothNormal) > 0.0 ? a_smoothNormal : a_normal;
    vec4 wp = world * vec4(a_position, 1.0);
    vec4 clip = _MatrixVP * wp;
    vec4 ahead = _MatrixVP * vec4(wp.xyz + normalize(normalMatrix * along) * 0.001, 1.0);
    vec2 dir = (ahead.xy / ahead.w - clip.xy / clip.w) * _ScreenParams.xy;
    float len = length(dir);
    // Widths are pixels of a view 720 pixels high, so the band looks the same at any size.
    float pixels = _OutlineWidth * _ScreenParams.y / 720.0;
    if (len > 1e-8) clip.xy += dir / len * (2.0 * pixels / _ScreenParams.xy) * clip.w;
    v_uv = vec2(0.0);
    gl_Position = clip;
}
)";

constexpr const char* kFragmentHead = R"(#version 300 es
precision mediump float;
in highp vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_tangent;
in vec4 v_color;
in vec2 v_uv;
in vec2 v_uv1;
out vec4 fragColor;
)";

// Physically based shading as glTF describes it (metallic-roughness, GGX), in the form the
// original engine's mobile path takes: a Lambert diffuse, a fitted specular term without its own
// Fresnel, and an ambient that is a sky above and the ground below, which is how a model on a
// printed page in a room is lit. Colours are stored as displayed (gamma 2); light adds up linear.
constexpr const char* kLighting = R"(
#ifndef LIGHT_COUNT
#define LIGHT_COUNT 0
#endif
uniform highp vec4 _LightPositions[8];  // xyz position; w 0 for a sun
uniform vec4 _LightDirections[8];       // the way each shines
uniform vec4 _LightColors[8];           // linear, times the intensity
uniform vec4 _LightParams[8];           // 1 / range^2, spot cos outer, 1 / (cos inner - cos outer), 1 for a spot
uniform vec3 _AmbientSky;
uniform vec3 _AmbientGround;
uniform highp vec3 _WorldSpaceCameraPos;

vec3 ToLinear(vec3 c) { return c * c; }
vec3 ToDisplay(vec3 c) { return sqrt(max(c, vec3(0.0))); }

struct Surface {
    vec3 albedo;     // linear
    float metallic;
    float roughness;  // perceptual, 0..1
    vec3 normal;     // world space, unit
    float occlusion;
    vec3 emission;   // linear
};

vec3 Hemisphere(float up) { return mix(_AmbientGround, _AmbientSky, up * 0.5 + 0.5); }

vec3 EnvironmentBrdf(vec3 f0, float roughness, float nv) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

vec3 GeometricNormal() {
    vec3 n = normalize(v_normal);
#ifdef DOUBLE_SIDED
    if (!gl_FrontFacing) n = -n;
#endif
    return n;
}

// A tangent-space normal (the map's texel) in world space, by the mesh's tangents, or without
// them by the frame the texture coordinates make on screen.
vec3 PerturbNormal(vec3 n, vec2 uv, vec3 texel, float scale) {
    vec3 t = v_tangent.xyz;
    vec3 b;
    if (dot(t, t) > 1e-8) {
        t = normalize(t - n * dot(n, t));
        b = cross(n, t) * (v_tangent.w < 0.0 ? -1.0 : 1.0);
    } else {
        vec3 dp1 = dFdx(v_worldPos), dp2 = dFdy(v_worldPos);
        vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
        vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
        t = dp2perp * duv1.x + dp1perp * duv2.x;
        b = dp2perp * duv1.y + dp1perp * duv2.y;
        float m = max(dot(t, t), dot(b, b));
        if (m < 1e-20) return n;
        float inv = inversesqrt(m);
        t *= inv;
        b *= inv;
    }
    vec3 m = texel * 2.0 - 1.0;
    m.xy *= scale;
    return normalize(t * m.x + b * m.y + n * max(m.z, 1e-3));
}

vec3 Shade(Surface s) {
    vec3 n = s.normal;
    vec3 v = normalize(_WorldSpaceCameraPos - v_worldPos);
    float nv = max(dot(n, v), 1e-4);
    vec3 diffuse = s.albedo * (1.0 - s.metallic);
    vec3 f0 = mix(vec3(0.04), s.albedo, s.metallic);
    float r = clamp(s.roughness, 0.04, 1.0);
    float a = r * r;
    float a2 = a * a;
    vec3 color = vec3(0.0);
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 l;
        float atten = 1.0;
        if (_LightPositions[i].w == 0.0) {
            l = -_LightDirections[i].xyz;
        } else {
            highp vec3 d = _LightPositions[i].xyz - v_worldPos;
            highp float dist2 = max(dot(d, d), 1e-10);
            l = vec3(d * inversesqrt(dist2));
            float q = float(dist2) * _LightParams[i].x;
            float fade = clamp(1.0 - q * q, 0.0, 1.0);
            atten = fade * fade / (1.0 + 25.0 * q);
            if (_LightParams[i].w > 0.5) {
                float x = clamp((dot(-l, _LightDirections[i].xyz) - _LightParams[i].y) * _LightParams[i].z, 0.0, 1.0);
                atten *= x * x * (3.0 - 2.0 * x);
            }
        }
        float nl = max(dot(n, l), 0.0);
        if (nl <= 0.0 || atten <= 0.0) continue;
        vec3 h = normalize(l + v);
        float nh = max(dot(n, h), 0.0);
        float lh = max(dot(l, h), 0.0);
        float dd = nh * nh * (a2 - 1.0) + 1.00001;
        float specular = clamp(a2 / (max(0.1, lh * lh) * (a + 0.5) * dd * dd * 4.0) - 1e-4, 0.0, 100.0);
        color += (diffuse + f0 * specular) * _LightColors[i].rgb * (nl * atten);
    }
    color += (diffuse * Hemisphere(n.y) + Hemisphere(reflect(-v, n).y) * EnvironmentBrdf(f0, r, nv)) * s.occlusion;
    return color + s.emission;
}
)";

std::string Frag(const std::string& declarations, const std::string& body) {
    return kFragmentHead + declarations + "\nvoid main() {\n" + body + "\n}\n";
}

// A lit surface with the original engine's property names: `color` and `tex` the base colour
// and texture, `smooth` the smoothness property, `transparent` when alpha is kept.
GlesShaderSource LitSource(const std::string& name, const std::string& declarations,
                           const std::string& albedo, const std::string& st, const std::string& smooth,
                           const std::string& transparent) {
    const std::string decl =
        declarations + "uniform float _Cutoff;\nuniform float _Metallic;\nuniform float " + smooth +
        ";\nuniform float _GlossMapScale;\n"
        "uniform sampler2D _MetallicGlossMap;\nuniform sampler2D _BumpMap;\nuniform float _BumpScale;\n"
        "uniform sampler2D _OcclusionMap;\nuniform float _OcclusionStrength;\n"
        "uniform vec4 _EmissionColor;\nuniform sampler2D _EmissionMap;\n" +
        kLighting;
    const std::string body =
        "    vec2 uv = v_uv * " + st + ".xy + " + st + ".zw;\n    vec4 base = " + albedo +
        " * v_color;\n"
        "#ifdef ALPHA_TEST\n    if (base.a < _Cutoff) discard;\n#endif\n"
        "    Surface s;\n    s.albedo = ToLinear(base.rgb);\n    s.metallic = _Metallic;\n"
        "    s.roughness = 1.0 - " +
        smooth +
        ";\n"
        "#ifdef HAS_MetallicGlossMap\n    vec4 mg = texture(_MetallicGlossMap, uv);\n"
        "    s.metallic = mg.r;\n    s.roughness = 1.0 - mg.a * _GlossMapScale;\n#endif\n"
        "    s.normal = GeometricNormal();\n"
        "#ifdef HAS_BumpMap\n    s.normal = PerturbNormal(s.normal, uv, texture(_BumpMap, uv).xyz, "
        "_BumpScale);\n#endif\n"
        "    s.occlusion = 1.0;\n"
        "#ifdef HAS_OcclusionMap\n    s.occlusion = mix(1.0, texture(_OcclusionMap, uv).g, "
        "_OcclusionStrength);\n#endif\n"
        "    s.emission = ToLinear(_EmissionColor.rgb);\n"
        "#ifdef HAS_EmissionMap\n    s.emission *= ToLinear(texture(_EmissionMap, uv).rgb);\n#endif\n"
        "    fragColor = vec4(ToDisplay(Shade(s)), " +
        transparent + " ? base.a : 1.0);";
    GlesShaderSource src{name, kVertex, Frag(decl, body), GlesBlend::AlphaWhenTransparent};
    src.lit = true;
    return src;
}

const char* kParticle =
    "vec4 c = 2.0 * v_color * _TintColor * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);\n"
    "    fragColor = vec4(c.rgb, clamp(c.a, 0.0, 1.0));";

std::vector<GlesShaderSource> BuiltInTable() {
    using B = GlesBlend;
    using C = GlesCull;
    const std::string tex = "uniform sampler2D _MainTex;\nuniform vec4 _MainTex_ST;\n";
    const std::string mainUv = "v_uv * _MainTex_ST.xy + _MainTex_ST.zw";
    // The render-pipeline shaders take both the pipeline's names and the classic ones, so a
    // component writing "_MainTex" or "_Color" to such a material is seen; unset ones are white.
    const std::string urp = "uniform sampler2D _BaseMap;\nuniform vec4 _BaseMap_ST;\nuniform vec4 _BaseColor;\n"
                            "uniform sampler2D _MainTex;\nuniform vec4 _Color;\n";
    const std::string urpAlbedo = "texture(_BaseMap, uv) * texture(_MainTex, uv) * _BaseColor * _Color";
    std::vector<GlesShaderSource> t = {
        {"Unlit/Color", kVertex, Frag("uniform vec4 _Color;", "fragColor = _Color;")},
        {"Unlit/Transparent Color", kVertex,
         Frag("uniform vec4 _Color;\nuniform float _Alpha;",
              "fragColor = vec4(_Color.rgb, _Color.a * _Alpha);"),
         B::Alpha, C::Back, false},
        {"Unlit/Texture", kVertex,
         Frag(tex, "fragColor = vec4(texture(_MainTex, " + mainUv + ").rgb, 1.0);")},
        {"Unlit/Transparent", kVertex, Frag(tex, "fragColor = texture(_MainTex, " + mainUv + ");"), B::Alpha,
         C::Back, false},
        {"Unlit/Transparent Cutout", kVertex,
         Frag(tex + "uniform float _Cutoff;",
              "vec4 c = texture(_MainTex, " + mainUv +
                  ");\n    if (c.a < _Cutoff) discard;\n    fragColor = vec4(c.rgb, 1.0);")},
        // Glows: what it draws adds to what is behind, in any order.
        {"Unlit/Additive", kVertex,
         Frag(tex + "uniform vec4 _Color;",
              "vec4 c = texture(_MainTex, " + mainUv +
                  ") * _Color * v_color;\n    fragColor = vec4(c.rgb * c.a, 1.0);"),
         B::Additive, C::Off, false},
        LitSource("Standard", tex + "uniform vec4 _Color;\nuniform float _Mode;\n",
                  "texture(_MainTex, uv) * _Color", "_MainTex_ST", "_Glossiness", "_Mode > 1.5"),
        LitSource("Universal Render Pipeline/Lit", urp + "uniform float _Surface;\n", urpAlbedo,
                  "_BaseMap_ST", "_Smoothness", "_Surface > 0.5"),
        {"Universal Render Pipeline/Unlit", kVertex,
         Frag(urp + "uniform float _Cutoff;\nuniform float _Surface;\n",
              "vec2 uv = v_uv * _BaseMap_ST.xy + _BaseMap_ST.zw;\n    vec4 c = " + urpAlbedo +
                  " * v_color;\n#ifdef ALPHA_TEST\n    if (c.a < _Cutoff) discard;\n#endif\n"
                  "    fragColor = vec4(c.rgb, _Surface > 0.5 ? c.a : 1.0);"),
         B::AlphaWhenTransparent},
        {"UI/Default", kVertex,
         Frag(tex + "uniform vec4 _Color;", "fragColor = texture(_MainTex, v_uv) * v_color * _Color;"),
         B::Alpha, C::Off, false},
        // What marks where the view points (the gaze reticle): over everything the view holds,
        // however near, wherever it is placed.
        {"UI/Overlay", kVertex,
         Frag(tex + "uniform vec4 _Color;", "fragColor = texture(_MainTex, v_uv) * v_color * _Color;"),
         B::Alpha, C::Off, false, false},
        {"Sprites/Default", kVertex,
         Frag(tex + "uniform vec4 _Color;", "fragColor = texture(_MainTex, v_uv) * v_color * _Color;"),
         B::Alpha, C::Off, false},
        // Glyph coverage is in the texture's alpha.
        {"GUI/Text Shader", kVertex,
         Frag(
             tex + "uniform vec4 _Color;",
             "fragColor = vec4(v_color.rgb * _Color.rgb, v_color.a * _Color.a * texture(_MainTex, v_uv).a);"),
         B::Alpha, C::Off, false},
        // The original engine's particle shaders on meshes (particle systems draw their own
        // batches): twice the tint times the texture and the vertex colour.
        {"Particles/Alpha Blended", kVertex, Frag(tex + "uniform vec4 _TintColor;", kParticle), B::Alpha,
         C::Off, false},
        {"Particles/Additive", kVertex, Frag(tex + "uniform vec4 _TintColor;", kParticle), B::Additive,
         C::Off, false},
        // The camera image behind everything: drawn first, leaves depth to the scene.
        {"Camera/Background", kVertex,
         Frag(tex, "fragColor = vec4(texture(_MainTex, " + mainUv + ").rgb, 1.0);"), B::Opaque, C::Off, false,
         false},
        // Samples with the mesh's own texture coordinates, whatever its orientation: the coloring
        // capture sets them to where each vertex lies in the camera image.
        {"Unlit/Mesh Texture", kVertex,
         Frag("uniform sampler2D _MainTex;", "fragColor = vec4(texture(_MainTex, v_uv).rgb, 1.0);"),
         B::Opaque, C::Off},
        // A selectable item's outline: a band of constant width around the silhouette of its
        // renderers, breathing at `_PulseSpeed` times a second.
        {"Outline/Silhouette", kOutlineVertex,
         Frag("uniform vec4 _OutlineColor;\nuniform float _PulseSpeed;\nuniform vec4 _Time;",
              "float pulse = _PulseSpeed > 0.0 ? 0.7 + 0.3 * sin(_Time.y * 6.2831853 * _PulseSpeed) : 1.0;\n"
              "    fragColor = vec4(_OutlineColor.rgb, _OutlineColor.a * pulse);"),
         B::Alpha, C::Off, false, true, false, true},
        // A soft dark patch under a model standing on a surface: darkest at its centre.
        {"Hidden/Contact Shadow", kVertex,
         Frag("uniform vec4 _Color;\nuniform float _Softness;",
              "vec2 p = v_uv * 2.0 - 1.0;\n    float f = clamp(1.0 - dot(p, p), 0.0, 1.0);\n"
              "    fragColor = vec4(_Color.rgb, _Color.a * pow(f, max(_Softness, 0.01)));"),
         B::Alpha, C::Off, false},
        // A headset eye's picture bent into the lens's barrel.
        {"Hidden/LensDistortion", kLensVertex, kLensFragment, B::Opaque, C::Off, false, false},
        // The silhouettes outlines go around, marked in the stencil before the bands draw.
        {"Hidden/Outline Mask", kVertex, Frag("", "fragColor = vec4(0.0);")},
        {"Hidden/InternalErrorShader", kVertex, Frag("", "fragColor = vec4(1.0, 0.0, 1.0, 1.0);")},
        {"Hidden/Fallback", kVertex,
         Frag(tex + "uniform vec4 _Color;", "fragColor = texture(_MainTex, " + mainUv + ") * _Color;"),
         B::AlphaWhenTransparent},
    };
    for (auto& s : t)
        if (s.name == "Camera/Background") s.blit = true;
    // The same shaders under their other names.
    for (const char* family : {"Legacy Shaders/", "Mobile/"})
        for (const char* kind : {"Particles/Alpha Blended", "Particles/Additive"}) {
            GlesShaderSource copy =
                *std::find_if(t.begin(), t.end(), [&](auto& s) { return s.name == kind; });
            copy.name = std::string(family) + kind;
            t.push_back(std::move(copy));
        }
    return t;
}

struct Registry {
    std::map<std::string, std::unique_ptr<GlesShaderSource>, std::less<>> sources;
    Registry() {
        for (auto& s : BuiltInTable()) {
            const std::string name = s.name;
            sources[name] = std::make_unique<GlesShaderSource>(std::move(s));
        }
    }
};

Registry& TheRegistry() {
    // Never destroyed: devices held by other statics may still compile at exit.
    static auto* r = new Registry();
    return *r;
}

// Made at start-up, so that sources registered by other modules add to the built-ins.
[[maybe_unused]] const bool kBuiltIns = (TheRegistry(), true);

}  // namespace

void GlesShaderSource::Register(GlesShaderSource source) {
    if (source.vertex.empty()) source.vertex = kVertex;
    const std::string name = source.name;
    TheRegistry().sources[name] = std::make_unique<GlesShaderSource>(std::move(source));
}

void GlesShaderSource::Register(GlesShaderSource source, const ShaderDesc& declaration) {
    Shader::Register(declaration);
    Register(std::move(source));
}

const GlesShaderSource* GlesShaderSource::Find(std::string_view name) {
    auto& r = TheRegistry().sources;
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second.get();
}

std::vector<const GlesShaderSource*> GlesShaderSource::All() {
    std::vector<const GlesShaderSource*> out;
    for (auto& [n, s] : TheRegistry().sources) out.push_back(s.get());
    return out;
}

const std::string& GlesShaderSource::StandardVertex() {
    static const std::string s = kVertex;
    return s;
}

std::string GlesShaderSource::Fragment(const std::string& declarations, const std::string& body) {
    return Frag(declarations, body);
}

const std::string& GlesShaderSource::LightingLibrary() {
    static const std::string s = kLighting;
    return s;
}

}  // namespace arbook
