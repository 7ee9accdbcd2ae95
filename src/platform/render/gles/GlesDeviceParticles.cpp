// The GLES device's particle draws, kept apart from its mesh drawing.

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleBatch.h"
#include "platform/render/Texture.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/render/gles/GlesParticleRenderer.h"

namespace arbook {

void GlesDevice::DrawParticles(const ParticleBatch& batch, const ViewDraw& view, const Mat4& viewProjection) {
    if (!particles_) particles_ = std::make_unique<GlesParticleRenderer>();
    // The camera's axes in the world; a view without a camera (the overlay) faces -Z.
    Vec3 position(0), right(1, 0, 0), up(0, 1, 0);
    if (view.camera) {
        const Transform* t = view.camera->transform();
        position = t->position();
        right = t->right();
        up = t->up();
    }
    GLuint texture = 0, sampler = 0;
    if (batch.texture) {
        bool mips = false;
        texture = TextureFor(batch.texture, "white", mips);
        sampler = SamplerFor(static_cast<int>(batch.texture->wrapMode),
                             static_cast<int>(batch.texture->filterMode), mips);
    }
    particles_->Draw(batch, viewProjection, position, right, up, texture, sampler);
    ++drawCalls_;
}

long GlesDevice::particlesDrawn() const { return particles_ ? particles_->instancesDrawn() : 0; }

}  // namespace arbook
