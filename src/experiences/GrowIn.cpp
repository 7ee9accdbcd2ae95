/*
 * Starts scale tweens and remembers each one's goal in a table shared by the whole process. Start
 * asks Goal for the final scale, cancels a tween still running on the object, sets the scale to
 * zero and records the new tween.
 */
#include "experiences/GrowIn.h"

#include <unordered_map>

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace arbook {

namespace {

struct Running {
    Ref<SceneObject> object;
    int tween = 0;
    Vec3 goal{1};
};

// By instance id, which no two objects of the process share.
std::unordered_map<int64_t, Running>& Table() {
    static std::unordered_map<int64_t, Running> table;
    return table;
}

// Returns the entry only while its tween runs and its object exists; a stale one is erased on the
// way, so Goal falls back to the current scale.
const Running* RunningFor(const SceneObject* object) {
    auto& table = Table();
    auto it = table.find(object->instanceId());
    if (it == table.end()) return nullptr;
    if (!it->second.object || !Tweens::IsTweening(it->second.tween)) {
        table.erase(it);
        return nullptr;
    }
    return &it->second;
}

}  // namespace

Vec3 GrowIn::Goal(const SceneObject* object) {
    if (const Running* r = RunningFor(object)) return r->goal;
    return object->transform()->localScale();
}

int GrowIn::Start(SceneObject* object, float duration, Ease ease, float delay) {
    // Must be read before the cancel and the zeroing. An object of scale 2 restarted at 0.7 still
    // gets 2, from the table.
    const Vec3 goal = Goal(object);
    if (const Running* r = RunningFor(object)) Tweens::Cancel(r->tween);
    object->transform()->set_localScale(Vec3(0));
    Tween tween = Tweens::Scale(object, goal, duration).SetEase(ease);
    if (delay > 0) tween.SetDelay(delay);
    // Drop what finished long ago, so the table holds only what may still run.
    auto& table = Table();
    // The sweep drops only finished entries, so the table may stay above 256 while more tweens
    // run.
    if (table.size() > 256)
        for (auto it = table.begin(); it != table.end();)
            it = (!it->second.object || !Tweens::IsTweening(it->second.tween)) ? table.erase(it)
                                                                               : std::next(it);
    table[object->instanceId()] = Running{object, tween.id(), goal};
    return tween.id();
}

}  // namespace arbook
