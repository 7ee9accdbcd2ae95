#include "platform/tween/TweenSystem.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/tween/IColorTarget.h"

namespace arbook {

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {
    // Ahead of timelines and animations in step 6, so they see this frame's tweened values.
    hook_ = engine_.AddPhaseHook(FramePhase::Advance, [this] { Advance(Time::deltaTime()); }, -200);
    active_.reserve(kChunk);
}

TweenSystem::~TweenSystem() { engine_.RemovePhaseHook(hook_); }

TweenSystem::Record* TweenSystem::Create(TweenKind kind, SceneObject* target, float duration, int& id) {
    id = 0;
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.front();
        free_.pop_front();
    } else {
        if (slotCount_ >= static_cast<uint32_t>(kMaxTweens)) {
            Log::Error("Too many tweens at once; the tween is not started");
            return nullptr;
        }
        if (slotCount_ % kChunk == 0) chunks_.push_back(std::make_unique<Record[]>(kChunk));
        slot = slotCount_++;
    }
    Record& r = At(slot);
    r.time = 0;
    r.duration = duration > 0 ? duration : 0;
    r.delay = 0;
    r.loopsLeft = 0;
    r.kind = kind;
    r.ease = Ease::Linear;
    r.loop = TweenLoop::None;
    r.axis = 0;
    r.live = true;
    r.started = r.paused = r.reversed = false;
    r.from = r.to = Vec4(0);
    r.angleDone = 0;
    r.orientToPath = false;
    r.targetObject = target;
    r.transform = target ? target->transform() : nullptr;
    if (target) r.target = target->lifetime();
    active_.push_back(slot);
    id = static_cast<int>((r.generation << kSlotBits) | slot);
    return &r;
}

const TweenSystem::Record* TweenSystem::Find(int id) const {
    if (id <= 0) return nullptr;
    uint32_t slot = static_cast<uint32_t>(id) & ((1u << kSlotBits) - 1);
    uint32_t generation = static_cast<uint32_t>(id) >> kSlotBits;
    if (slot >= slotCount_) return nullptr;
    const Record& r = At(slot);
    return r.live && r.generation == generation ? &r : nullptr;
}

TweenSystem::Record* TweenSystem::Find(int id) {
    return const_cast<Record*>(static_cast<const TweenSystem*>(this)->Find(id));
}

bool TweenSystem::IsTweening(int id) const {
    const Record* r = Find(id);
    return r && !(r->target && !r->target->alive) && !(r->colorToken && !r->colorToken->alive);
}

bool TweenSystem::IsTweening(const SceneObject* object) const {
    if (!object) return false;
    for (uint32_t slot : active_) {
        const Record& r = At(slot);
        if (r.live && r.targetObject == object && r.target && r.target->alive) return true;
    }
    return false;
}

void TweenSystem::RunComplete(Record& r) {
    if (!r.onComplete) return;
    try {
        r.onComplete();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in tween completion: ") + e.what());
    } catch (...) {
        Log::Error("Exception in tween completion: unknown exception");
    }
}

void TweenSystem::Cancel(int id, bool callOnComplete) {
    Record* r = Find(id);
    if (!r) return;
    r->live = false;  // its slot is released at the end of the next frame step
    if (callOnComplete) RunComplete(*r);
}

void TweenSystem::Cancel(const SceneObject* object, bool callOnComplete) {
    if (!object) return;
    // Completions may start tweens (growing `active_`); those are not cancelled.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        Record& r = At(active_[i]);
        if (!r.live || r.targetObject != object) continue;
        r.live = false;
        if (callOnComplete) RunComplete(r);
    }
}

void TweenSystem::CancelAll(bool callOnComplete) {
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        Record& r = At(active_[i]);
        if (!r.live) continue;
        r.live = false;
        if (callOnComplete) RunComplete(r);
    }
}

void TweenSystem::Pause(int id) {
    if (Record* r = Find(id)) r->paused = true;
}

void TweenSystem::Resume(int id) {
    if (Record* r = Find(id)) r->paused = false;
}

void TweenSystem::PauseAll() {
    for (uint32_t slot : active_) At(slot).paused = true;
}

void TweenSystem::ResumeAll() {
    for (uint32_t slot : active_) At(slot).paused = false;
}

int TweenSystem::count() const {
    int n = 0;
    for (uint32_t slot : active_) n += At(slot).live;
    return n;
}

void TweenSystem::Advance(float dt) {
    // Tweens started by callbacks during this step wait for the next one.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        Record& r = At(active_[i]);
        if (!r.live || r.paused) continue;
        if ((r.target && !r.target->alive) || (r.colorToken && !r.colorToken->alive)) {
            r.live = false;  // its object is gone: end without a word
            continue;
        }
        try {
            Step(r, dt);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in tween callback: ") + e.what());
            r.live = false;
        } catch (...) {
            Log::Error("Exception in tween callback: unknown exception");
            r.live = false;
        }
    }
    size_t w = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        uint32_t slot = active_[i];
        if (At(slot).live)
            active_[w++] = slot;
        else
            Release(slot);
    }
    active_.resize(w);
}

void TweenSystem::Release(uint32_t slot) {
    Record& r = At(slot);
    r.onUpdate.reset();
    r.onStart.reset();
    r.onComplete.reset();
    r.target.reset();
    r.colorToken.reset();
    r.colorTarget = nullptr;
    r.transform = nullptr;
    r.targetObject = nullptr;
    r.property.clear();
    r.generation = (r.generation & kGenerationMask) == kGenerationMask ? 1 : r.generation + 1;
    free_.push_back(slot);
}

