/*
 * Runs tweens from pooled slots. Create takes a slot and returns its Motion and Record for the
 * caller to fill in. The phase hook calls Advance, which hands running tweens to Step; Step uses
 * Begin to read the starting value and Apply to write the eased one. Ending a tween only clears
 * its live flag, and Advance later drops the slot from active_ and releases it. That delay lets
 * callbacks cancel tweens, even their own, without destroying the callable being run or shifting
 * the list under a walk.
 */
#include "platform/tween/TweenSystem.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/tween/IColorTarget.h"

namespace arbook {

namespace {
// A null token means the tween has no such target, so it never counts as gone.
bool Gone(const LifetimeToken* t) { return t && !t->alive; }
bool IsColour(TweenKind k) { return k == TweenKind::Color || k == TweenKind::Alpha; }
}  // namespace

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {
    // Ahead of timelines and animations in step 6, so they see this frame's tweened values.
    hook_ = engine_.AddPhaseHook(FramePhase::Advance, [this] { Advance(Time::deltaTime()); }, -200);
    active_.reserve(kChunk);
}

// The hook captures this, so it must not outlive the system.
TweenSystem::~TweenSystem() { engine_.RemovePhaseHook(hook_); }

TweenSystem::Entry TweenSystem::Create(TweenKind kind, SceneObject* target, float duration, int& id) {
    id = 0;
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.front();
        free_.pop_front();
    } else {
        if (slotCount_ >= static_cast<uint32_t>(kMaxTweens)) {
            Log::Error("Too many tweens at once; the tween is not started");
            return {};
        }
        // Slots 0 to 1023 share the first chunk and slot 1024 opens the second. Growing the outer
        // vectors moves only the chunk pointers, so Motion and Record references stay valid when a
        // callback starts more tweens.
        if (slotCount_ % kChunk == 0) {
            motions_.push_back(std::make_unique<Motion[]>(kChunk));
            records_.push_back(std::make_unique<Record[]>(kChunk));
        }
        slot = slotCount_++;
    }
    Motion& m = MotionAt(slot);
    Record& r = RecordAt(slot);
    // A reused slot still holds the last tween's numbers and flags, so they are set again here;
    // Release has already cleared the callbacks and the colour target.
    m.time = m.delay = 0;
    m.loopsLeft = 0;
    m.ease = Ease::Linear;
    m.loop = TweenLoop::None;
    m.axis = 0;
    m.started = m.paused = m.reversed = false;
    m.target = nullptr;
    m.from = m.to = Vec4(0);
    m.duration = duration > 0 ? duration : 0;
    m.kind = kind;
    m.live = true;
    r.angleDone = 0;
    r.orientToPath = false;
    r.targetObject = target;
    r.transform = target ? target->transform() : nullptr;
    if (target) {
        // The Record shares ownership of the token, so the raw pointer in Motion can still be read
        // after the object has died.
        r.targetToken = target->lifetime();
        m.target = r.targetToken.get();
    }
    active_.push_back(slot);
    // Generation 2 in slot 5 gives 2 * 131072 + 5 = 262149. Generations run from 1 to 16383, so an
    // id is never 0 and the sign bit stays clear.
    id = static_cast<int>((r.generation << kSlotBits) | slot);
    return {&m, &r};
}

TweenSystem::Entry TweenSystem::Find(int id) const {
    if (id <= 0) return {};
    uint32_t slot = static_cast<uint32_t>(id) & ((1u << kSlotBits) - 1);
    uint32_t generation = static_cast<uint32_t>(id) >> kSlotBits;
    if (slot >= slotCount_) return {};
    Motion& m = MotionAt(slot);
    Record& r = RecordAt(slot);
    // Release moves the slot to its next generation, so an old id fails here even when a new tween
    // lives in the slot.
    if (!m.live || r.generation != generation) return {};
    return {&m, &r};
}

bool TweenSystem::IsTweening(int id) const {
    Entry e = Find(id);
    // A target may have died since the last Advance, with the tween still marked live.
    return e && !Gone(e.motion->target) && !Gone(e.record->colorToken.get());
}

