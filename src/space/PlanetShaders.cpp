// Shaders of the planets and the globe, for the GLES backend and declared for every device: a
// world with a day side and a night side (the Earth: its city lights show where the sun does not
// shine, under a thin blue rim of air), and the flat rings of a giant planet.

#include "platform/render/Shader.h"
#include "platform/render/gles/GlesShaderSource.h"

namespace arbook {

namespace {

const char* kDayNightBody = R"(
    vec2 uv = v_uv * _MainTex_ST.xy + _MainTex_ST.zw;
    vec3 n = GeometricNormal();
    vec3 v = normalize(_WorldSpaceCameraPos - v_worldPos);
    vec3 l = normalize(vec3(0.4, 0.8, -0.45));
#if LIGHT_COUNT > 0
    l = _LightPositions[0].w == 0.0 ? -_LightDirections[0].xyz : normalize(_LightPositions[0].xyz - v_worldPos);
#endif
    float ndl = dot(n, l);
    Surface s;
    s.albedo = ToLinear(texture(_MainTex, uv).rgb * _Color.rgb);
    s.metallic = 0.0;
    s.roughness = 0.8;
    s.normal = n;
    s.occlusion = 1.0;
    float night = 1.0 - smoothstep(-0.2, 0.12, ndl);
    s.emission = ToLinear(texture(_NightTex, uv).rgb) * night * _NightStrength;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * (0.25 + 0.75 * smoothstep(-0.3, 0.4, ndl));
    fragColor = vec4(ToDisplay(Shade(s)) + _AtmosphereColor.rgb * _AtmosphereColor.a * rim, 1.0);
)";

struct Registration {
    Registration() {
        auto col = [](const char* n, Vec4 v = Vec4(1)) {
            return ShaderProperty{n, ShaderPropertyType::Color, v, ""};
        };
        auto flt = [](const char* n, float v) {
            return ShaderProperty{n, ShaderPropertyType::Float, Vec4(v, 0, 0, 0), ""};
        };
        auto tex = [](const char* n, const char* def) {
            return ShaderProperty{n, ShaderPropertyType::Texture, Vec4(0), def};
        };

        GlesShaderSource dayNight{
            "Planet/Day Night", "",
            GlesShaderSource::Fragment(
                "uniform sampler2D _MainTex;\nuniform vec4 _MainTex_ST;\nuniform sampler2D _NightTex;\n"
                "uniform vec4 _Color;\nuniform float _NightStrength;\nuniform vec4 _AtmosphereColor;\n" +
                    GlesShaderSource::LightingLibrary(),
                kDayNightBody)};
        dayNight.lit = true;
        GlesShaderSource::Register(
            dayNight, {"Planet/Day Night",
                       {tex("_MainTex", "white"), tex("_NightTex", "black"), col("_Color"),
                        flt("_NightStrength", 1), col("_AtmosphereColor", Vec4(0.35f, 0.6f, 1, 0.8f))}});

        GlesShaderSource::Register(
            {"Planet/Ring", "",
             GlesShaderSource::Fragment(
                 "uniform sampler2D _MainTex;\nuniform vec4 _MainTex_ST;\nuniform vec4 _Color;",
                 "fragColor = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;"),
             GlesBlend::Alpha, GlesCull::Off, false},
            {"Planet/Ring", {tex("_MainTex", "white"), col("_Color")}, RenderQueue::Transparent});
    }
};

[[maybe_unused]] const Registration kRegistered;

}  // namespace

}  // namespace arbook
