#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arbook {

struct ShaderDesc;

// Blend modes a source draws with. AlphaWhenTransparent blends only when its material asks for
// a transparent surface ("_Mode" 2 or 3, "_Surface" 1, or a transparent render queue); any
// material may also set "_SrcBlend"/"_DstBlend" (the original engine's blend factor numbers),
// "_ZWrite" and "_Cull" (0 off, 1 front, 2 back) itself.
enum class GlesBlend { Opaque, Alpha, Additive, AlphaWhenTransparent, Premultiplied, Multiply };
enum class GlesCull { Back, Off, Front };

// The GLSL ES 3.00 behind a shader name, and the fixed-function state it draws with.
//
// Uniforms are named after the shader's properties ("_Color", "_MainTex"; "<texture>_ST" takes
// that texture's scale and offset). The engine's own uniforms, set for every draw that reads
// them: "_ObjectToWorld", "_WorldToObject", "_NormalMatrix", "_MatrixVP", "_MatrixV",
// "_MatrixP", "_WorldSpaceCameraPos", "_Time" (t / 20, t, 2t, 3t), "_ScreenParams" (width,
// height, 1 + 1 / width, 1 + 1 / height), and for lit sources the view's lights:
// "_LightPositions", "_LightDirections", "_LightColors", "_LightParams" (arrays of LIGHT_COUNT),
// "_AmbientSky", "_AmbientGround", and the first light alone as "_LightDirection" (towards the
// light), "_LightColor", "_AmbientColor".
//
// The device compiles each source in variants, with these defines after the version line:
// SKINNED (joint matrices in the uniform block "Joints"), LIGHT_COUNT n (lit sources),
// ALPHA_TEST (the material cuts out below "_Cutoff"), DOUBLE_SIDED (drawn without culling),
// and HAS<property> for every texture property the material sets ("HAS_BumpMap").
//
// Later modules add their shaders by name from a static initialiser:
//
//   [[maybe_unused]] const bool kJet = (GlesShaderSource::Register(
//       {"Star/Jet", GlesShaderSource::StandardVertex(),
//        GlesShaderSource::Fragment("uniform vec4 _Color;", "fragColor = _Color;"), GlesBlend::Additive},
//       {"Star/Jet", {{"_Color", ShaderPropertyType::Color, Vec4(1), ""}}, RenderQueue::Transparent}), true);
//
// A material naming a shader without a source, or whose source does not compile, is drawn with
// "Hidden/Fallback" (its main colour and texture, unlit), and one warning names the shader.
struct GlesShaderSource {
    std::string name;
    std::string vertex;  // empty: StandardVertex()
    std::string fragment;
    GlesBlend blend = GlesBlend::Opaque;
    GlesCull cull = GlesCull::Back;
    bool zWrite = true;
    bool zTest = true;
    bool lit = false;      // reads the view's lights
    bool outline = false;  // draws only outside the silhouette its renderers mask first
    // An opaque, unlit copy of its main texture (the camera image), which the device may copy
    // into the target instead of shading it when the copy lands on the same pixels.
    bool blit = false;

    // Adds (or replaces) the source of `source.name`; with a declaration, the shader's properties
    // too, so that materials can name it on any device.
    static void Register(GlesShaderSource source);
    static void Register(GlesShaderSource source, const ShaderDesc& declaration);
    // Null for a name without a source.
    static const GlesShaderSource* Find(std::string_view name);
    // Every registered source, in name order.
    static std::vector<const GlesShaderSource*> All();

    // Engine attributes in, world-space position, normal, tangent, colour and texture
    // coordinates out (v_worldPos, v_normal, v_tangent, v_color, v_uv, v_uv1), skinned when
    // SKINNED is defined.
    static const std::string& StandardVertex();
    // A fragment stage: version, precision, the standard vertex outputs, `fragColor`, then
    // `declarations` and `body` as the inside of main().
    static std::string Fragment(const std::string& declarations, const std::string& body);
    // Declarations of the engine's lights and functions for physically based shading in linear
    // space (see the source), for lit fragment stages.
    static const std::string& LightingLibrary();
};

}  // namespace arbook
