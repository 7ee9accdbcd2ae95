/*
 * Checks how CloudSettings is put together from a backend choice, the book's JSON settings and
 * environment variables, and where its files go by default. Sources are applied in turn to one
 * object, and a later source replaces only the values it names. Refused input has to leave the
 * earlier value in place and be reported, either as a returned text or in the log. Environment
 * variables and the persistent data path belong to the whole process, so tests that change them
 * put them back.
 */
#include "platform/cloud/CloudSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace arbook {
namespace {

TEST(CloudSettings, BackendChoicesAreLocalLocalPathOrRest) {
    struct Case {
        const char* choice;
        bool ok;
        CloudSettings::Backend backend;
        const char* store;
    };
    // Plain "local" is accepted with an empty path, which ResolvedStorePath fills in later, while
    // "local:" promises a path and gives none, so it is refused. Refused choices leave the backend
    // and path at their defaults, which is why those are listed too.
    std::vector<Case> cases = {
        {"local", true, CloudSettings::Backend::Local, ""},
        {"local:/data/family.sqlite3", true, CloudSettings::Backend::Local, "/data/family.sqlite3"},
        {"rest", true, CloudSettings::Backend::Rest, ""},
        {"local:", false, CloudSettings::Backend::Local, ""},
        {"firebase", false, CloudSettings::Backend::Local, ""},
    };
    for (auto& c : cases) {
        CloudSettings s;
        std::string error = s.SetBackend(c.choice);
        EXPECT_EQ(error.empty(), c.ok) << c.choice << ": " << error;
        EXPECT_EQ(s.backend, c.backend) << c.choice;
        EXPECT_EQ(s.storePath, c.store) << c.choice;
    }
}

TEST(CloudSettings, BookSettingsThenEnvironmentGiveTheOptionsAndEmulators) {
    CloudSettings s;
    s.ApplyBookSettings(nlohmann::json::parse(R"({"ApiKey":"book-key","AppId":"1:2:android:3","ProjectId":"book-project",
                                                  "Cloud":"rest"})"));
    EXPECT_EQ(s.options, (AppOptions{"book-key", "1:2:android:3", "book-project"}));
    EXPECT_EQ(s.backend, CloudSettings::Backend::Rest);

    ::setenv("ARBOOK_CLOUD", "local:/tmp/x.sqlite3", 1);
    ::setenv("ARBOOK_CLOUD_API_KEY", "env-key", 1);
    ::setenv("FIREBASE_AUTH_EMULATOR_HOST", "127.0.0.1:9099", 1);
    ::setenv("FIRESTORE_EMULATOR_HOST", "127.0.0.1:8080", 1);
    // Applied after the book, so it wins where both speak: ApiKey becomes "env-key", while AppId
    // and ProjectId, not set in the environment, keep the book's values.
    s.ApplyEnvironment();
    for (const char* v : {"ARBOOK_CLOUD", "ARBOOK_CLOUD_API_KEY", "FIREBASE_AUTH_EMULATOR_HOST", "FIRESTORE_EMULATOR_HOST"})
        ::unsetenv(v);
    EXPECT_EQ(s.backend, CloudSettings::Backend::Local);
    EXPECT_EQ(s.ResolvedStorePath(), "/tmp/x.sqlite3");
    EXPECT_EQ(s.options, (AppOptions{"env-key", "1:2:android:3", "book-project"}));
    EXPECT_EQ(s.authEmulatorHost, "127.0.0.1:9099");
    EXPECT_EQ(s.firestoreEmulatorHost, "127.0.0.1:8080");

    LogCapture log;
    // A value of the wrong type is reported and skipped, so the key set earlier survives.
    s.ApplyBookSettings(nlohmann::json::parse(R"({"ApiKey": 5})"));
    EXPECT_TRUE(log.Contains("Book settings: \"ApiKey\" must be a string"));
    EXPECT_EQ(s.options.apiKey, "env-key");
}

// An emulator is spoken to over plain HTTP: one named by the environment is taken only on this
// machine, unless the user says otherwise.
TEST(CloudSettings, EmulatorHostsFromTheEnvironmentAreTakenOnlyOnThisMachine) {
    struct Case {
        const char* host;
        bool remoteAllowed;
        bool taken;
    };
    for (const Case& c : {Case{"localhost:8080", false, true}, Case{"127.0.0.1:9099", false, true},
                          Case{"127.200.3.4:80", false, true}, Case{"[::1]:8080", false, true},
                          Case{"emulators.example.com:8080", false, false},
                          Case{"10.0.0.5:8080", false, false}, Case{"127.0.0.1.example.com:80", false, false},
                          Case{"[::2]:8080", false, false}, Case{"emulators.example.com:8080", true, true}}) {
        ::setenv("FIRESTORE_EMULATOR_HOST", c.host, 1);
        if (c.remoteAllowed) ::setenv("ARBOOK_CLOUD_REMOTE_EMULATOR", "1", 1);
        CloudSettings s;
        LogCapture log;
        s.ApplyEnvironment();
        ::unsetenv("FIRESTORE_EMULATOR_HOST");
        ::unsetenv("ARBOOK_CLOUD_REMOTE_EMULATOR");
        EXPECT_EQ(s.firestoreEmulatorHost, c.taken ? c.host : "") << c.host;
        // Each refused host gives exactly one error, and an accepted one gives none.
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), c.taken ? 0u : 1u) << c.host;
    }
}

TEST(CloudSettings, TheStoreAndSignInsLiveUnderThePersistentDataFolderByDefault) {
    // The EXPECT checks below do not return early, so the old path is put back even when one
    // fails.
    std::string before = Application::persistentDataPath();
    Application::set_persistentDataPath("/tmp/arbook-data");
    CloudSettings s;
    EXPECT_EQ(s.ResolvedStorePath(), "/tmp/arbook-data/cloud/store.sqlite3");
    EXPECT_EQ(s.ResolvedSessionFolder(), "/tmp/arbook-data/cloud");
    Application::set_persistentDataPath(before);
}

}  // namespace
}  // namespace arbook
