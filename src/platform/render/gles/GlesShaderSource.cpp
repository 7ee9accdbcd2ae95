#include "platform/render/gles/GlesShaderSource.h"

#include "platform/render/Shader.h"

namespace arbook {

namespace {

const char* kVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv0;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform mat3 _NormalMatrix;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_normal;
void main() {
    v_uv = a_uv0;
    v_color = a_color;
    v_normal = normalize(_NormalMatrix * a_normal);
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(a_position, 1.0));
}
)";

std::string Fragment(const std::string& uniforms, const std::string& body) {
    return std::string(R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_normal;
out vec4 fragColor;
)") + uniforms + "\nvoid main() {\n" + body + "\n}\n";
}

const std::string kLight = R"(
uniform vec3 _LightDirection;  // towards the light, world space
uniform vec3 _LightColor;
uniform vec3 _AmbientColor;
vec3 Lambert(vec3 albedo) {
    float d = max(dot(normalize(v_normal), _LightDirection), 0.0);
    return albedo * (_AmbientColor + _LightColor * d);
}
)";

// _Lens: xy the screen's tangents at the eye viewport's edges, zw one over the picture's.
const char* kLensDistortion = R"(#version 300 es
precision highp float;
in vec2 v_uv;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform float _K1;
uniform float _K2;
uniform vec4 _Lens;
void main() {
    vec2 p = (v_uv * 2.0 - 1.0) * _Lens.xy;
    float r2 = dot(p, p);
    vec2 uv = 0.5 + 0.5 * p * (1.0 + r2 * (_K1 + r2 * _K2)) * _Lens.zw;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
    else
        fragColor = vec4(texture(_MainTex, uv).rgb, 1.0);
}
)";

