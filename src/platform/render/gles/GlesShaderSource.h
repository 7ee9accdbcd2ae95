#pragma once

#include <string>
#include <vector>

namespace arbook {

enum class GlesBlend { Opaque, Alpha, Additive, AlphaWhenTransparent };
enum class GlesCull { Back, Off };

// The GLSL ES 3.00 behind a shader name, and the fixed-function state it draws with. The
// uniforms of the program are named after the shader's properties; the engine's own uniforms
// start with "_ObjectToWorld", "_MatrixVP", "_NormalMatrix" and the light's "_Light...".
struct GlesShaderSource {
    std::string name;
    std::string vertex;
    std::string fragment;
    GlesBlend blend = GlesBlend::Opaque;
    GlesCull cull = GlesCull::Back;
    bool zWrite = true;
    bool zTest = true;

    // The built-in table, one entry a shader name. Names without an entry draw with the entry of
    // "Hidden/Fallback", which shows the main colour and texture.
    static const std::vector<GlesShaderSource>& BuiltIns();
    static const GlesShaderSource* Find(const std::string& name);
};

}  // namespace arbook
