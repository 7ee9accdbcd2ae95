// The star's shaders for the GLES backend, and their declarations for every device: the surface,
// the full and simple coronas, the flare, the jets, the accretion disk and the prominence
// streams. Every glow adds to what lies behind it, so the many overlapping quads that share one
// material may draw in any order.

#include "platform/render/Shader.h"
#include "platform/render/gles/GlesShaderSource.h"

namespace arbook {

namespace {

ShaderProperty Col(const char* n, Vec4 v = Vec4(1)) { return {n, ShaderPropertyType::Color, v, ""}; }
ShaderProperty Flt(const char* n, float v) { return {n, ShaderPropertyType::Float, Vec4(v, 0, 0, 0), ""}; }
ShaderProperty Vec(const char* n, Vec4 v) { return {n, ShaderPropertyType::Vector, v, ""}; }
ShaderProperty Tex(const char* n) { return {n, ShaderPropertyType::Texture, Vec4(0), "white"}; }

// Smooth value noise in three dimensions and its sum over octaves, in [0, 1].
const char* kNoise = R"(
highp float Hash(highp vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
highp float Noise(highp vec3 x) {
    highp vec3 i = floor(x);
    highp vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(Hash(i), Hash(i + vec3(1.0, 0.0, 0.0)), f.x),
                   mix(Hash(i + vec3(0.0, 1.0, 0.0)), Hash(i + vec3(1.0, 1.0, 0.0)), f.x), f.y),
               mix(mix(Hash(i + vec3(0.0, 0.0, 1.0)), Hash(i + vec3(1.0, 0.0, 1.0)), f.x),
                   mix(Hash(i + vec3(0.0, 1.0, 1.0)), Hash(i + vec3(1.0, 1.0, 1.0)), f.x), f.y), f.z);
}
highp float Fbm(highp vec3 p) {
    highp float s = 0.0;
    highp float a = 0.5;
    for (int i = 0; i < 4; ++i) {
        s += a * Noise(p);
        p = p * 2.03 + vec3(1.7, 9.2, 3.1);
        a *= 0.5;
    }
    return s / 0.9375;
}
)";

// The standard vertex outputs plus the position on the object, for patterns that stay on the
// surface however it turns.
const char* kObjectVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec2 a_uv0;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform mat3 _NormalMatrix;
out vec3 v_obj;
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    vec4 wp = _ObjectToWorld * vec4(a_position, 1.0);
    v_obj = a_position;
    v_worldPos = wp.xyz;
    v_normal = _NormalMatrix * a_normal;
    v_uv = a_uv0;
    gl_Position = _MatrixVP * wp;
}
)";

const char* kObjectFragmentHead = R"(#version 300 es
precision highp float;
in vec3 v_obj;
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
out vec4 fragColor;
uniform vec4 _Time;
uniform vec3 _WorldSpaceCameraPos;
)";

// The surface: granulation from warped noise that flows with time, two colours (or one), dark
// spots, the limb darker than the centre as a real photosphere is, and a bright rim.
std::string StarFragment() {
    return std::string(kObjectFragmentHead) + kNoise + R"(
uniform float _Size;
uniform vec4 _Color;
uniform float _SingleColor;
uniform vec4 _Color2;
uniform float _Rim;
uniform float _FlowSpeed;
uniform float _Spots;
void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(_WorldSpaceCameraPos - v_worldPos);
    float mu = clamp(dot(n, v), 0.0, 1.0);
    float t = _Time.y * _FlowSpeed;
    vec3 p = normalize(v_obj) * (3.0 / max(_Size, 0.05));
    float warp = Fbm(p * 0.7 + vec3(0.0, t * 0.15, t * 0.05));
    float cells = Fbm(p * 1.6 + warp * 2.2 + vec3(t * 0.1, -t * 0.07, 0.0));
    float hot = smoothstep(0.25, 0.85, cells);
    vec3 base = _SingleColor > 0.5 ? _Color.rgb * (0.55 + 0.75 * hot) : mix(_Color2.rgb, _Color.rgb, hot) * (0.8 + 0.45 * hot);
    float spotField = Noise(normalize(v_obj) * 3.2 + vec3(17.0, 3.0, t * 0.02)) * 0.8 + Noise(normalize(v_obj) * 9.0) * 0.2;
    float umbra = _Spots > 0.0 ? smoothstep(0.8 - 0.12 * _Spots, 0.86 - 0.12 * _Spots, spotField) : 0.0;
    float penumbra = _Spots > 0.0 ? smoothstep(0.72 - 0.12 * _Spots, 0.8 - 0.12 * _Spots, spotField) : 0.0;
    base *= 1.0 - 0.25 * penumbra - 0.35 * umbra;
    float limb = 1.0 - 0.55 * (1.0 - sqrt(mu));
    vec3 rim = _Color.rgb * pow(1.0 - mu, 3.0) * _Rim;
    fragColor = vec4(base * limb * 1.2 + rim + vec3(0.25, 0.2, 0.1) * hot * hot * mu, 1.0);
}
)";
}