bool TweenSystem::IsTweening(const SceneObject* object) const {
    if (!object) return false;
    for (uint32_t slot : active_) {
        const Motion& m = MotionAt(slot);
        // The alive check matters because a new object can occupy the address of a dead one.
        if (m.live && m.target && m.target->alive && RecordAt(slot).targetObject == object) return true;
    }
    return false;
}

// Serves the cancel calls, which can run outside Advance and its exception handling. Catching here
// also lets a bulk cancel carry on after one completion throws.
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
    Entry e = Find(id);
    if (!e) return;
    // Cleared before the completion runs, so a nested cancel of the same id finds nothing and
    // cannot run it twice.
    e.motion->live = false;  // its slot is released at the end of the next frame step
    if (callOnComplete) RunComplete(*e.record);
}

void TweenSystem::Cancel(const SceneObject* object, bool callOnComplete) {
    if (!object) return;
    // Completions may start tweens (growing `active_`); those are not cancelled.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        Motion& m = MotionAt(active_[i]);
        Record& r = RecordAt(active_[i]);
        if (!m.live || r.targetObject != object) continue;
        m.live = false;
        if (callOnComplete) RunComplete(r);
    }
}

void TweenSystem::CancelAll(bool callOnComplete) {
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        Motion& m = MotionAt(active_[i]);
        if (!m.live) continue;
        m.live = false;
        if (callOnComplete) RunComplete(RecordAt(active_[i]));
    }
}

void TweenSystem::Pause(int id) {
    if (Entry e = Find(id)) e.motion->paused = true;
}

void TweenSystem::Resume(int id) {
    if (Entry e = Find(id)) e.motion->paused = false;
}

void TweenSystem::PauseAll() {
    for (uint32_t slot : active_) MotionAt(slot).paused = true;
}

void TweenSystem::ResumeAll() {
    for (uint32_t slot : active_) MotionAt(slot).paused = false;
}

int TweenSystem::count() const {
    int n = 0;
    // Ended tweens stay in active_ until Advance reaches them, so its size alone could be too
    // high.
    for (uint32_t slot : active_) n += MotionAt(slot).live;
    return n;
}

void TweenSystem::Advance(float dt) {
    // One walk steps the tweens and drops the ended ones. Tweens started by callbacks during it
    // are appended past `n` and wait for the next frame.
    const size_t n = active_.size();
    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
        // Copied by value, because a callback may grow active_ and move its elements.
        const uint32_t slot = active_[i];
        Motion& m = MotionAt(slot);
        if (m.live && !m.paused) {
            if (Gone(m.target)) {
                m.live = false;  // its object is gone: end without a word
            } else {
                try {
                    Step(m, slot, dt);
                } catch (const std::exception& e) {
                    Log::Error(std::string("Exception in tween callback: ") + e.what());
                    m.live = false;
                } catch (...) {
                    Log::Error("Exception in tween callback: unknown exception");
                    m.live = false;
                }
            }
        }
        if (m.live)
            active_[w++] = slot;
        else
            Release(slot);
    }
    // Closes the gap left by ended tweens: with n = 4, two ended and one appended, the new slot
    // moves from index 4 to 2 and the list shrinks to 3.
    for (size_t i = n; i < active_.size(); ++i) active_[w++] = active_[i];
    active_.resize(w);
}

void TweenSystem::Release(uint32_t slot) {
    Record& r = RecordAt(slot);
    MotionAt(slot).target = nullptr;
    // Callbacks are destroyed now so that a free slot does not keep their captures alive.
    MotionAt(slot).onUpdate.reset();
    r.onStart.reset();
    r.onComplete.reset();
    r.targetToken.reset();
    r.colorToken.reset();
    r.colorTarget = nullptr;
    r.transform = nullptr;
    r.targetObject = nullptr;
    r.property.clear();
    r.generation = (r.generation & kGenerationMask) == kGenerationMask ? 1 : r.generation + 1;
    free_.push_back(slot);
}

