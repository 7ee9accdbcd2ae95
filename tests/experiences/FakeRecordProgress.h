#pragma once
// Stands in for the family module's progress recorder (built after this module), which page items
// find on their object by its registered name.

#include <functional>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Component.h"

namespace arbook::testing {

class FakeRecordProgress : public Component {
public:
    std::function<void()> onRegister;
    int calls = 0;
    int floaterCalls = 0;  // SetFloaterProgress: the step named for a later scene to save
    void RegisterStepCompletion() {
        ++calls;
        if (onRegister) onRegister();
    }
    void SetFloaterProgress() { ++floaterCalls; }
};

inline const bool kFakeRecordProgressRegistered =
    TypeRegistry::RegisterComponent<FakeRecordProgress>("RecordProgress", [](auto& t) {
        t.Method("RegisterStepCompletion", &FakeRecordProgress::RegisterStepCompletion);
        t.Method("SetFloaterProgress", &FakeRecordProgress::SetFloaterProgress);
    });

}  // namespace arbook::testing
