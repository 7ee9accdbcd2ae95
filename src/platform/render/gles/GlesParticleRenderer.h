#pragma once
// Draws particle batches for the GLES device: one instanced draw of a four-corner quad per batch,
// its instances streamed from the batch's array as they are, turned to face the camera in the
// vertex shader.

#include <GLES3/gl3.h>

#include <memory>

#include "platform/core/Math.h"

namespace arbook {

class GlesProgram;
struct ParticleBatch;

class GlesParticleRenderer {
public:
    GlesParticleRenderer();
    ~GlesParticleRenderer();
    GlesParticleRenderer(const GlesParticleRenderer&) = delete;
    GlesParticleRenderer& operator=(const GlesParticleRenderer&) = delete;

    // `texture` and `sampler` are the device's for the batch's texture, or 0 for the round soft
    // dot. The view's camera looks along `cameraForward` from `cameraPosition`, with `cameraRight`
    // and `cameraUp` its screen axes in the world.
    void Draw(const ParticleBatch& batch, const Mat4& viewProjection, const Vec3& cameraPosition,
              const Vec3& cameraRight, const Vec3& cameraUp, GLuint texture, GLuint sampler);

    // Instances streamed so far, for tests.
    long instancesDrawn() const { return instancesDrawn_; }

private:
    struct Program {
        std::unique_ptr<GlesProgram> program;
        GLint viewProjection = -1, localToWorld = -1, cameraPosition = -1, cameraRight = -1, cameraUp = -1,
              tiles = -1, tint = -1;
    };
    // Compiled on first use, one a facing.
    const Program& ProgramFor(int facing);

    Program programs_[4];
    GLuint vao_ = 0, corners_ = 0, instances_ = 0, dot_ = 0, dotSampler_ = 0;
    GLsizeiptr capacity_ = 0;
    long instancesDrawn_ = 0;
};

}  // namespace arbook
