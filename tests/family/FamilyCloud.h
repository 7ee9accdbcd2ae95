/*
 * Gives family tests a cloud to fill, an engine to step by hand and a sign-in screen to drive. A
 * fixture takes its cloud as a template parameter; both clouds offer the same member names, so one
 * test body runs on either. A typical test adds accounts and documents through the cloud, opens
 * the menu, signs in and then steps frames until the awaited state appears. The classes under test
 * keep static state, so it is reset before and after each test. Cloud documents must be in place
 * before the step that reads them.
 */
#pragma once
// The family test bench: a cloud (the local store, or REST against the Auth emulator and the
// loopback Firestore), a fresh preference store, and the main menu's sign-in screen built in code
// with its progress manager, parent data and assist on one object that survives scene loads.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "family/ChildBox.h"
#include "family/DatabaseManager.h"
#include "family/LoginManager.h"
#include "family/ParentData.h"
#include "family/ProgressManager.h"
#include "family/RecordProgress.h"
#include "family/RecordProgressAssist.h"
#include "platform/cloud/AuthEmulator.h"
#include "platform/cloud/CloudApp.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/cloud/FirestoreFake.h"
#include "platform/cloud/RestCloudFixture.h"
#include "platform/cloud/local/LocalStore.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/device/DeviceInfo.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace arbook::testing {

using V = FieldValue;
using Documents = std::map<std::string, MapFieldValue>;  // id → fields

inline constexpr const char* kPassword = "correct horse battery";
inline constexpr const char* kApp = "ScienceBook";
// Volcano: 3 steps, Rocket: 20; the whole app: 20 steps.
inline constexpr const char* kTotals =
    R"({"ExperimentTotals":{"Volcano":3,"Rocket":20},"TotalExperiments":20})";

// Each helper opens the store file anew by its path, so the test and the app under test meet only
// in that file. The scratch folder also holds the device session and the preferences.
struct LocalCloud {
    static constexpr const char* kName = "local";
    ScratchDir dir;
    std::string store() const { return dir / "store.sqlite3"; }
    // An empty result means the cloud is ready; the fixtures take any other text as the reason not
    // to run.
    std::string Prepare() {
        CloudSettings s;
        s.SetBackend("local:" + store());
        s.sessionFolder = dir / "device";
        CloudSettings::set_current(s);
        return {};
    }
    // Tests use the returned string as the parent's user id, for instance as ParentId in the
    // documents they store.
    std::string AddParent(const std::string& email) {
        return LocalStore(store()).AddAccount(email, kPassword);
    }
    // The account is found by email here and by user id on REST, so callers pass both and each
    // cloud ignores one.
    void Disable(const std::string& email, const std::string&) {
        LocalStore(store()).SetDisabled(email, true);
    }
    void Put(const std::string& collection, const std::string& id, const MapFieldValue& fields) {
        LocalStore(store()).SetDocument(collection, id, fields, false);
    }
    Documents All(const std::string& collection) {
        Documents out;
        for (auto& d : LocalStore(store()).RunQuery(Query(nullptr, collection))) out[d.id] = d.fields;
        return out;
    }
};

// Shares no base class with LocalCloud. The member names and signatures must stay alike, because
// the templates call them on either type.
struct RestCloud : RestCloudFixture {
    static constexpr const char* kName = "rest";
    std::string Prepare() {
        return Start({"test-api-key", "1:123456789012:android:0123456789abcdef012345", AuthEmulator::kProject});
    }
    std::string AddParent(const std::string& email) { return emulator->CreateUser(email, kPassword); }
    void Disable(const std::string&, const std::string& uid) { emulator->SetDisabled(uid, true); }
    void Put(const std::string& collection, const std::string& id, const MapFieldValue& fields) {
        firestore->Put(collection + "/" + id, fields);
    }
    Documents All(const std::string& collection) {
        Documents out;
        // The fake keys its documents by full path, so the collection and its slash are cut off:
        // "Apps/x1" gives the id "x1" after 5 characters. Including the slash in the prefix keeps
        // a collection whose name merely starts the same from matching.
        for (auto& [path, fields] : firestore->documents())
            if (path.rfind(collection + "/", 0) == 0) out[path.substr(collection.size() + 1)] = fields;
        return out;
    }
};