void TweenSystem::Step(Motion& m, uint32_t slot, float dt) {
    // Requires started, so the delay, Begin and onStart are already behind it; the last step of a
    // pass is left to the code below.
    if (m.started && m.kind == TweenKind::Value1 && m.time + dt < m.duration) {
        // The common case, kept to the Motion: a running float value tween, not at its end.
        m.time += dt;
        float t = m.time / m.duration;
        // A reversed pass runs the curve backwards: a quarter of the way in, t becomes 0.75.
        if (m.reversed) t = 1 - t;
        const float e = m.ease == Ease::Linear ? t : Easing::Evaluate(m.ease, t);
        if (m.onUpdate) m.onUpdate(Vec4(m.from.x + (m.to.x - m.from.x) * e, 0, 0, 0));
        return;
    }
    Record& r = RecordAt(slot);
    if (IsColour(m.kind) && Gone(r.colorToken.get())) {
        m.live = false;  // the graphic went before its object: end without a word
        return;
    }
    if (!m.started) {
        if (m.delay > 0) {
            m.delay -= dt;
            if (m.delay > 0) return;
            // With 0.1 s of delay left and a 0.25 s frame, delay becomes -0.15 and the tween
            // starts with dt = 0.15.
            dt = -m.delay;  // what is left of this frame after the delay runs out
            m.delay = 0;
        }
        m.started = true;
        // Start values are read after the delay, so changes made to the target while waiting
        // count, but before onStart, so changes made there do not.
        Begin(m, r);
        if (r.onStart) {
            r.onStart();
            if (!m.live) return;
        }
    }
    m.time += dt;
    // A zero duration is done on its first step, so the division below never sees it.
    const bool done = m.time >= m.duration;
    float eased;
    if (done) {
        eased = m.reversed ? 0.0f : 1.0f;
    } else {
        const float t = m.time / m.duration;
        eased = Easing::Evaluate(m.ease, m.reversed ? 1 - t : t);
    }
    Apply(m, r, eased);
    // onUpdate may have cancelled the tween, and then neither a new pass nor the completion
    // follows.
    if (!done || !m.live) return;
    if (m.loopsLeft != 0) {
        if (m.loopsLeft > 0) --m.loopsLeft;
        // The overshoot carries over: 1.1 s into a 1 s pass leaves 0.1 s. A step ends at most one
        // pass, so an endless tween of zero length cannot hang the frame.
        m.time = m.duration > 0 ? m.time - m.duration : 0;
        if (m.loop == TweenLoop::PingPong) m.reversed = !m.reversed;
        // A restarted turn adds another full turn; a ping-pong turn comes back the way it went.
        if (m.loop == TweenLoop::Restart) r.angleDone = 0;
        return;
    }
    // Cleared first, so inside onComplete the tween's own id already finds nothing.
    m.live = false;
    if (r.onComplete) r.onComplete();
}

void TweenSystem::Begin(Motion& m, Record& r) {
    Transform* t = r.transform;
    switch (m.kind) {
        case TweenKind::Move: m.from = Vec4(t->position(), 0); break;
        case TweenKind::MoveLocal: m.from = Vec4(t->localPosition(), 0); break;
        case TweenKind::MoveAxis: m.from.x = t->position()[m.axis]; break;
        case TweenKind::MoveLocalAxis: m.from.x = t->localPosition()[m.axis]; break;
        case TweenKind::Scale: m.from = Vec4(t->localScale(), 0); break;
        case TweenKind::ScaleAxis: m.from.x = t->localScale()[m.axis]; break;
        case TweenKind::Rotate:
        case TweenKind::RotateLocal: {
            Vec3 e = m.kind == TweenKind::Rotate ? t->eulerAngles() : t->localEulerAngles();
            m.from = Vec4(e, 0);
            // Moves the goal to the nearest equivalent angle: from 350 to 10 becomes 350 to 370, a
            // turn of 20 instead of 340 backwards.
            for (int i = 0; i < 3; ++i) m.to[i] = e[i] + Mathf::DeltaAngle(e[i], m.to[i]);
            break;
        }
        case TweenKind::RotateAround:
        case TweenKind::RotateAroundLocal: r.angleDone = 0; break;
        case TweenKind::Color: m.from = r.colorTarget->GetColor(r.property); break;
        case TweenKind::Alpha: m.from.x = r.colorTarget->GetColor(r.property).w; break;
        default: break;
    }
}

