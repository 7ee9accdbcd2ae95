/*
 * Moves the child's progress between the cloud and ParentData's static state. Each load queries by
 * parent and child, then either hands the documents found to ParentData or prepares a fresh record
 * in memory under a new document reference, and finally calls the caller's continuation. Saves go
 * the other way: the app record is written first, and its completion triggers the check that may
 * write the overall record. Awake has to read the totals table before steps can be recorded.
 */
#include "family/ProgressManager.h"

#include "family/LoginManager.h"
#include "family/ParentData.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ProgressManager, [](auto& t) {
    t.Field("expListText", &ProgressManager::expListText);
    // The lambda picks the overload without arguments, as a bare member pointer would be
    // ambiguous; the two saves are wrapped because they are static and take no instance.
    t.Method("RetrieveChildAppProgress", [](ProgressManager& p) { p.RetrieveChildAppProgress(); });
    t.Method("SaveAppProgress", [](ProgressManager&) { ProgressManager::SaveAppProgress(); });
    t.Method("SaveOverallProgress", [](ProgressManager&) { ProgressManager::SaveOverallProgress(); });
});

namespace {

using V = FieldValue;

// Queries and fresh records both use this value, so with no child chosen they agree on a null
// ChildId.
V ChildIdValue() { return ParentData::childDocumentId ? V::String(*ParentData::childDocumentId) : V::Null(); }

// A missing parent is a normal signed-out state and stays silent, while a missing database is
// logged. In both cases the load ends without calling its continuation.
bool CanLoad() {
    if (!ParentData::parent) return false;
    if (!ParentData::db) {
        Log::Error("The child's progress cannot be loaded: there is no cloud database");
        return false;
    }
    return true;
}

}  // namespace

void ProgressManager::Awake() {
    if (instance && instance.get() != this) {
        // A second manager removes its object and leaves before reading its table, so the first
        // one's totals stay in force.
        Destroy(sceneObject());
        return;
    }
    instance = this;
    // A missing or unreadable table is logged but does not stop the manager; expListData then
    // keeps what it held, and UpdateExperimentProgress refuses experiments it does not find there.
    if (!expListText) {
        Log::Error("ProgressManager: no experiment totals table (expListText)");
    } else {
        std::string error;
        if (auto list = ExperimentList::FromJson(expListText->text(), error))
            ParentData::expListData = std::move(*list);
        else
            Log::Error("ProgressManager: the experiment totals table " + expListText->name() +
                       " cannot be read: " + error);
    }
    DontDestroyOnLoad(sceneObject());
}

void ProgressManager::RetrieveChildsProgress(std::function<void()> success) {
    if (!CanLoad()) return;
    const std::string userId = ParentData::parent->userId;
    auto query = ParentData::db->Collection("AppProgress")
                     .WhereEqualTo("ParentId", V::String(userId))
                     .WhereEqualTo("ChildId", ChildIdValue());
    // The callback holds its own share of the database and a copy of the user id, so it does not
    // depend on ParentData still having them when the result arrives.
    auto db = ParentData::db;
    query.GetSnapshotAsync().ContinueWithOnMainThread(
        [success, userId, db](const Future<QuerySnapshot>& task) {
            if (!task.isCompleted()) {
                // A cancelled task is neither completed nor failed, so it ends here without a log
                // entry.
                if (task.isFailed())
                    Log::Warning("The overall progress record could not be loaded: " + task.error());
                return;
            }
            const QuerySnapshot& result = task.result();
            if (!result.empty()) {
                // Each document replaces the one before, so if several match, the last one stays
                // and receives later saves.
                for (const auto& doc : result.documents())
                    ParentData::PopulateOverallProgress(doc.fields(), doc.reference());
            } else {
                // The zero entry matters: UpdateOverallProgress skips a record that has no value
                // for this app, so without it the percentage could not rise.
                MapFieldValue fresh{{"ParentId", V::String(userId)},
                                    {"ChildId", ChildIdValue()},
                                    {LoginManager::AppName(), V::Integer(0)}};
                ParentData::PopulateOverallProgress(fresh, db->Collection("AppProgress").Document());
            }
            if (success) success();
        });
}

