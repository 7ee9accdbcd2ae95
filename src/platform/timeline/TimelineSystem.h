#pragma once
// Advances timeline players, then legacy animations, then animators, once a frame in step 6
// after the tweens. Components join while active and enabled.

#include <vector>

#include "platform/core/Engine.h"

namespace arbook {

class TimelinePlayer;
class Animation;
class Animator;

class TimelineSystem : public EngineService {
public:
    explicit TimelineSystem(Engine& engine);
    ~TimelineSystem() override;
    static TimelineSystem& Of(Engine& engine) { return engine.Service<TimelineSystem>(); }

    void Add(TimelinePlayer* player);
    void Add(Animation* animation);
    void Add(Animator* animator);
    void Advance(float dt);

private:
    Engine& engine_;
    int hook_ = 0;
    std::vector<Ref<TimelinePlayer>> players_;
    std::vector<Ref<Animation>> animations_;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace arbook
