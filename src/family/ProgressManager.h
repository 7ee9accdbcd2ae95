#pragma once
// Reads and writes the chosen child's two progress records: the overall record ("AppProgress",
// one percentage per app of the family) and this app's record ("AppExpProgress"). One live
// instance, kept across scene loads.

#include <functional>
#include <memory>

#include "platform/content/TextAsset.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class ProgressManager : public Component {
public:
    static inline Ref<ProgressManager> instance;
    std::shared_ptr<TextAsset> expListText;  // the experiment totals table (JSON)

    void Awake() override;

    // Loads (or makes, unwritten) the overall record, then calls `success`; a failed or
    // cancelled load calls nothing.
    void RetrieveChildsProgress(std::function<void()> success);
    // Loads (or makes, unwritten) the app record, then calls LoginManager.instance.LoginDone().
    void RetrieveChildAppProgress();
    void RetrieveChildAppProgress(std::function<void()> success);

    // Writes the app record; once written, the overall percentage is checked.
    static void SaveAppProgress();
    static void SaveOverallProgress();
};

}  // namespace arbook