// Computes the value, writes it to the target, then reports it. Back and elastic curves can pass
// an e outside 0 to 1, and the blend then goes beyond from or to.
void TweenSystem::Apply(Motion& m, Record& r, float e) {
    Vec4 v;
    switch (m.kind) {
        case TweenKind::Value1:
        case TweenKind::MoveAxis:
        case TweenKind::MoveLocalAxis:
        case TweenKind::ScaleAxis:
        case TweenKind::Alpha:
            v = Vec4(m.from.x + (m.to.x - m.from.x) * e, 0, 0, 0);
            break;
        case TweenKind::RotateAround:
        case TweenKind::RotateAroundLocal:
            // Here `to` holds the axis in x, y, z and the whole angle in w.
            v = Vec4(m.to.w * e, 0, 0, 0);
            break;
        case TweenKind::Path:
        case TweenKind::PathLocal:
            v = Vec4(r.spline->Point(e), 0);
            break;
        default:
            v = m.from + (m.to - m.from) * e;
            break;
    }
    Transform* t = r.transform;
    switch (m.kind) {
        case TweenKind::Move: t->set_position(Vec3(v)); break;
        case TweenKind::MoveLocal: t->set_localPosition(Vec3(v)); break;
        case TweenKind::MoveAxis: {
            // Read afresh on each step so that only this axis changes and tweens on the other axes
            // keep their effect.
            Vec3 p = t->position();
            p[m.axis] = v.x;
            t->set_position(p);
            break;
        }
        case TweenKind::MoveLocalAxis: {
            Vec3 p = t->localPosition();
            p[m.axis] = v.x;
            t->set_localPosition(p);
            break;
        }
        case TweenKind::Scale: t->set_localScale(Vec3(v)); break;
        case TweenKind::ScaleAxis: {
            Vec3 s = t->localScale();
            s[m.axis] = v.x;
            t->set_localScale(s);
            break;
        }
        case TweenKind::Rotate: t->set_eulerAngles(Vec3(v)); break;
        case TweenKind::RotateLocal: t->set_localEulerAngles(Vec3(v)); break;
        case TweenKind::RotateAround:
        case TweenKind::RotateAroundLocal: {
            // Turned by the step's share, so other rotations made meanwhile are kept.
            const float delta = v.x - r.angleDone;
            r.angleDone = v.x;
            const Quaternion q = Quat::AngleAxis(delta, Vec3(m.to));
            // The world turn is applied on the left of the rotation, the local one on the right.
            if (m.kind == TweenKind::RotateAround)
                t->set_rotation(q * t->rotation());
            else
                t->set_localRotation(t->localRotation() * q);
            break;
        }
        case TweenKind::Color: r.colorTarget->SetColor(r.property, v); break;
        case TweenKind::Alpha: {
            // The current colour is read back so that only alpha changes and a colour set
            // meanwhile is kept.
            Color c = r.colorTarget->GetColor(r.property);
            c.w = v.x;
            r.colorTarget->SetColor(r.property, c);
            break;
        }
        case TweenKind::Path:
        case TweenKind::PathLocal: {
            if (m.kind == TweenKind::Path)
                t->set_position(Vec3(v));
            else
                t->set_localPosition(Vec3(v));
            if (r.orientToPath) {
                Vec3 dir = r.spline->Tangent(e);
                // A zero tangent gives no direction to face, so the rotation is left as it was.
                if (glm::length(dir) > 0) {
                    // A local path's tangent is in the parent's space, while the rotation set
                    // below is in world space.
                    if (m.kind == TweenKind::PathLocal && t->parent()) dir = t->parent()->TransformDirection(dir);
                    t->set_rotation(Quat::LookRotation(dir));
                }
            }
            break;
        }
        default: break;
    }
    // Comes last, so the callback finds the target already updated. Single-number kinds report in
    // x, and the rotate-around kinds report the angle reached.
    if (m.onUpdate) m.onUpdate(v);
}

}  // namespace arbook
