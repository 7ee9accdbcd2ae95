/*
 * Takes CloudApp instances through creation, lookup, failed start, failed write and teardown, on
 * the local SQLite store and on the REST backend. The tests install process-wide CloudSettings
 * through Use first and create their apps afterwards, because an app is built from the settings in
 * force at that moment. Instances are kept by name for the whole process, so teardown has to
 * destroy them or the next test would be handed an old one. Errors are checked through LogCapture,
 * which is set up just before the step whose messages matter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CloudTestSupport.h"
#include "FirestoreFake.h"
#include "platform/cloud/CloudApp.h"
#include "platform/cloud/CollectionReference.h"
#include "platform/cloud/Firestore.h"
#include "platform/cloud/local/LocalStore.h"
#include "platform/core/Log.h"

namespace arbook {
namespace {

using testing::ScratchDir;

class CloudAppTest : public ::testing::Test {
protected:
    // An ASSERT in a helper returns from the helper only: after a refused backend the old settings
    // stay current and the test body still goes on.
    void Use(const std::string& backend, const std::string& firestoreHost = {}) {
        CloudSettings s;
        ASSERT_EQ(s.SetBackend(backend), "");
        s.firestoreEmulatorHost = firestoreHost;
        s.sessionFolder = dir / "device";
        s.options = {"default-key", "1:2:android:3", "default-project"};
        CloudSettings::set_current(s);
    }
    void TearDown() override {
        // The apps go while the settings they were made under are still current; only then are the
        // settings put back to their defaults.
        CloudApp::DestroyAll();
        CloudSettings::set_current({});
    }
    ScratchDir dir;
};

TEST_F(CloudAppTest, NamedInstancesAreMadeOnceAndFoundByName) {
    Use("local:" + (dir / "store.sqlite3"));
    // Without arguments the options come from the current settings, hence "default-project" below.
    CloudApp* def = CloudApp::Create();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->name(), CloudApp::kDefaultName);
    EXPECT_EQ(def->options().projectId, "default-project");

    AppOptions secondary{"key-2", "1:2:android:4", "project-2"};
    CloudApp* app = CloudApp::Create(secondary, "Secondary");
    ASSERT_NE(app, nullptr);
    EXPECT_NE(app, def);
    EXPECT_TRUE(app->auth() && app->firestore());
    EXPECT_EQ(CloudApp::GetInstance("Secondary"), app);

    // Asking again for a known name gives the first instance. Equal options pass silently, while
    // different ones are logged and dropped.
    LogCapture log;
    EXPECT_EQ(CloudApp::Create(secondary, "Secondary"), app);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(CloudApp::Create(AppOptions{"other", "", ""}, "Secondary"), app);
    EXPECT_TRUE(log.Contains("Cloud app \"Secondary\" already exists; keeping its first options"));
    EXPECT_EQ(app->options(), secondary);

    CloudApp::DestroyAll();
    EXPECT_EQ(CloudApp::GetInstance("Secondary"), nullptr);
}

TEST_F(CloudAppTest, AStoreThatCannotBeOpenedGivesNoInstanceAndOneErrorNamingIt) {
    std::string path = dir / "not-a-store";
    // The stream is a temporary, so the text is flushed and the file closed before Create opens
    // the path.
    std::ofstream(path) << "plain text, long enough to be looked at as a database header by SQLite....";
    Use("local:" + path);
    LogCapture log;
    EXPECT_EQ(CloudApp::Create(AppOptions{}, "Secondary"), nullptr);
    // The whole list is compared, so a second error line would fail the test as surely as a
    // missing one.
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"Cloud app \"Secondary\" could not start: Cloud store " + path + ": file is not a database"});
}

// Progress written after the store was deleted would be lost while the run reported no error.
TEST_F(CloudAppTest, AWriteThatDoesNotReachTheStoreIsLoggedAsAnError) {
    Engine engine;
    const std::string path = dir / "store.sqlite3";
    Use("local:" + path);
    auto app = CloudApp::Create(AppOptions{}, "Secondary");
    ASSERT_NE(app, nullptr);
    std::filesystem::remove(path);
    LogCapture log;
    auto write = app->firestore()
                     ->Collection("AppExpProgress")
                     .Document("p1")
                     .SetAsync({{"Experiments", FieldValue::String("{}")}}, SetOptions::MergeAll());
    testing::Settle(engine, write);
    // Settle stops after the frame in which its own continuation ran; one more frame gives
    // anything still queued a turn before the log is read.
    engine.Step(1.0 / 60);
    EXPECT_TRUE(write.isFailed());
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{
                  "Cloud write of AppExpProgress/p1 failed: Cloud store " + path +
                  ": the file was deleted or replaced while the program ran; the write did not "
                  "reach the store"});
}

// A child's progress written in the run's last frames is not dropped when the program ends.
TEST_F(CloudAppTest, WritesStillQueuedWhenTheAppsGoAreCarriedOutFirst) {
    testing::FirestoreFake fake;
    for (const std::string backend : {"local", "rest"}) {
        Use(backend == "local" ? "local:" + (dir / "store.sqlite3") : "rest", fake.host());
        auto app = CloudApp::Create(AppOptions{"key", "1:2:android:3", "demo-arbook"}, "Secondary");
        ASSERT_NE(app, nullptr);
        fake.PushFault({0, "", 0.2, true});  // a slow first write, so that the others queue behind it
        for (int i = 0; i < 3; ++i)
            app->firestore()
                ->Document("AppExpProgress/p" + std::to_string(i))
                .SetAsync({{"n", FieldValue::Integer(i)}});
        // Nothing has stepped an engine or waited for the three writes, so DestroyAll itself has
        // to see them through. It also frees the name "Secondary" for the next backend's round.
        CloudApp::DestroyAll();
        if (backend == "local") {
            // The file is opened afresh, so only what reached it counts. p2 was queued last (i =
            // 2), which makes it the one most easily lost.
            LocalStore store(dir / "store.sqlite3");
            EXPECT_TRUE(store.GetDocument("AppExpProgress", "p2")) << backend;
        } else {
            EXPECT_EQ(fake.documents().size(), 3u) << backend;
        }
    }
}

TEST_F(CloudAppTest, TheRestBackendWarnsOfMissingSettings) {
    Use("rest");
    LogCapture log;
    // Empty settings give warnings but still an app, unlike a store that cannot be opened, which
    // gives null.
    ASSERT_NE(CloudApp::Create(AppOptions{"", "1:2:android:3", ""}, "Secondary"), nullptr);
    EXPECT_TRUE(log.Contains("Cloud app \"Secondary\": the ApiKey setting is empty"));
    EXPECT_TRUE(log.Contains("Cloud app \"Secondary\": the ProjectId setting is empty"));
}

}  // namespace
}  // namespace arbook
