#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstddef>

namespace arbook {

// The fixed-function state of one draw.
struct GlesRenderState {
    bool blend = false;
    GLenum srcColor = GL_ONE, dstColor = GL_ZERO, srcAlpha = GL_ONE, dstAlpha = GL_ZERO;
    bool depthTest = true;
    bool depthWrite = true;
    GLenum cullFace = GL_BACK;  // GL_NONE: both sides drawn
    GLenum frontFace = GL_CW;
    bool colorWrite = true;
    // Stencil: GL_ALWAYS with no write unless an outline asks.
    GLenum stencilFunc = GL_ALWAYS;
    GLint stencilRef = 0;
    bool stencilWrite = false;
    bool operator==(const GlesRenderState&) const = default;
};

// What the context has bound and enabled, as the device last set it, so that a draw changes only
// what differs from the one before. Every real change is counted: draws sharing a shader and a
// material follow each other with none.
class GlesState {
public:
    static constexpr int TextureUnits = 16;

    // Forgets everything (after other code touched the context, or a new frame target).
    void Invalidate();
    void UseProgram(GLuint program);
    void Apply(const GlesRenderState& state);
    void BindTexture(int unit, GLuint texture, GLuint sampler);
    void BindVertexArray(GLuint vao);

    int changes() const { return changes_; }

private:
    bool known_ = false;
    GLuint program_ = 0;
    GlesRenderState render_;
    std::array<GLuint, TextureUnits> textures_{};
    std::array<GLuint, TextureUnits> samplers_{};
    std::array<bool, TextureUnits> unitKnown_{};
    GLuint vao_ = 0;
    bool vaoKnown_ = false;
    bool programKnown_ = false;
    int changes_ = 0;
};

}  // namespace arbook
