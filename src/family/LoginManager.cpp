/*
 * Runs the sign-in screen and the choice of a child. Start picks up an existing user or waits for
 * LoginParent; both then register this app for the parent and load the children. The loaded
 * children go into ParentData, and PopulateChildList shows them and asks the progress manager for
 * the selected child's progress. SetSelectedChild raises the loading blocker, and LoginDone lowers
 * the blockers. The sign-in state lives in ParentData's static members, so it is shared beyond one
 * instance, and the cloud continuations run on the main thread.
 */
#include "family/LoginManager.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "family/ChildBox.h"
#include "family/DatabaseManager.h"
#include "family/FamilyRecords.h"
#include "family/ParentData.h"
#include "family/ProgressManager.h"
#include "family/SignInRules.h"
#include "platform/cloud/CloudApp.h"
#include "platform/content/Instantiate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(LoginManager, [](auto& t) {
    t.Field("emailIF", &LoginManager::emailIF);
    t.Field("pwordIF", &LoginManager::pwordIF);
    t.Field("errorMessage", &LoginManager::errorMessage);
    t.Field("loginBtn", &LoginManager::loginBtn);
    t.Field("childSelectBtn", &LoginManager::childSelectBtn);
    t.Field("loginDialog", &LoginManager::loginDialog);
    t.Field("loginPanel", &LoginManager::loginPanel);
    t.Field("childPanel", &LoginManager::childPanel);
    t.Field("childListHolder", &LoginManager::childListHolder);
    t.Field("appName", &LoginManager::appName);
    t.Field("loginBlocker", &LoginManager::loginBlocker);
    t.Field("loadingBlocker", &LoginManager::loadingBlocker);
    t.Method("LoginParent", &LoginManager::LoginParent);
    t.Method("RecheckChild", &LoginManager::RecheckChild);
    t.Method("LoginDone", &LoginManager::LoginDone);
    t.Method("SetSelectedChild", &LoginManager::SetSelectedChild);
    t.Method("DisplayErrorPopup", &LoginManager::DisplayErrorPopup);
});

namespace {

// The preference key under which the chosen child's document id outlives a run of the app.
constexpr const char* kLastSelectedChild = "LastSelectedChild";

using V = FieldValue;

// Lets optional scene references stay unset: an empty one is simply skipped.
void SetActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void StoreLastSelectedChild(const std::string& id) {
    Prefs::SetString(kLastSelectedChild, id);
    Prefs::Save();
}

}  // namespace

// Prefers the live instance and falls back to the name saved by the last Awake, so the name can
// still be read after that component is gone.
const std::string& LoginManager::AppName() {
    if (LoginManager* live = instance.get()) return live->appName;
    return lastAppName_;
}

// Runs ahead of Start, so the cloud app exists before the database is initialized there. The
// buttons are set from what ParentData already holds, which shows a signed-in parent correctly
// before any query is made.
void LoginManager::Awake() {
    if (!CloudApp::GetInstance()) CloudApp::Create();
    instance = this;
    lastAppName_ = appName;
    ShowSignedIn(ParentData::auth && ParentData::parent);
}

void LoginManager::Start() {
    // Once a sign-in phase has finished, a later instance neither sets up the database again nor
    // reloads the children.
    if (ParentData::loginDone) return;
    DatabaseManager::Initialize();
    ParentData::db = DatabaseManager::db;
    ParentData::auth = DatabaseManager::auth;
    CheckForExistingUser();
}

void LoginManager::ShowSignedIn(bool signedIn) {
    SetActive(loginBtn, !signedIn);
    SetActive(childSelectBtn, signedIn);
}

// With a user from an earlier session the children are loaded at once. Without one there is
// nothing to load, so LoginDone is called directly and lifts the sign-in blocker.
void LoginManager::CheckForExistingUser() {
    ParentData::parent = ParentData::auth ? ParentData::auth->currentUser() : std::nullopt;
    if (ParentData::parent) {
        ShowSignedIn(true);
        RetrieveAppList();
        RetrieveChildrenNicknames();
    } else {
        ShowSignedIn(false);
        LoginDone();
    }
}

