#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

namespace arbook {

// A linked GLSL ES 3.00 program and the uniforms it reads, found by reflection, so that material
// properties bind by name: a uniform named like a property ("_Color", "_MainTex") takes its
// value, "<texture>_ST" takes that texture's scale and offset.
class GlesProgram {
public:
    // Vertex attribute locations every program shares.
    enum Attribute : GLuint { Position = 0, Normal = 1, VertexColor = 2, Uv0 = 3, Uv1 = 4 };

    struct Uniform {
        std::string name;
        GLenum type;
        GLint location;
        int textureUnit = -1;  // samplers
    };

    // Throws GlesError with the compiler's log, naming `name`.
    GlesProgram(const std::string& name, const std::string& vertex, const std::string& fragment);
    ~GlesProgram();
    GlesProgram(const GlesProgram&) = delete;
    GlesProgram& operator=(const GlesProgram&) = delete;

    GLuint id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::vector<Uniform>& uniforms() const { return uniforms_; }
    // -1 when the program does not read it.
    GLint Location(const std::string& uniform) const;

private:
    std::string name_;
    GLuint id_ = 0;
    std::vector<Uniform> uniforms_;
};

}  // namespace arbook
