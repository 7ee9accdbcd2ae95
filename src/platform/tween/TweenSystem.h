#pragma once
// Every tween of an engine, advanced once a frame in step 6 (before timelines and animations).
// Tweens live in fixed chunks that are reused, so starting a tween and advancing a frame
// allocate nothing once warmed up (callbacks up to 48 bytes of captures are stored in place).
// A frame walks the two lines of each tween's Motion in slot order and touches its Record only
// for starts, completions and transform or colour targets.
//
// Ids are positive ints: a slot number and the slot's reuse count. A stale id names nothing
// until its slot has been reused 16383 times; slots are reused oldest first to keep that far.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/tween/CatmullRomSpline.h"
#include "platform/tween/Easing.h"
#include "platform/tween/InlineFunction.h"

namespace arbook {

class SceneObject;
class Transform;
class IColorTarget;

enum class TweenKind : unsigned char {
    Value1, Value3, Value4,
    Move, MoveLocal, MoveAxis, MoveLocalAxis,
    Scale, ScaleAxis,
    Rotate, RotateLocal, RotateAround, RotateAroundLocal,
    Color, Alpha,
    Path, PathLocal,
};

enum class TweenLoop : unsigned char { None, Restart, PingPong };

class TweenSystem : public EngineService {
public:
    static constexpr int kMaxTweens = 1 << 17;

    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;

    static TweenSystem& Instance() { return Engine::Get().Service<TweenSystem>(); }

    bool IsTweening(int id) const;
    // Any live tween (paused ones included) whose target is `object`.
    bool IsTweening(const SceneObject* object) const;
    // Ends the tween where it is. With `callOnComplete` its completion runs now (the value is
    // not snapped to the end).
    void Cancel(int id, bool callOnComplete = false);
    void Cancel(const SceneObject* object, bool callOnComplete = false);
    void CancelAll(bool callOnComplete = false);
    void Pause(int id);
    void Resume(int id);
    // Pauses the tweens running now; tweens started afterwards run (a fade started after a
    // pause-all must still play).
    void PauseAll();
    void ResumeAll();
    int count() const;

    // One frame of every tween; the engine calls it in step 6 with the frame's delta time.
    void Advance(float dt);

    // Per tween, what every frame step reads, in two cache lines that the frame walks in order.
    struct alignas(64) Motion {
        float time = 0;      // seconds into the current pass
        float duration = 0;
        float delay = 0;     // seconds left before it starts
        int loopsLeft = 0;   // passes after this one; negative: endless
        TweenKind kind = TweenKind::Value1;
        Ease ease = Ease::Linear;
        TweenLoop loop = TweenLoop::None;
        unsigned char axis = 0;
        bool live = false;
        bool started = false;
        bool paused = false;
        bool reversed = false;
        const LifetimeToken* target = nullptr;  // held by the record's `targetToken`
        Vec4 from{0}, to{0};
        InlineFunction<void(const Vec4&)> onUpdate;
    };
    // The rest: callbacks and targets.
    struct Record {
        Transform* transform = nullptr;  // valid while the target lives
        std::shared_ptr<LifetimeToken> targetToken;
        uint32_t generation = 1;
        float angleDone = 0;
        bool orientToPath = false;
        const SceneObject* targetObject = nullptr;  // identity for cancel by object
        IColorTarget* colorTarget = nullptr;        // valid while `colorToken` lives
        std::shared_ptr<LifetimeToken> colorToken;
        std::string property;
        InlineFunction<void()> onStart;
        InlineFunction<void()> onComplete;
        std::unique_ptr<CatmullRomSpline> spline;  // kept when the slot is reused
    };
    struct Entry {
        Motion* motion = nullptr;
        Record* record = nullptr;
        explicit operator bool() const { return motion != nullptr; }
    };

    // For the starting operations: a fresh live record with `target` (may be null), or null
    // when every slot is taken.
    Entry Create(TweenKind kind, SceneObject* target, float duration, int& id);
    Entry Find(int id) const;

private:
    static constexpr int kChunk = 1024;
    static constexpr int kSlotBits = 17;
    static constexpr uint32_t kGenerationMask = (1u << (31 - kSlotBits)) - 1;

    Motion& MotionAt(uint32_t slot) const { return motions_[slot / kChunk][slot % kChunk]; }
    Record& RecordAt(uint32_t slot) const { return records_[slot / kChunk][slot % kChunk]; }
    void Step(Motion& m, uint32_t slot, float dt);
    void Begin(Motion& m, Record& r);
    void Apply(Motion& m, Record& r, float eased);
    void Release(uint32_t slot);
    void RunComplete(Record& r);

    Engine& engine_;
    int hook_ = 0;
    std::vector<std::unique_ptr<Motion[]>> motions_;
    std::vector<std::unique_ptr<Record[]>> records_;
    uint32_t slotCount_ = 0;
    std::deque<uint32_t> free_;
    std::vector<uint32_t> active_;  // slots in start order; dead ones go at the end of Advance
};

}  // namespace arbook
