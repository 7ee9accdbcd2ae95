#pragma once
// Keeps the step a page item named until a later scene completes it: one live instance, whose
// floating recorder is the RecordProgress on its own scene object. It does not keep itself alive
// across scene loads; place it on an object that does (the progress manager's).

#include <string>

#include "family/RecordProgress.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class RecordProgressAssist : public Component {
public:
    static inline Ref<RecordProgressAssist> instance;
    Ref<RecordProgress> floatingRecorder;

    void Awake() override;

    void SetupRecordProgress(const std::string& appName, const std::string& expName,
                             const std::string& stepName);
    void TriggerSave();
};

}  // namespace arbook