// The corona quads all pass through the star's centre; each shows a radial glow in its own plane,
// fading as it turns edge-on to the viewer, and the inner part hides behind the star's surface by
// depth. Streamers come from noise over the direction from the centre, shared by every quad, so
// overlapping quads build one corona instead of smearing; they reach further near the equator
// (the star's up arrives in "_ParentRotation"), ripple outward and drift with "_Speed".
std::string CoronaFragment(bool streamers) {
    // A full corona has ten times the quads of a simple one, each that much fainter.
    std::string head = GlesShaderSource::Fragment(
        std::string(streamers ? "#define STRENGTH 0.07\n" : "#define STRENGTH 0.9\n") + kNoise + R"(
uniform vec4 _Color;
uniform float _Waves;
uniform float _Ripple;
uniform float _Speed;
uniform vec4 _ParentRotation;
uniform highp vec4 _Time;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp mat4 _ObjectToWorld;
)",
        "");
    head = head.substr(0, head.rfind("void main()"));
    std::string body = R"(
void main() {
    highp vec3 centre = _ObjectToWorld[3].xyz;
    highp vec3 d = v_worldPos - centre;
    vec3 dir = normalize(d);
    vec3 view = normalize(_WorldSpaceCameraPos - v_worldPos);
    float facing = abs(dot(normalize(v_normal), view));
    facing = smoothstep(0.15, 0.75, facing);
    float r = length(v_uv - 0.5) * 2.0;
    float falloff = pow(clamp(1.0 - r, 0.0, 1.0), 2.2);
    float t = _Time.y * _Speed;
    float ripple = 1.0 + _Ripple * 0.35 * sin(r * 28.0 - t * 3.0);
)";
    if (streamers)
        body += R"(
    float lat = abs(dot(dir, normalize(_ParentRotation.xyz + vec3(0.0, 1e-5, 0.0))));
    float equator = 1.15 - 0.6 * lat * lat;
    float rays = Fbm(dir * max(_Waves, 0.5) * 2.0 + vec3(0.0, 0.0, t * 0.2));
    rays = 0.35 + 1.3 * smoothstep(0.3, 0.85, rays);
    float reach = mix(0.55, 1.0, rays * equator * 0.8);
    float shape = pow(clamp(1.0 - r / reach, 0.0, 1.0), 2.0) * rays * equator;
    float glow = (shape * 0.75 + falloff * 0.5) * ripple;
)";
    else
        body += R"(
    float glow = falloff * ripple;
)";
    body += R"(
    vec3 c = _Color.rgb * _Color.a * glow * facing * STRENGTH;
    fragColor = vec4(c, 1.0);
}
)";
    return head + body;
}

// A lens flare that always faces the viewer, drawn over the star: a soft core, a halo ring and
// four thin rays whose sharpness is "_Contrast".
const char* kFlareVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec2 a_uv0;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
out vec2 v_uv;
void main() {
    float scale = length(_ObjectToWorld[0].xyz);
    vec4 centre = _MatrixV * vec4(_ObjectToWorld[3].xyz, 1.0);
    v_uv = a_uv0;
    gl_Position = _MatrixP * (centre + vec4(a_position.xy * scale, 0.0, 0.0));
}
)";

const char* kFlareFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
out vec4 fragColor;
uniform vec4 _Color;
uniform float _Contrast;
void main() {
    vec2 p = (v_uv - 0.5) * 2.0;
    float r = length(p);
    float sharp = 8.0 + 40.0 * max(_Contrast, 0.0);
    float rays = exp(-abs(p.x) * sharp) * (1.0 - abs(p.y)) + exp(-abs(p.y) * sharp) * (1.0 - abs(p.x));
    vec2 q = vec2(p.x + p.y, p.x - p.y) * 0.7071;
    rays += 0.45 * (exp(-abs(q.x) * sharp * 1.5) * (1.0 - abs(q.y)) + exp(-abs(q.y) * sharp * 1.5) * (1.0 - abs(q.x)));
    float core = exp(-r * r * 70.0) * 0.35;
    float halo = exp(-pow((r - 0.55) * 9.0, 2.0)) * 0.1;
    float glow = exp(-r * 6.0) * 0.25;
    float edge = clamp(1.0 - r, 0.0, 1.0);
    float i = (rays * 0.45 + core + halo + glow) * edge;
    fragColor = vec4(_Color.rgb * _Color.a * i, 1.0);
}
)";

