/*
 * Holds the chosen child's progress in static state and decides when a new step changes it.
 * ProgressManager fills the records through the two Populate methods. A new step then goes through
 * UpdateExperimentProgress, which recomputes the percentages and asks ProgressManager to write the
 * app record; once that write completes, control comes back to UpdateOverallProgress, which may
 * write the overall record. The step counts in expListData must be loaded first, because without
 * them no percentage can be formed and the step is refused.
 */
#include "family/ParentData.h"

#include <cmath>
#include <limits>

#include "family/Int32Text.h"
#include "family/LoginManager.h"
#include "family/ProgressManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ParentData, [](auto&) {});

namespace {

// (part ÷ whole) × 100 in single precision, truncated toward zero; none when `whole` is not a
// positive count, which would make the quotient meaningless.
std::optional<int32_t> Percent(int32_t part, int32_t whole) {
    // For example, 3 of 8 gives 37.5 and returns 37, while a whole of 0 returns none and leaves
    // the caller to report it.
    if (whole <= 0) return std::nullopt;
    float p = static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
    // Written as a negated comparison so that infinity and NaN also land here; casting a float
    // beyond the int32 range would be undefined.
    if (!(p < static_cast<float>(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(p));
}

std::string FloatText(float v) {
    std::string s = std::to_string(v);
    // std::to_string writes six decimals, so 12 arrives as "12.000000", is cut to "12." and then
    // loses the point. The point also stops the erase from reaching the zeros of a number such as
    // 10.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

void ParentData::Awake() { DontDestroyOnLoad(sceneObject()); }

void ParentData::PopulateOverallProgress(const MapFieldValue& retrievedData,
                                         const DocumentReference& reference) {
    childProgress = retrievedData;
    childProgressRef = reference;
}

// The fields and the reference must belong to the same document, since SaveAppProgress writes the
// one to the other. An absent `epd` makes that save refuse to run.
void ParentData::PopulateChildAppProgress(const MapFieldValue& appProgressData,
                                          const DocumentReference& reference,
                                          std::optional<ExperimentProgressData> epd) {
    expProgressData = std::move(epd);
    childAppProgressRef = reference;
    childAppProgress = appProgressData;
    // A "Progress" field is carried along as any other field; the record is the parsed
    // "Experiments" text, the only form this app writes.
}

void ParentData::UpdateExperimentProgress(const std::string& experiment, const std::string& step) {
    if (!expProgressData) expProgressData = ExperimentProgressData{};
    ExperimentProgressData& data = *expProgressData;
    auto it = data.Experiments.find(experiment);
    if (it != data.Experiments.end()) {
        // A step already held returns before any count changes, so repeating it neither raises the
        // percentages nor causes a write.
        if (it->second.Holds(step)) return;
        it->second.ExperimentViewedList.push_back(step);
    } else {
        Experiment e;
        e.ExperimentViewedList.push_back(step);
        it = data.Experiments.emplace(experiment, std::move(e)).first;
    }
    Experiment& exp = it->second;
    auto total = expListData.ExperimentTotals.find(experiment);
    if (total == expListData.ExperimentTotals.end()) {
        Log::Error("Experiment \"" + experiment + "\" is not in the experiment totals table; step \"" + step +
                   "\" is not saved");
        return;
    }
    const auto viewed = static_cast<int32_t>(exp.ExperimentViewedList.size());
    // Both percentages are worked out before either is stored, so a bad total leaves the stored
    // percentages and CurrentTotalCount as they were. With 2 of 4 steps viewed and 4 steps counted
    // so far out of 20, the experiment gets 50 and the app (4 + 1) / 20, that is 25.
    auto expPercent = Percent(viewed, total->second);
    auto appPercent = Percent(data.CurrentTotalCount + 1, expListData.TotalExperiments);
    if (!expPercent || !appPercent) {
        Log::Error("The experiment totals table gives no positive step count for \"" + experiment +
                   "\"; step \"" + step + "\" is not saved");
        return;
    }
    Log::Info(FloatText(static_cast<float>(total->second)));
    Log::Info(FloatText(static_cast<float>(viewed)));
    exp.TotalExperiments = *expPercent;
    Log::Info(std::to_string(exp.TotalExperiments));
    data.CurrentTotalCount += 1;
    data.TotalProgress = *appPercent;
    ProgressManager::SaveAppProgress();
}

void ParentData::UpdateOverallProgress() {
    if (!expProgressData) return;
    const std::string app = LoginManager::AppName();
    const int32_t total = expProgressData->TotalProgress;
    auto stored = childProgress ? childProgress->find(app) : MapFieldValue::iterator{};
    // The iterator is compared only when a record is loaded; the short circuit keeps the
    // placeholder iterator from being used.
    const bool has = childProgress && stored != childProgress->end();
    Log::Info(std::to_string(total) + " " + (has ? stored->second.ToString() : std::string("(none)")));
    if (!has) return;
    auto current = ParseInt32Text(stored->second.ToString());
    // Text that does not parse as a number leaves the record alone. With 40 stored, a total of 35
    // or 40 writes nothing and 45 is saved.
    if (!current || *current >= total) return;
    Log::Info("saving progress");
    (*childProgress)[app] = FieldValue::Integer(total);
    ProgressManager::SaveOverallProgress();
}

// childDocumentId is left alone and the queries filter on it, so the new child's id must be set
// before this call. Until the load finishes the records are absent, and SaveAppProgress refuses to
// write.
void ParentData::ClearChildData() {
    childProgress.reset();
    childProgressRef.reset();
    childAppProgress.reset();
    childAppProgressRef.reset();
    expProgressData.reset();
    ProgressManager* pm = ProgressManager::instance.get();
    if (!pm) {
        Log::Warning("No progress manager is live; the child's progress is not loaded");
        return;
    }
    Ref<ProgressManager> manager(pm);
    // The two loads run one after the other: the app record is requested once the overall record
    // is in place, and a failed first load ends the chain.
    pm->RetrieveChildsProgress([manager] {
        if (manager) manager->RetrieveChildAppProgress();
    });
}

// This empties the step totals too; ProgressManager::Awake is what fills them, so steps are
// refused until a manager wakes again.
void ParentData::Reset() {
    loginDone = false;
    parent.reset();
    auth.reset();
    db.reset();
    childDocumentId.reset();
    children.clear();
    childProgress.reset();
    childProgressRef.reset();
    childAppProgress.reset();
    childAppProgressRef.reset();
    expProgressData.reset();
    expListData = {};
}

}  // namespace arbook