void TweenSystem::Step(Record& r, float dt) {
    if (!r.started) {
        if (r.delay > 0) {
            r.delay -= dt;
            if (r.delay > 0) return;
            dt = -r.delay;  // what is left of this frame after the delay runs out
            r.delay = 0;
        }
        r.started = true;
        Begin(r);
        if (r.onStart) {
            r.onStart();
            if (!r.live) return;
        }
    }
    r.time += dt;
    const bool done = r.time >= r.duration;
    float eased;
    if (done) {
        eased = r.reversed ? 0.0f : 1.0f;
    } else {
        float t = r.time / r.duration;
        eased = Easing::Evaluate(r.ease, r.reversed ? 1 - t : t);
    }
    Apply(r, eased);
    if (!done || !r.live) return;
    if (r.loopsLeft != 0) {
        if (r.loopsLeft > 0) --r.loopsLeft;
        r.time = r.duration > 0 ? r.time - r.duration : 0;
        if (r.loop == TweenLoop::PingPong) r.reversed = !r.reversed;
        // A restarted turn adds another full turn; a ping-pong turn comes back the way it went.
        if (r.loop == TweenLoop::Restart) r.angleDone = 0;
        return;
    }
    r.live = false;
    if (r.onComplete) r.onComplete();
}

void TweenSystem::Begin(Record& r) {
    Transform* t = r.transform;
    switch (r.kind) {
        case TweenKind::Move: r.from = Vec4(t->position(), 0); break;
        case TweenKind::MoveLocal: r.from = Vec4(t->localPosition(), 0); break;
        case TweenKind::MoveAxis: r.from.x = t->position()[r.axis]; break;
        case TweenKind::MoveLocalAxis: r.from.x = t->localPosition()[r.axis]; break;
        case TweenKind::Scale: r.from = Vec4(t->localScale(), 0); break;
        case TweenKind::ScaleAxis: r.from.x = t->localScale()[r.axis]; break;
        case TweenKind::Rotate:
        case TweenKind::RotateLocal: {
            Vec3 e = r.kind == TweenKind::Rotate ? t->eulerAngles() : t->localEulerAngles();
            r.from = Vec4(e, 0);
            for (int i = 0; i < 3; ++i) r.to[i] = e[i] + Mathf::DeltaAngle(e[i], r.to[i]);
            break;
        }
        case TweenKind::RotateAround:
        case TweenKind::RotateAroundLocal: r.angleDone = 0; break;
        case TweenKind::Color: r.from = r.colorTarget->GetColor(r.property); break;
        case TweenKind::Alpha: r.from.x = r.colorTarget->GetColor(r.property).w; break;
        default: break;
    }
}

void TweenSystem::Apply(Record& r, float e) {
    Transform* t = r.transform;
    Vec4 v;
    switch (r.kind) {
        case TweenKind::Value1:
        case TweenKind::MoveAxis:
        case TweenKind::MoveLocalAxis:
        case TweenKind::ScaleAxis:
        case TweenKind::Alpha:
            v = Vec4(r.from.x + (r.to.x - r.from.x) * e, 0, 0, 0);
            break;
        case TweenKind::RotateAround:
        case TweenKind::RotateAroundLocal:
            v = Vec4(r.to.w * e, 0, 0, 0);
            break;
        case TweenKind::Path:
        case TweenKind::PathLocal:
            v = Vec4(r.spline->Point(e), 0);
            break;
        default:
            v = r.from + (r.to - r.from) * e;
            break;
    }
    switch (r.kind) {
        case TweenKind::Move: t->set_position(Vec3(v)); break;
        case TweenKind::MoveLocal: t->set_localPosition(Vec3(v)); break;
        case TweenKind::MoveAxis: {
            Vec3 p = t->position();
            p[r.axis] = v.x;
            t->set_position(p);
            break;
        }
        case TweenKind::MoveLocalAxis: {
            Vec3 p = t->localPosition();
            p[r.axis] = v.x;
            t->set_localPosition(p);
            break;
        }
        case TweenKind::Scale: t->set_localScale(Vec3(v)); break;
        case TweenKind::ScaleAxis: {
            Vec3 s = t->localScale();
            s[r.axis] = v.x;
            t->set_localScale(s);
            break;
        }
        case TweenKind::Rotate: t->set_eulerAngles(Vec3(v)); break;
        case TweenKind::RotateLocal: t->set_localEulerAngles(Vec3(v)); break;
        case TweenKind::RotateAround:
        case TweenKind::RotateAroundLocal: {
            // Turned by the step's share, so other rotations made meanwhile are kept.
            float delta = v.x - r.angleDone;
            r.angleDone = v.x;
            Quaternion q = Quat::AngleAxis(delta, Vec3(r.to));
            if (r.kind == TweenKind::RotateAround)
                t->set_rotation(q * t->rotation());
            else
                t->set_localRotation(t->localRotation() * q);
            break;
        }
        case TweenKind::Color: r.colorTarget->SetColor(r.property, v); break;
        case TweenKind::Alpha: {
            Color c = r.colorTarget->GetColor(r.property);
            c.w = v.x;
            r.colorTarget->SetColor(r.property, c);
            break;
        }
        case TweenKind::Path:
        case TweenKind::PathLocal: {
            if (r.kind == TweenKind::Path)
                t->set_position(Vec3(v));
            else
                t->set_localPosition(Vec3(v));
            if (r.orientToPath) {
                Vec3 dir = r.spline->Tangent(e);
                if (glm::length(dir) > 0) {
                    if (r.kind == TweenKind::PathLocal && t->parent()) dir = t->parent()->TransformDirection(dir);
                    t->set_rotation(Quat::LookRotation(dir));
                }
            }
            break;
        }
        default: break;
    }
    if (r.onUpdate) r.onUpdate(v);
}

}  // namespace arbook
