/*
 * Keeps a copy of the GL state last set through it and issues GL calls only where a request
 * differs. Each cached value counts only while its known flag is up; Invalidate lowers the flags,
 * so the next request goes through in full. State changed elsewhere goes unnoticed until then.
 */
#include "platform/render/gles/GlesState.h"

namespace arbook {

void GlesState::Invalidate() {
    known_ = false;
    programKnown_ = false;
    vaoKnown_ = false;
    unitKnown_.fill(false);
}

void GlesState::UseProgram(GLuint program) {
    if (programKnown_ && program_ == program) return;
    glUseProgram(program);
    program_ = program;
    programKnown_ = true;
    ++changes_;
}

void GlesState::Apply(const GlesRenderState& s) {
    const bool all = !known_;
    // Refers to render_ itself, so the copy may be overwritten only after the last comparison.
    const GlesRenderState& o = render_;
    bool changed = false;
    if (all || s.blend != o.blend) {
        s.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        changed = true;
    }
    // Factors are stored even when blending is off and they are not sent, so switching blending on
    // must send them again though they may equal the stored ones.
    if (s.blend && (all || !o.blend || s.srcColor != o.srcColor || s.dstColor != o.dstColor ||
                    s.srcAlpha != o.srcAlpha || s.dstAlpha != o.dstAlpha)) {
        glBlendFuncSeparate(s.srcColor, s.dstColor, s.srcAlpha, s.dstAlpha);
        changed = true;
    }
    if (all || s.depthTest != o.depthTest) {
        if (s.depthTest) {
            glEnable(GL_DEPTH_TEST);
            // LEQUAL lets a second pass over the same geometry, at equal depth, draw over the
            // first.
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        changed = true;
    }
    if (all || s.depthWrite != o.depthWrite) {
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        changed = true;
    }
    if (all || s.cullFace != o.cullFace) {
        if (s.cullFace == GL_NONE)
            glDisable(GL_CULL_FACE);
        else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cullFace);
        }
        changed = true;
    }
    if (all || s.frontFace != o.frontFace) {
        glFrontFace(s.frontFace);
        changed = true;
    }
    if (all || s.colorWrite != o.colorWrite) {
        const GLboolean c = s.colorWrite ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, c);
        changed = true;
    }
    // GL writes no stencil values while the test is disabled, so a draw that only writes needs it
    // on too.
    const bool stencil = s.stencilFunc != GL_ALWAYS || s.stencilWrite;
    const bool wasStencil = o.stencilFunc != GL_ALWAYS || o.stencilWrite;
    if (all || stencil != wasStencil) {
        stencil ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
        changed = true;
    }
    if (stencil && (all || !wasStencil || s.stencilFunc != o.stencilFunc || s.stencilRef != o.stencilRef ||
                    s.stencilWrite != o.stencilWrite)) {
        glStencilFunc(s.stencilFunc, s.stencilRef, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, s.stencilWrite ? GL_REPLACE : GL_KEEP);
        glStencilMask(s.stencilWrite ? 0xff : 0x00);
        changed = true;
    }
    render_ = s;
    known_ = true;
    if (changed) ++changes_;
}

// Leaves `unit` active, unless the pair was already bound or the unit is outside 0 to 15, when
// nothing is done.
void GlesState::BindTexture(int unit, GLuint texture, GLuint sampler) {
    if (unit < 0 || unit >= TextureUnits) return;
    const std::size_t u = std::size_t(unit);
    if (unitKnown_[u] && textures_[u] == texture && samplers_[u] == sampler) return;
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(GLuint(unit), sampler);
    textures_[u] = texture;
    samplers_[u] = sampler;
    unitKnown_[u] = true;
    ++changes_;
}

void GlesState::BindVertexArray(GLuint vao) {
    if (vaoKnown_ && vao_ == vao) return;
    glBindVertexArray(vao);
    vao_ = vao;
    vaoKnown_ = true;
}

}  // namespace arbook