void LoginManager::LoginParent() {
    Log::Info("login started");
    if (errorMessage) SetActive(Ref<SceneObject>(errorMessage->sceneObject()), false);
    const std::string email = emailIF ? emailIF->text() : std::string();
    const std::string password = pwordIF ? pwordIF->text() : std::string();
    // The typed fields are checked only while no parent is signed in; a problem found here is
    // shown without sending a request.
    if (!ParentData::parent)
        if (auto problem = SignInRules::CheckTyped(email, password))
            return DisplayErrorPopup(problem->header, problem->message);
    if (!ParentData::auth) {
        Log::Error("Sign-in is not possible: the cloud connection did not start");
        return;
    }
    Log::Info("before submit");
    // The answer may arrive after this component is destroyed, so the continuation holds a Ref and
    // tests it instead of using `this`.
    Ref<LoginManager> self(this);
    ParentData::auth->SignInWithEmailAndPasswordAsync(email, password)
        .ContinueWithOnMainThread([self](const Future<User>& task) {
            Log::Info("submitted");
            if (task.isCancelled()) {
                Log::Info("cancelled");
                return;
            }
            if (task.isFailed()) {
                Log::Info("faulted");
                if (self) self->LoginFailed(task.error());
                return;
            }
            // The signed-in user is stored before `self` is tested, so the sign-in counts even
            // when this screen is gone. It must also precede the two calls below, which return
            // early without a parent.
            ParentData::parent = task.result();
            Log::Info("login success");
            if (!self) return;
            self->RetrieveAppList();
            self->RetrieveChildrenNicknames();
        });
}

void LoginManager::LoginFailed(const std::string& error) {
    // The popup words only the failures a parent can mend; the log keeps the service's own words.
    Log::Warning("Sign-in failed: " + error);
    // A failure for which SignInRules has no wording shows no popup and leaves only the log entry.
    if (auto shown = SignInRules::ForFailure(error)) DisplayErrorPopup(shown->header, shown->message);
}

// The popup has a single text, so the header is left out. Without an `errorMessage` the call does
// nothing.
void LoginManager::DisplayErrorPopup(const std::string& /*header*/, const std::string& message) {
    if (!errorMessage) return;
    errorMessage->set_text(message);
    SetActive(Ref<SceneObject>(errorMessage->sceneObject()), true);
}

// Makes sure the parent's "Apps" document names this app as "owned". The continuation works on
// copies of the database handle, user id and app name, so it does not depend on this component
// still being alive.
void LoginManager::RetrieveAppList() {
    if (!ParentData::parent || !ParentData::db) return;
    const std::string userId = ParentData::parent->userId;
    const std::string app = appName;
    auto db = ParentData::db;
    db->Collection("Apps")
        .WhereEqualTo("ParentId", V::String(userId))
        .GetSnapshotAsync()
        .ContinueWithOnMainThread([db, userId, app](const Future<QuerySnapshot>& task) {
            if (!task.isCompleted()) return;
            const QuerySnapshot& result = task.result();
            if (!result.empty()) {
                // Documents that already have the app's field are left alone. For the others the
                // merge adds one field and keeps those of other apps.
                for (const auto& doc : result.documents())
                    if (!doc.fields().count(app))
                        doc.reference().SetAsync({{app, V::String("owned")}}, SetOptions::MergeAll());
                return;
            }
            // No document exists for this parent yet, so one is created with "ParentId" as well,
            // the field the query above searches by.
            db->Collection("Apps").Document().SetAsync(
                {{app, V::String("owned")}, {"ParentId", V::String(userId)}}, SetOptions::MergeAll());
        });
}

void LoginManager::RegisterNewApp(const DocumentReference& reference) {
    reference.SetAsync({{appName, V::String("owned")}}, SetOptions::MergeAll());
}

