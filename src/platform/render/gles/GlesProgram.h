#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace arbook {

class Material;

// A linked GLSL ES 3.00 program and the uniforms it reads, found by reflection, so that material
// properties bind by name: a uniform named like a property ("_Color", "_MainTex") takes its
// value, "<texture>_ST" takes that texture's scale and offset. Each uniform is sorted once into
// what sets it (the engine per object, per view, or the material), so a draw walks no names.
class GlesProgram {
public:
    // Vertex attribute locations every program shares.
    enum Attribute : GLuint {
        Position = 0,
        Normal = 1,
        VertexColor = 2,
        Uv0 = 3,
        Uv1 = 4,
        Tangent = 5,
        Joints = 6,
        Weights = 7,
        SmoothNormal = 8
    };
    // Uniform block binding of the skinning joints.
    static constexpr GLuint JointsBinding = 0;
    static constexpr int MaxJoints = 256;

    enum class Source {
        ObjectToWorld,
        WorldToObject,
        NormalMatrix,
        MatrixVP,
        MatrixV,
        MatrixP,
        CameraPosition,
        Time,
        ScreenParams,
        LightPositions,
        LightDirections,
        LightColors,
        LightParams,
        AmbientSky,
        AmbientGround,
        MainLightDirection,
        MainLightColor,
        AmbientColor,
        MaterialTexture,
        MaterialTextureST,
        MaterialFloat,
        MaterialInt,
        MaterialVector,
        Unused
    };

    struct Uniform {
        std::string name;
        GLenum type;
        GLint location;
        int textureUnit = -1;  // samplers
        Source source = Source::Unused;
        std::string property;  // the material property it reads (for "_MainTex_ST", "_MainTex")
    };

    // `defines` are inserted after the version line of both stages ("#define SKINNED 1\n").
    // Throws GlesError with the compiler's log, naming `name`.
    GlesProgram(const std::string& name, const std::string& vertex, const std::string& fragment,
                const std::string& defines = {});
    ~GlesProgram();
    GlesProgram(const GlesProgram&) = delete;
    GlesProgram& operator=(const GlesProgram&) = delete;

    GLuint id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::vector<Uniform>& uniforms() const { return uniforms_; }
    // -1 when the program does not read it.
    GLint Location(const std::string& uniform) const;
    bool readsLights() const { return readsLights_; }

    // What the device last set on this program, so unchanged values are not set again.
    int64_t boundMaterial = -1;  // instance id
    uint64_t boundMaterialVersion = 0;
    uint64_t boundView = 0;

private:
    std::string name_;
    GLuint id_ = 0;
    std::vector<Uniform> uniforms_;
    bool readsLights_ = false;
};

}  // namespace arbook
