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
    void RegisterStepCompletion() {
        ++calls;
        if (onRegister) onRegister();
    }
};

inline const bool kFakeRecordProgressRegistered = TypeRegistry::RegisterComponent<FakeRecordProgress>(
    "RecordProgress",
    [](auto& t) { t.Method("RegisterStepCompletion", &FakeRecordProgress::RegisterStepCompletion); });

}  // namespace arbook::testing