void LoginManager::RetrieveChildrenNicknames() {
    // Cleared before the query is sent, so a reload does not add the children twice; until the
    // answer comes the list is empty.
    ParentData::children.clear();
    if (!ParentData::parent || !ParentData::db) return;
    const std::string lastSelected =
        Prefs::HasKey(kLastSelectedChild) ? Prefs::GetString(kLastSelectedChild) : std::string();
    Ref<LoginManager> self(this);
    ParentData::db->Collection("ChildInfo")
        .WhereEqualTo("ParentId", V::String(ParentData::parent->userId))
        .GetSnapshotAsync()
        .ContinueWithOnMainThread([self, lastSelected](const Future<QuerySnapshot>& task) {
            if (!task.isCompleted() || task.result().empty()) return;
            std::vector<DocumentSnapshot> docs = task.result().documents();
            const auto nick = [](const DocumentSnapshot& d) {
                auto it = d.fields().find("ChildNick");
                return it == d.fields().end() ? std::string() : it->second.ToString();
            };
            // Uses the same ordering as FamilyRecords::Children, so positions here agree with that
            // list.
            std::stable_sort(docs.begin(), docs.end(),
                             [&](const DocumentSnapshot& a, const DocumentSnapshot& b) {
                                 return ListedBefore(nick(a), a.id(), nick(b), b.id());
                             });
            for (size_t i = 0; i < docs.size(); ++i) {
                ChildData child{"", docs[i].id()};
                // When no child is remembered, the first in list order becomes the remembered one.
                // This is stored before PopulateChildList runs, which reads the preference to
                // decide which entry is selected.
                if (i == 0 && lastSelected.empty()) StoreLastSelectedChild(docs[i].id());
                for (const auto& [name, value] : docs[i].fields()) {
                    Log::Info(name + ": " + value.ToString());
                    // The child joins the list only when its "ChildNick" field is met, so a
                    // document without that field gets no entry. The id was filled in beforehand
                    // and is therefore complete in the pushed copy.
                    if (name == "ChildNick") {
                        child.childNickName = value.ToString();
                        ParentData::children.push_back(child);
                    }
                }
            }
            if (self) self->PopulateChildList();
        });
}

// Fits the child list to ParentData::children, switches from the login panel to the child panel,
// and then starts loading progress. Existing entries are reused: with 5 entries and 3 children,
// the first three are set up and the last two hidden.
void LoginManager::PopulateChildList() {
    Log::Info("Populating list");
    if (childListHolder) {
        GrowChildList(static_cast<int>(ParentData::children.size()));
        // Counted after GrowChildList, so that the copies it added are filled too.
        const int entries = childListHolder->childCount();
        SceneObject* shown = nullptr;
        for (int i = 0; i < entries; ++i) {
            Ref<SceneObject> entry(childListHolder->GetChild(i)->sceneObject());
            if (i < static_cast<int>(ParentData::children.size())) {
                Log::Info("Adding child");
                const ChildData child = ParentData::children[i];
                const bool selected = Prefs::GetString(kLastSelectedChild, "") == child.childDocId;
                if (ChildBox* box = entry->GetComponent<ChildBox>()) box->SetupBox(child, selected);
                if (entry) entry->SetActive(true);
                if (selected) shown = entry.get();
            } else {
                entry->SetActive(false);
            }
        }
        // A long list opens where the remembered child is, else at its top.
        if (auto* scroll = childListHolder->sceneObject()->GetComponentInParent<ScrollRect>()) {
            // The top position is set first and stays in force when no entry is selected or the
            // selected one has no RectTransform.
            scroll->set_verticalNormalizedPosition(1);
            if (auto* rt = shown ? shown->GetComponent<RectTransform>() : nullptr) scroll->ScrollIntoView(*rt);
        }
    }
    SetActive(loginPanel, false);
    SetActive(childPanel, true);
    ShowSignedIn(true);
    if (ProgressManager* pm = ProgressManager::instance.get()) {
        // The manager may be destroyed before its load finishes, so the callback tests the
        // reference again before asking for the app progress.
        Ref<ProgressManager> manager(pm);
        pm->RetrieveChildsProgress([manager] {
            if (manager) manager->RetrieveChildAppProgress();
        });
    } else {
        Log::Warning("No progress manager is live; the child's progress is not loaded");
    }
}

