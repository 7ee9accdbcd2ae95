/*
 * Finds a component by its registered type name and calls its operations by name.
 */
#include "experiences/RecordProgressHook.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

Component* RecordProgressHook::Find(const SceneObject& object) {
    for (auto& c : object.components()) {
        // Components no longer alive are passed over, so a live recorder behind one is still
        // found.
        if (!c->IsAlive()) continue;
        const TypeInfo* info = TypeRegistry::FindFor(*c);
        if (info && info->name == kTypeName) return c.get();
    }
    return nullptr;
}

bool RecordProgressHook::RegisterStepCompletion(const SceneObject& object) {
    Component* recorder = Find(object);
    // A null recorder ends the test before Invoke; otherwise the result is Invoke's own.
    return recorder && TypeRegistry::Invoke(*recorder, "RegisterStepCompletion");
}

bool RecordProgressHook::SetFloaterProgress(const SceneObject& object) {
    Component* recorder = Find(object);
    return recorder && TypeRegistry::Invoke(*recorder, "SetFloaterProgress");
}

}  // namespace arbook
