#pragma once
// Components told of particle collisions when the system sends collision messages: on the
// system's own object `other` is the object hit; on the object hit it is the system's object.
// Each is called once per step and object, after the step; the positions are in the system's
// collision events (ParticleSystem::GetCollisionEvents).

namespace arbook {

class SceneObject;

class IParticleCollisionReceiver {
public:
    virtual ~IParticleCollisionReceiver() = default;
    virtual void OnParticleCollision(SceneObject* other) = 0;
};

}  // namespace arbook