// The sign-in screen and the object that carries the progress manager.
struct Menu {
    LoginManager* login = nullptr;
    InputField* email = nullptr;
    InputField* password = nullptr;
    Text* error = nullptr;
    SceneObject* loginBtn = nullptr;
    SceneObject* childSelectBtn = nullptr;
    SceneObject* loginPanel = nullptr;
    SceneObject* childPanel = nullptr;
    SceneObject* loginBlocker = nullptr;
    SceneObject* loadingBlocker = nullptr;
    std::vector<ChildBox*> entries;
    SceneObject* keeper = nullptr;  // ParentData, ProgressManager, RecordProgressAssist
};

// These statics outlive the engine and would carry a parent or a manager into the next test. A
// test that imitates an app restart calls this as well.
inline void ResetFamilyState() {
    ParentData::Reset();
    DatabaseManager::Reset();
    LoginManager::Reset();
    ProgressManager::instance.reset();
    RecordProgressAssist::instance.reset();
}

template <class Cloud = LocalCloud>
class FamilyTest : public ::testing::Test {
protected:
    Cloud cloud;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<LogCapture> log;

    // The order matters: the data path is set before the preferences are reloaded, so they come
    // from the scratch folder, and the statics are cleared before an engine exists to use them.
    void SetUp() override {
        std::string reason = cloud.Prepare();
        // Only a reason starting with "FAILED: " fails the test; any other reason skips it. Both
        // macros return from SetUp at once, so engine and log stay null, and TearDown, which still
        // runs, has to cope with that.
        if (!reason.empty()) {
            if (reason.rfind("FAILED: ", 0) == 0) FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        Log::SetStderr(false);
        Application::set_persistentDataPath(cloud.dir / "persist");
        Prefs::Reload();
        Prefs::DeleteAll();
        DeviceInfo::Reset();
        Screen::Reset();
        ResetFamilyState();
        engine = std::make_unique<Engine>();
        engine->CreateScene("MainMenu");
        log = std::make_unique<LogCapture>();
    }

    void TearDown() override {
        // The engine goes first, so that scene components are gone before the cloud apps they work
        // with are destroyed.
        engine.reset();
        CloudApp::DestroyAll();
        CloudSettings::set_current({});
        ResetFamilyState();
        Log::SetStderr(true);
    }

    // Steps frames until `done` holds (false after `seconds` of wall time).
    bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline and before any frame, so one that already
        // holds passes without stepping, even when the time is up.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine->Step(1.0 / 60);
            // Leaves real time for requests to progress. Engine time advances 1/60 s, about 16.7
            // ms, per frame whatever the wall clock says.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Lets requests already made finish and their continuations run.
    void Drain(int frames = 40) {
        // A fixed wait that checks nothing: the default 40 frames take at least 80 ms of wall time
        // and two thirds of a second of engine time.
        for (int i = 0; i < frames; ++i) {
            engine->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static SceneObject* Child(const std::string& name, SceneObject* parent, bool active = true) {
        SceneObject* o = SceneObject::Create(name, parent ? parent->transform() : nullptr);
        o->SetActive(active);
        return o;
    }

    // The object stays inactive until its components are added and the totals text is assigned, so
    // activation finds it complete.
    SceneObject* MakeKeeper(const std::string& totals = kTotals) {
        SceneObject* keeper = Child("Keeper", nullptr, false);
        keeper->AddComponent<ParentData>();
        keeper->AddComponent<ProgressManager>()->expListText =
            std::make_shared<TextAsset>("ExperimentTotals", totals);
        keeper->AddComponent<RecordProgress>();
        keeper->AddComponent<RecordProgressAssist>();
        keeper->SetActive(true);
        return keeper;
    }

    // The screen with `entries` pre-made child entries; the blockers start shown.
    Menu BuildMenu(int entries = 2, const std::string& totals = kTotals) {
        Menu m;
        m.keeper = MakeKeeper(totals);
        SceneObject* root = Child("Login", nullptr, false);
        m.loginBtn = Child("LoginButton", root);
        m.childSelectBtn = Child("ChooseChildButton", root);
        m.loginPanel = Child("LoginPanel", root);
        // Starts hidden, because tests take its becoming active as the sign that the child list
        // was filled.
        m.childPanel = Child("ChildPanel", root, false);
        m.email = Child("Email", m.loginPanel)->AddComponent<InputField>();
        m.password = Child("Password", m.loginPanel)->AddComponent<InputField>();
        // Hidden until there is a message; ErrorShown reads the hidden object as no error.
        SceneObject* error = Child("Error", m.loginPanel, false);
        m.error = error->AddComponent<Text>();
        SceneObject* holder = Child("Children", m.childPanel);
        for (int i = 0; i < entries; ++i) {
            // Entries are named Child0, Child1 and so on in holder order, and the test of copied
            // entries expects the numbering to continue.
            SceneObject* entry = Child("Child" + std::to_string(i), holder);
            auto* box = entry->AddComponent<ChildBox>();
            box->bgImage = entry->AddComponent<Image>();
            box->childNickTxt = Child("Nick", entry)->AddComponent<Text>();
            m.entries.push_back(box);
        }
        m.loginBlocker = Child("LoginBlocker", root);
        m.loadingBlocker = Child("LoadingBlocker", root);
        // Added while the root is still inactive, so the references below are all set before the
        // screen is activated.
        m.login = root->AddComponent<LoginManager>();
        m.login->emailIF = m.email;
        m.login->pwordIF = m.password;
        m.login->errorMessage = m.error;
        m.login->loginBtn = m.loginBtn;
        m.login->childSelectBtn = m.childSelectBtn;
        m.login->loginPanel = m.loginPanel;
        m.login->childPanel = m.childPanel;
        m.login->childListHolder = holder->transform();
        m.login->loginBlocker = m.loginBlocker;
        m.login->loadingBlocker = m.loadingBlocker;
        m.login->appName = kApp;
        root->SetActive(true);
        return m;
    }

    // Builds the screen, runs its first frames and the existing-user check.
    Menu OpenMenu(int entries = 2) {
        Menu m = BuildMenu(entries);
        engine->Step(1.0 / 60);
        Drain(5);
        return m;
    }

    void Type(Menu& m, const std::string& email, const std::string& password) {
        m.email->set_text(email);
        m.password->set_text(password);
    }

    // Signs in and waits until the child list is filled and every progress load has ended.
    void SignInAs(Menu& m, const std::string& email, const std::string& password = kPassword) {
        // The caller needs progress data to be empty at this point. A value left by an earlier
        // parent would end the second wait at once, which is why SignOutAndForget comes first when
        // parents change.
        Type(m, email, password);
        m.login->LoginParent();
        // A failed assertion returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_TRUE(StepUntil([&] { return m.childPanel->activeSelf(); }))
            << "the child list was never filled";
        ASSERT_TRUE(StepUntil([] { return ParentData::expProgressData.has_value(); }))
            << "progress never loaded";
        Drain();
    }

    // Another parent will use the app next: sign the current one out and forget the session state.
    void SignOutAndForget() {
        // Tests that loop over parents call this before their first menu is built, when there may
        // be no auth object yet.
        if (DatabaseManager::auth) DatabaseManager::auth->SignOut();
        // Taken out before the reset and put back after it, since the reset would otherwise lose
        // totals that nothing reads again.
        ExperimentList totals = ParentData::expListData;  // read once, by the live progress manager
        ParentData::Reset();
        ParentData::expListData = std::move(totals);
    }

    std::string ErrorShown(const Menu& m) const {
        return m.error->sceneObject()->activeSelf() ? m.error->text() : "";
    }
};

}  // namespace arbook::testing