// LoginDone is reached only after the record is in ParentData, and is skipped when no sign-in
// screen is live at that moment.
void ProgressManager::RetrieveChildAppProgress() {
    RetrieveChildAppProgress([] {
        if (LoginManager* screen = LoginManager::instance.get()) screen->LoginDone();
    });
}

void ProgressManager::RetrieveChildAppProgress(std::function<void()> success) {
    if (!CanLoad()) return;
    const std::string userId = ParentData::parent->userId;
    const std::string app = LoginManager::AppName();
    auto query = ParentData::db->Collection("AppExpProgress")
                     .WhereEqualTo("ParentId", V::String(userId))
                     .WhereEqualTo("ChildId", ChildIdValue())
                     .WhereEqualTo("AppId", V::String(app));
    auto db = ParentData::db;
    query.GetSnapshotAsync().ContinueWithOnMainThread([success, userId, app,
                                                       db](const Future<QuerySnapshot>& task) {
        if (!task.isCompleted()) {
            if (task.isFailed()) Log::Warning("The app progress record could not be loaded: " + task.error());
            return;
        }
        const QuerySnapshot& result = task.result();
        if (!result.empty()) {
            // Every record is read before any is taken: a stored record this app cannot read must
            // never be replaced by an empty one on the next save.
            std::vector<std::optional<ExperimentProgressData>> records;
            for (const auto& doc : result.documents()) {
                auto it = doc.fields().find("Experiments");
                // A document without the field counts as having no steps yet, unlike a field that
                // is present but unreadable, which stops the load.
                if (it == doc.fields().end()) {
                    records.push_back(ExperimentProgressData{});
                    continue;
                }
                // This text is reported when the type check fails and FromJson is not called.
                std::string error = "the field is not a string";
                std::optional<ExperimentProgressData> parsed;
                if (it->second.type() == V::Type::String)
                    parsed = ExperimentProgressData::FromJson(it->second.stringValue(), error);
                if (!parsed) {
                    Log::Error("AppExpProgress/" + doc.id() + ": \"Experiments\" is not a progress record (" +
                               error + "); the child's progress is not loaded");
                    // Leaving here changes nothing in ParentData and does not call `success`;
                    // after ClearChildData the record therefore stays absent and saves are
                    // refused.
                    return;
                }
                records.push_back(std::move(parsed));
            }
            // Each document added exactly one entry above, so index i pairs a parsed record with
            // its own document. With several matches the last pair remains.
            for (size_t i = 0; i < records.size(); ++i) {
                const auto& doc = result.documents()[i];
                ParentData::PopulateChildAppProgress(doc.fields(), doc.reference(), std::move(records[i]));
            }
        } else {
            // The three fields are the ones the query filters on, so once saved the record is
            // found by the next load; SaveAppProgress adds "Experiments".
            MapFieldValue fresh{
                {"ParentId", V::String(userId)}, {"ChildId", ChildIdValue()}, {"AppId", V::String(app)}};
            ParentData::PopulateChildAppProgress(fresh, db->Collection("AppExpProgress").Document(),
                                                 ExperimentProgressData{});
        }
        if (success) success();
    });
}

// The parsed record is the working copy: it is turned back into text here, so changes to
// expProgressData reach the cloud through this call.
void ProgressManager::SaveAppProgress() {
    if (!ParentData::childAppProgress || !ParentData::childAppProgressRef || !ParentData::expProgressData) {
        Log::Warning("The app progress record is not loaded; the step is not saved");
        return;
    }
    (*ParentData::childAppProgress)["Experiments"] = V::String(ParentData::expProgressData->ToJson());
    // Merging leaves stored fields that the local map lacks untouched. The overall percentage is
    // checked only after this write completes, so a failed write does not raise it.
    ParentData::childAppProgressRef->SetAsync(*ParentData::childAppProgress, SetOptions::MergeAll())
        .ContinueWithOnMainThread([](const Future<void>& task) {
            if (task.isCompleted()) ParentData::UpdateOverallProgress();
        });
}

// Returns quietly when no overall record is loaded; otherwise the whole cached map is merged into
// its document.
void ProgressManager::SaveOverallProgress() {
    if (!ParentData::childProgress || !ParentData::childProgressRef) return;
    ParentData::childProgressRef->SetAsync(*ParentData::childProgress, SetOptions::MergeAll());
}

}  // namespace arbook