// Crossed quads along the star's axis: a beam from the centre out both ways, widening and fading
// with distance, streaked by noise that streams outward at "_Speed"; "_Main"'s scale sets how
// often the streaks repeat along it ("_Main" itself tints them).
std::string JetFragment() {
    std::string head = GlesShaderSource::Fragment(std::string(kNoise) + R"(
uniform vec4 _Color;
uniform float _Speed;
uniform sampler2D _Main;
uniform vec4 _Main_ST;
uniform vec4 _ParentRotation;
uniform highp vec4 _Time;
uniform highp vec3 _WorldSpaceCameraPos;
)",
                                                  "");
    head = head.substr(0, head.rfind("void main()"));
    return head + R"(
void main() {
    vec3 view = normalize(_WorldSpaceCameraPos - v_worldPos);
    float facing = smoothstep(0.05, 0.6, abs(dot(normalize(v_normal), view)));
    float x = (v_uv.x - 0.5) * 2.0;
    float a = abs(v_uv.y - 0.5) * 2.0;
    float width = 0.07 + 0.55 * a;
    float across = exp(-x * x / (width * width) * 5.0);
    float along = pow(clamp(1.0 - a, 0.0, 1.0), 1.6) * smoothstep(0.0, 0.12, a);
    float phase = dot(normalize(v_normal), _ParentRotation.xyz) * 3.0;
    highp float s = a * _Main_ST.y * 6.0 - _Time.y * _Speed;
    float streaks = Fbm(vec3(x * 2.5 + phase, s, phase));
    vec4 tint = texture(_Main, vec2(v_uv.x, s) * _Main_ST.xy + _Main_ST.zw);
    float i = across * along * (0.3 + 1.4 * smoothstep(0.3, 0.75, streaks)) * facing;
    // The hottest middle of the beam goes white.
    vec3 c = mix(_Color.rgb, vec3(length(_Color.rgb)), across * along * 0.5);
    fragColor = vec4(c * _Color.a * tint.rgb * i * 8.0, 1.0);
}
)";
}

// One segment of the disk: a ring from "_InnerRadius" out, soft at both edges ("_Border"), with
// spiral arms wound by "_Twist" that turn at "_Speed", faster further in. The angle is measured in
// the world from the disk's forward ("_ParentRotation"), so the turned copies of every segment
// land on the same arms and build one disk.
std::string DiskFragment() {
    std::string head = GlesShaderSource::Fragment(std::string(kNoise) + R"(
uniform vec4 _Color;
uniform vec4 _Color2;
uniform float _InnerRadius;
uniform float _Border;
uniform float _Twist;
uniform float _Speed;
uniform vec4 _ParentRotation;
uniform highp vec4 _Time;
uniform highp mat4 _ObjectToWorld;
)",
                                                  "");
    head = head.substr(0, head.rfind("void main()"));
    return head + R"(
void main() {
    float r = length(v_uv - 0.5) * 2.0;
    if (r > 1.0) discard;
    float b = max(_Border, 0.02);
    float ring = smoothstep(_InnerRadius, _InnerRadius + 0.12 * b, r) * (1.0 - smoothstep(1.0 - 0.45 * b, 1.0, r));
    highp vec3 d = v_worldPos - _ObjectToWorld[3].xyz;
    vec3 n = normalize(v_normal);
    vec3 fwd = normalize(_ParentRotation.xyz - n * dot(_ParentRotation.xyz, n) + vec3(1e-5, 0.0, 0.0));
    vec3 side = cross(n, fwd);
    float angle = atan(dot(d, side), dot(d, fwd));
    float rr = max(r, 0.02);
    highp float spin = _Time.y * _Speed / (rr + 0.15);
    float phi = angle + _Twist * log(rr) * 2.0 - spin;
    float arms = Fbm(vec3(cos(phi) * 2.2, sin(phi) * 2.2, rr * 7.0));
    float fine = Noise(vec3(cos(phi) * 9.0, sin(phi) * 9.0, rr * 25.0));
    float heat = clamp((r - _InnerRadius) / max(1.0 - _InnerRadius, 0.05), 0.0, 1.0);
    vec3 c = mix(_Color.rgb, _Color2.rgb, heat);
    float i = ring * (0.35 + 1.2 * smoothstep(0.35, 0.8, arms)) * (0.75 + 0.5 * fine) * (1.25 - 0.75 * heat);
    // The segments' alphas sum to 15: together they give the colours once.
    fragColor = vec4(c * _Color.a * i * (1.2 / 15.0), 1.0);
}
)";
}