std::vector<GlesShaderSource> Table() {
    using B = GlesBlend;
    const std::string tex = "uniform sampler2D _MainTex;\nuniform vec4 _MainTex_ST;\n";
    const std::string mainUv = "v_uv * _MainTex_ST.xy + _MainTex_ST.zw";
    // The render-pipeline shaders take both the pipeline's names and the classic ones, so a
    // component writing "_MainTex" or "_Color" to such a material is seen; unset ones are white.
    const std::string urp = "uniform sampler2D _BaseMap;\nuniform vec4 _BaseMap_ST;\nuniform vec4 _BaseColor;\n"
                            "uniform sampler2D _MainTex;\nuniform vec4 _Color;\n";
    const std::string urpAlbedo =
        "vec2 uv = v_uv * _BaseMap_ST.xy + _BaseMap_ST.zw;\n"
        "    vec4 albedo = texture(_BaseMap, uv) * texture(_MainTex, uv) * _BaseColor * _Color;\n";
    return {
        {"Unlit/Color", kVertex, Fragment("uniform vec4 _Color;", "fragColor = _Color;")},
        {"Unlit/Transparent Color", kVertex, Fragment("uniform vec4 _Color;\nuniform float _Alpha;",
                                                      "fragColor = vec4(_Color.rgb, _Color.a * _Alpha);"),
         B::Alpha, GlesCull::Back, false},
        {"Unlit/Texture", kVertex, Fragment(tex, "fragColor = vec4(texture(_MainTex, " + mainUv + ").rgb, 1.0);")},
        {"Unlit/Transparent", kVertex, Fragment(tex, "fragColor = texture(_MainTex, " + mainUv + ");"), B::Alpha,
         GlesCull::Back, false},
        {"Standard", kVertex,
         Fragment(tex + "uniform vec4 _Color;\nuniform vec4 _EmissionColor;\n" + kLight,
                  "vec4 albedo = texture(_MainTex, " + mainUv + ") * _Color;\n"
                  "    fragColor = vec4(Lambert(albedo.rgb) + _EmissionColor.rgb, albedo.a);"),
         B::AlphaWhenTransparent},
        {"Universal Render Pipeline/Lit", kVertex,
         Fragment(urp + "uniform vec4 _EmissionColor;\n" + kLight,
                  urpAlbedo + "    fragColor = vec4(Lambert(albedo.rgb) + _EmissionColor.rgb, albedo.a);"),
         B::AlphaWhenTransparent},
        {"Universal Render Pipeline/Unlit", kVertex, Fragment(urp, urpAlbedo + "    fragColor = albedo;"),
         B::AlphaWhenTransparent},
        {"UI/Default", kVertex, Fragment(tex + "uniform vec4 _Color;", "fragColor = texture(_MainTex, v_uv) * v_color * _Color;"),
         B::Alpha, GlesCull::Off, false},
        {"Sprites/Default", kVertex,
         Fragment(tex + "uniform vec4 _Color;", "fragColor = texture(_MainTex, v_uv) * v_color * _Color;"), B::Alpha,
         GlesCull::Off, false},
        // Glyph coverage is in the texture's alpha.
        {"GUI/Text Shader", kVertex,
         Fragment(tex + "uniform vec4 _Color;",
                  "fragColor = vec4(v_color.rgb * _Color.rgb, v_color.a * _Color.a * texture(_MainTex, v_uv).a);"),
         B::Alpha, GlesCull::Off, false},
        // The camera image behind everything: drawn first, leaves depth to the scene.
        {"Camera/Background", kVertex, Fragment(tex, "fragColor = vec4(texture(_MainTex, " + mainUv + ").rgb, 1.0);"),
         B::Opaque, GlesCull::Off, false, false},
        // Samples with the mesh's own texture coordinates, whatever its orientation: the coloring
        // capture sets them to where each vertex lies in the camera image.
        {"Unlit/Mesh Texture", kVertex, Fragment("uniform sampler2D _MainTex;", "fragColor = vec4(texture(_MainTex, v_uv).rgb, 1.0);"),
         B::Opaque, GlesCull::Off},
        // A headset eye's picture pulled into the lens's barrel; black beyond the picture's edge.
        {"Hidden/LensDistortion", kVertex, kLensDistortion, B::Opaque, GlesCull::Off, false, false},
        {"Hidden/InternalErrorShader", kVertex, Fragment("", "fragColor = vec4(1.0, 0.0, 1.0, 1.0);")},
        {"Hidden/Fallback", kVertex,
         Fragment(tex + "uniform vec4 _Color;", "fragColor = texture(_MainTex, " + mainUv + ") * _Color;"),
         B::AlphaWhenTransparent},
    };
}

// Declarations of the shaders this backend brings beyond the data model's built-ins, so that
// materials made with their names find them on any device.
[[maybe_unused]] const bool kDeclared = [] {
    auto col = [](const char* n, Vec4 v = Vec4(1)) { return ShaderProperty{n, ShaderPropertyType::Color, v, ""}; };
    auto tex = [](const char* n) { return ShaderProperty{n, ShaderPropertyType::Texture, Vec4(0), "white"}; };
    auto flt = [](const char* n, float v) { return ShaderProperty{n, ShaderPropertyType::Float, Vec4(v, 0, 0, 0), ""}; };
    const ShaderDesc extra[] = {
        {"Unlit/Transparent Color", {col("_Color"), flt("_Alpha", 1)}, RenderQueue::Transparent},
        {"Camera/Background", {tex("_MainTex")}, RenderQueue::Background},
        {"Unlit/Mesh Texture", {tex("_MainTex")}, RenderQueue::Geometry},
    };
    for (const auto& d : extra)
        if (!Shader::Find(d.name)) Shader::Register(d);
    return true;
}();

}  // namespace

const std::vector<GlesShaderSource>& GlesShaderSource::BuiltIns() {
    static const std::vector<GlesShaderSource> table = Table();
    return table;
}

const GlesShaderSource* GlesShaderSource::Find(const std::string& name) {
    for (auto& s : BuiltIns())
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace arbook
