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
    std::unique_ptr<GlesProgram> program_;
    GLuint vao_ = 0, corners_ = 0, instances_ = 0, dot_ = 0, dotSampler_ = 0;
    GLsizeiptr capacity_ = 0;
    GLint uViewProjection_ = -1, uLocalToWorld_ = -1, uCameraPosition_ = -1, uCameraRight_ = -1,
          uCameraUp_ = -1, uFacing_ = -1, uTiles_ = -1, uTint_ = -1;
    long instancesDrawn_ = 0;
};

}  // namespace arbook