// One stream of a prominence, on a quad whose X runs from one foot to the other and whose Y rises
// from the surface: a glowing arc that erupts from one foot over to the other as "_T" goes from 0
// to 1 and fades at the end, "_Width" wide, its threads "_Density" dense, flowing at "_Speed".
std::string ProminenceFragment() {
    std::string head = GlesShaderSource::Fragment(std::string(kNoise) + R"(
uniform vec4 _Color;
uniform float _Speed;
uniform float _Width;
uniform float _Density;
uniform float _T;
uniform highp vec4 _Time;
)",
                                                  "");
    head = head.substr(0, head.rfind("void main()"));
    return head + R"(
void main() {
    float x = v_uv.x;
    float y = v_uv.y;
    float arc = 4.0 * x * (1.0 - x) * 0.85;
    float w = 0.03 + 0.12 * _Width;
    float dist = (y - arc) / w;
    float core = exp(-dist * dist);
    float reach = clamp(_T * 2.5, 0.0, 1.0);
    float grown = 1.0 - smoothstep(reach - 0.08, reach, x);
    float fade = smoothstep(0.0, 0.1, _T) * (1.0 - smoothstep(0.65, 1.0, _T));
    highp float flow = x * 9.0 - _Time.y * _Speed * 1.5;
    float threads = mix(1.0, 0.3 + 1.4 * Fbm(vec3(flow, dist * 1.5, _Density * 7.0)), clamp(_Density, 0.0, 1.0));
    float feet = smoothstep(0.0, 0.05, x) * smoothstep(0.0, 0.05, 1.0 - x);
    float i = core * grown * fade * threads * feet;
    // Cooler than the surface they rise from: redder, as prominences glow.
    fragColor = vec4(_Color.rgb * vec3(1.0, 0.55, 0.35) * _Color.a * i * 1.2, 1.0);
}
)";
}

struct Registration {
    Registration() {
        using B = GlesBlend;
        using C = GlesCull;
        const int T = RenderQueue::Transparent;

        GlesShaderSource star{"Star/Star", kObjectVertex, StarFragment()};
        GlesShaderSource::Register(star, {"Star/Star",
                                          {Flt("_Size", 1), Col("_Color", Vec4(1, 0.78f, 0.35f, 1)),
                                           Flt("_SingleColor", 0), Col("_Color2", Vec4(1, 0.35f, 0.05f, 1)),
                                           Flt("_Rim", 1), Flt("_FlowSpeed", 1), Flt("_Spots", 0)}});

        const std::vector<ShaderProperty> corona = {Col("_Color"), Flt("_Waves", 4), Flt("_Ripple", 0),
                                                    Flt("_Speed", 1),
                                                    Vec("_ParentRotation", Vec4(0, 1, 0, 0))};
        GlesShaderSource::Register({"Star/Corona", "", CoronaFragment(true), B::Additive, C::Off, false},
                                   {"Star/Corona", corona, T});
        GlesShaderSource::Register(
            {"Star/Simple Corona", "", CoronaFragment(false), B::Additive, C::Off, false},
            {"Star/Simple Corona", corona, T});

        GlesShaderSource flare{"Star/Flare", kFlareVertex, kFlareFragment, B::Additive, C::Off, false};
        flare.zTest = false;
        GlesShaderSource::Register(flare, {"Star/Flare", {Col("_Color"), Flt("_Contrast", 0.5f)}, T + 10});

        GlesShaderSource::Register(
            {"Star/Jet", "", JetFragment(), B::Additive, C::Off, false},
            {"Star/Jet",
             {Flt("_Speed", 1), Col("_Color"), Tex("_Main"), Vec("_ParentRotation", Vec4(1, 0, 0, 0))},
             T + 1,
             "_Color",
             "_Main"});

        GlesShaderSource::Register(
            {"Star/Accresion Disk", "", DiskFragment(), B::Additive, C::Off, false},
            {"Star/Accresion Disk",
             {Col("_Color"), Col("_Color2"), Flt("_InnerRadius", 0.3f), Flt("_Border", 1), Flt("_Twist", 1),
              Flt("_Speed", 1), Vec("_ParentRotation", Vec4(0, 0, 1, 0))},
             T + 2});

        GlesShaderSource::Register(
            {"Star/Prominence", "", ProminenceFragment(), B::Additive, C::Off, false},
            {"Star/Prominence",
             {Col("_Color"), Flt("_Speed", 1), Flt("_Width", 0.5f), Flt("_Density", 0.5f), Flt("_T", 0)},
             T + 3});
    }
};

[[maybe_unused]] const Registration kRegistered;

}  // namespace

}  // namespace arbook