void LoginManager::GrowChildList(int children) {
    // Every child gets an entry: past the pre-made ones, copies of the last, named on from it
    // ("Child3" is followed by "Child4"), so a family of any size can pick any child.
    const int entries = childListHolder->childCount();
    // With no entry there is no model to copy, so an empty holder stays empty. A list that is long
    // enough is left as it is.
    if (entries == 0 || children <= entries) return;
    const SceneObject& model = *childListHolder->GetChild(entries - 1)->sceneObject();
    std::string stem = model.name();
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
    // With four entries ending in "Child3" and six children, the stem is "Child" and i runs over 4
    // and 5, giving "Child4" and "Child5".
    for (int i = entries; i < children; ++i) {
        SceneObject* copy = Instantiate(model, childListHolder.get());
        if (!copy) {
            Log::Error("Could not add an entry for child " + std::to_string(i + 1) + " to the child list");
            return;
        }
        copy->set_name(stem + std::to_string(i));
        // A copy stays hidden until PopulateChildList has set it up with its child.
        copy->SetActive(false);
    }
}

void LoginManager::SetSelectedChild(SceneObject* childBox, const std::string& childDocId) {
    // Choosing the current child again, by box or by id, changes nothing and so starts no reload.
    if ((childBox && selectedChild.get() == childBox) || ParentData::childDocumentId == childDocId) return;
    // The old box gets its base colour back before `selectedChild` is replaced, since afterwards
    // there is no reference to it.
    if (selectedChild)
        if (ChildBox* previous = selectedChild->GetComponent<ChildBox>()) previous->SetBaseColor();
    selectedChild = childBox;
    if (childBox)
        if (ChildBox* box = childBox->GetComponent<ChildBox>()) box->SetSelectedColor();
    StoreLastSelectedChild(childDocId);
    ParentData::childDocumentId = childDocId;
    // Tells LoginDone that a switch is under way, so that it also takes down the loading blocker
    // raised by SwitchChild.
    switchingChild = true;
    SwitchChild();
}

// Blocks input display-wise with the loading blocker before the previous child's data is cleared;
// FinishedSwitchingChild is the matching end.
void LoginManager::SwitchChild() {
    SetActive(loadingBlocker, true);
    ParentData::ClearChildData();
}

void LoginManager::FinishedSwitchingChild() { SetActive(loadingBlocker, false); }

// Handles three cases. Without a switch it marks the sign-in as done and lifts the sign-in
// blocker. For a switch after sign-in it lifts only the loading blocker, and for a switch during
// the first load it lifts both.
void LoginManager::LoginDone() {
    if (switchingChild) {
        FinishedSwitchingChild();
        // The first list filled after start selects the remembered child itself; its loads must
        // still lift the sign-in blocker, or a returning parent would face it for good.
        if (ParentData::loginDone) return;
    }
    ParentData::loginDone = true;
    SetActive(loginBlocker, false);
}

// Recolours the boxes from ParentData::childDocumentId and points `selectedChild` at the matching
// one. With no child chosen, every box gets the base colour. It needs a signed-in user and a list
// holder, and otherwise returns without changes.
void LoginManager::RecheckChild() {
    Log::Info("re");
    if (!ParentData::auth || !ParentData::auth->currentUser()) return;
    Log::Info("checkChild");
    if (!childListHolder) return;
    auto boxes = childListHolder->sceneObject()->GetComponentsInChildren<ChildBox>();
    Log::Info(std::to_string(boxes.size()));
    const std::string chosen = ParentData::childDocumentId.value_or("");
    for (ChildBox* box : boxes) {
        if (ParentData::childDocumentId && box->CheckId(chosen)) {
            box->SetSelectedColor();
            selectedChild = box->sceneObject();
        } else {
            box->SetBaseColor();
        }
    }
}

// Drops both static values together, as AppName would otherwise go on returning the saved name
// after the instance is gone.
void LoginManager::Reset() {
    instance.reset();
    lastAppName_.clear();
}

}  // namespace arbook
