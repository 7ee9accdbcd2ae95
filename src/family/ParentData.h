#pragma once
// The signed-in parent, the chosen child, the children and the chosen child's progress records.
// The state is static, shared by every scene; the component only keeps its scene object alive
// across scene loads. A parent is signed in exactly when `parent` is present.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "family/ChildData.h"
#include "family/ExperimentList.h"
#include "family/ExperimentProgressData.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/Firestore.h"
#include "platform/core/Component.h"

namespace arbook {

class ParentData : public Component {
public:
    static inline bool loginDone = false;
    static inline std::optional<User> parent;
    static inline std::shared_ptr<Auth> auth;
    static inline std::shared_ptr<Firestore> db;
    static inline std::optional<std::string> childDocumentId;
    static inline std::vector<ChildData> children;

    static inline std::optional<MapFieldValue> childProgress;
    static inline std::optional<DocumentReference> childProgressRef;
    static inline std::optional<MapFieldValue> childAppProgress;
    static inline std::optional<DocumentReference> childAppProgressRef;
    static inline std::optional<ExperimentProgressData> expProgressData;
    static inline ExperimentList expListData;

    void Awake() override;

    static void PopulateOverallProgress(const MapFieldValue& retrievedData,
                                        const DocumentReference& reference);
    static void PopulateChildAppProgress(const MapFieldValue& appProgressData,
                                         const DocumentReference& reference,
                                         std::optional<ExperimentProgressData> epd);
    // Records one step of `experiment` and saves the app-progress record when it is new.
    static void UpdateExperimentProgress(const std::string& experiment, const std::string& step);
    // Raises this app's overall percentage when it has grown; it never goes down.
    static void UpdateOverallProgress();
    // Drops the chosen child's records and loads them again.
    static void ClearChildData();

    // Everything back to a fresh start of the app (for tests).
    static void Reset();
};

}  // namespace arbook
