// The same scenarios on both backends: the local store, and REST against the Auth emulator and
// the loopback Firestore fake.

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "AuthEmulator.h"
#include "CloudTestSupport.h"
#include "FirestoreFake.h"
#include "RestCloudFixture.h"
#include "platform/cloud/CloudApp.h"
#include "platform/cloud/local/LocalStore.h"

namespace arbook {
namespace {

using testing::ScratchDir;
using V = FieldValue;

// The project id is the same string as AuthEmulator::kProject; keep the two equal.
const AppOptions kOptions{"test-api-key", "1:123456789012:android:0123456789abcdef012345", "demo-arbook"};
// Both backends' AddParent use this one password, so a test can sign in any parent it added
// without passing a password around.
const char kPassword[] = "correct horse battery";

// One of the two backends the scenarios are instantiated with. Each offers the same three calls:
// Prepare installs the settings and returns an empty string or the reason it could not, AddParent
// returns the new user id, and Disable is given both the e-mail and the user id because the local
// store looks accounts up by the first and the emulator by the second.
struct LocalCloud {
    ScratchDir dir;
    std::string Prepare() {
        CloudSettings s;
        s.SetBackend("local:" + (dir / "store.sqlite3"));
        s.sessionFolder = dir / "device";
        CloudSettings::set_current(s);
        return {};
    }
    // SetUp has already created the app, so this opens a second LocalStore on a file the app is
    // using. The temporary is gone at the end of the statement, and the running app must see the
    // new account.
    std::string AddParent(const std::string& email) { return LocalStore(dir / "store.sqlite3").AddAccount(email, kPassword); }
    void Disable(const std::string& email, const std::string&) { LocalStore(dir / "store.sqlite3").SetDisabled(email, true); }
};

// Start and the emulator pointer come from the fixture base. Accounts are made through the
// emulator's admin calls, not through the app under test, so a scenario's starting state does not
// depend on the sign-up code.
struct RestCloud : testing::RestCloudFixture {
    std::string Prepare() { return Start(); }
    std::string AddParent(const std::string& email) { return emulator->CreateUser(email, kPassword); }
    void Disable(const std::string&, const std::string& uid) { emulator->SetDisabled(uid, true); }
};

// Every scenario is compiled once per backend type. The base class depends on the template
// parameter, so test bodies must reach its members through this->.
template <class Backend>
class CloudScenario : public ::testing::Test {
protected:
    // A reason that begins with "FAILED: " fails the test, and another one skips it: "FAILED: no
    // answer" is a failure, "npm unavailable" a skip. Both macros leave SetUp at once with app
    // still null, and GoogleTest then does not run the test body.
    void SetUp() override {
        std::string reason = backend.Prepare();
        if (!reason.empty()) {
            if (reason.rfind("FAILED: ", 0) == 0) FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        app = CloudApp::Create(kOptions, "Secondary");
        ASSERT_NE(app, nullptr);
    }
    // Also runs after a skipped or failed SetUp, when there may be no app to destroy.
    void TearDown() override {
        CloudApp::DestroyAll();
        CloudSettings::set_current({});
    }
    // Waits for delivery, not for success: a failed operation still runs its continuation, so
    // callers check isCompleted or isFailed on the returned future. After a timeout the future
    // comes back unfinished, with the test already marked as failed.
    template <class T>
    Future<T> Wait(Future<T> f) {
        auto d = testing::Settle(engine, f);
        EXPECT_TRUE(d.ran) << "the continuation never ran";
        EXPECT_TRUE(d.onMainThread && d.insideFrame) << "the continuation ran off the main thread's frame";
        return f;
    }
    // SetAsync is called without options, and the merge scenario below relies on that form merging
    // into an existing document instead of replacing it.
    void Put(const std::string& path, const MapFieldValue& fields) {
        auto f = Wait(app->firestore()->Document(path).SetAsync(fields));
        ASSERT_TRUE(f.isCompleted()) << f.error();
    }
    // Gives the fields only. A scenario that must tell a missing document from an empty one has to
    // ask the snapshot's exists() itself.
    MapFieldValue Read(const std::string& path) {
        auto f = Wait(app->firestore()->Document(path).GetSnapshotAsync());
        EXPECT_TRUE(f.isCompleted()) << f.error();
        return f.result().fields();
    }
    // The ids keep the order in which the query returned them. Callers compare against an exact
    // list, so both backends must return the documents in the order a, b, c and not merely the
    // same set.
    std::vector<std::string> Ids(const Query& q) {
        auto f = Wait(q.GetSnapshotAsync());
        EXPECT_TRUE(f.isCompleted()) << f.error();
        std::vector<std::string> ids;
        for (auto& d : f.result().documents()) ids.push_back(d.id());
        return ids;
    }

    // Members are destroyed in reverse order, so the engine goes before the backend and its
    // folder. The app is a borrowed pointer: CloudApp owns the instance, and TearDown destroys it
    // while both are still alive.
    Backend backend;
    Engine engine;
    CloudApp* app = nullptr;
};

using Backends = ::testing::Types<LocalCloud, RestCloud>;
// GoogleTest puts the returned name into the suite's name, as in CloudScenario/Local. Whatever is
// not LocalCloud is called Rest, so a third backend needs its own branch here.
class BackendNames {
public:
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, LocalCloud> ? "Local" : "Rest";
    }
};
TYPED_TEST_SUITE(CloudScenario, Backends, BackendNames);

TYPED_TEST(CloudScenario, SignInCompletesOrFailsWithTheSdkTextAndKeepsTheCurrentUser) {
    std::string uid = this->backend.AddParent("parent@example.com");
    std::string off = this->backend.AddParent("off@example.com");
    // The account is disabled before its first sign-in, so its correct password must still be
    // refused below.
    this->backend.Disable("off@example.com", off);
    auto auth = this->app->auth();
    EXPECT_FALSE(auth->currentUser());
    auto ok = this->Wait(auth->SignInWithEmailAndPasswordAsync("parent@example.com", kPassword));
    ASSERT_TRUE(ok.isCompleted()) << ok.error();
    EXPECT_EQ(ok.result().userId, uid);
    EXPECT_EQ(ok.result().email, "parent@example.com");
    struct Case {
        const char* email;
        const char* password;
        const char* error;
    };
    std::vector<Case> cases = {
        {"nobody@example.com", kPassword,
         "There is no user record corresponding to this identifier. The user may have been deleted."},
        {"parent@example.com", "not the password", "The password is invalid or the user does not have a password."},
        {"parent.example.com", kPassword, "The email address is badly formatted."},
        {"off@example.com", kPassword, "The user account has been disabled by an administrator."},
    };
    // The successful sign-in has to come first: after each refusal the loop checks that this
    // parent is still the current user.
    for (auto& c : cases) {
        auto f = this->Wait(auth->SignInWithEmailAndPasswordAsync(c.email, c.password));
        ASSERT_TRUE(f.isFailed()) << c.email;
        EXPECT_EQ(f.error(), c.error) << c.email;
        ASSERT_TRUE(auth->currentUser()) << "a failed sign-in dropped the signed-in parent";
        EXPECT_EQ(auth->currentUser()->userId, uid);
    }
}

TYPED_TEST(CloudScenario, TheSignedInParentIsStillCurrentAfterARestart) {
    std::string uid = this->backend.AddParent("parent@example.com");
    auto f = this->Wait(this->app->auth()->SignInWithEmailAndPasswordAsync("parent@example.com", kPassword));
    ASSERT_TRUE(f.isCompleted()) << f.error();
    this->Put("ChildInfo/kid1", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});

    // Destroying the apps drops what they held in memory, so the parent can only come back from
    // what was saved on disk. The old app pointer is dead from here on and must be replaced.
    CloudApp::DestroyAll();
    this->app = CloudApp::Create(kOptions, "Secondary");
    ASSERT_NE(this->app, nullptr);
    // Read straight after Create with no Wait between, so the user has to be restored by the time
    // Create returns.
    ASSERT_TRUE(this->app->auth()->currentUser());
    EXPECT_EQ(this->app->auth()->currentUser()->userId, uid);
    auto children = this->app->firestore()->Collection("ChildInfo").WhereEqualTo("ParentId", V::String(uid));
    EXPECT_EQ(this->Ids(children), std::vector<std::string>{"kid1"});
    EXPECT_EQ(CloudApp::GetInstance("Secondary"), this->app);
}

TYPED_TEST(CloudScenario, SignUpMakesASignedInAccountAndRefusesATakenEmailOrAWeakPassword) {
    this->backend.AddParent("taken@example.com");
    auto auth = this->app->auth();
    auto made = this->Wait(auth->CreateUserWithEmailAndPasswordAsync("new@example.com", kPassword));
    ASSERT_TRUE(made.isCompleted()) << made.error();
    ASSERT_TRUE(auth->currentUser());
    EXPECT_EQ(auth->currentUser()->userId, made.result().userId);
    EXPECT_EQ(made.result().email, "new@example.com");
    struct Case {
        const char* email;
        const char* password;
        const char* error;
    };
    std::vector<Case> cases = {
        {"taken@example.com", kPassword, "The email address is already in use by another account."},
        {"new.example.com", kPassword, "The email address is badly formatted."},
        {"other@example.com", "short", "The given password is invalid."},
    };
    // Each refusal must leave the account made above signed in, and must not switch to the address
    // that was tried.
    for (auto& c : cases) {
        auto f = this->Wait(auth->CreateUserWithEmailAndPasswordAsync(c.email, c.password));
        ASSERT_TRUE(f.isFailed()) << c.email;
        EXPECT_EQ(f.error(), c.error) << c.email;
        EXPECT_EQ(auth->currentUser()->userId, made.result().userId)
            << "a refused sign-up changed the signed-in parent";
    }
    // The new account signs in again with its password.
    auth->SignOut();
    auto again = this->Wait(auth->SignInWithEmailAndPasswordAsync("new@example.com", kPassword));
    ASSERT_TRUE(again.isCompleted()) << again.error();
    // Comparing ids shows that the sign-in found the account made above and did not make another.
    EXPECT_EQ(again.result().userId, made.result().userId);
}

TYPED_TEST(CloudScenario, ADeletedDocumentIsGoneFromReadsAndQueriesAndDeletingAMissingOneSucceeds) {
    this->Put("ChildInfo/kid1", {{"ParentId", V::String("p1")}, {"ChildNick", V::String("Ann")}});
    this->Put("ChildInfo/kid2", {{"ParentId", V::String("p1")}, {"ChildNick", V::String("Ben")}});
    auto db = this->app->firestore();
    auto gone = this->Wait(db->Document("ChildInfo/kid1").DeleteAsync());
    ASSERT_TRUE(gone.isCompleted()) << gone.error();
    auto read = this->Wait(db->Document("ChildInfo/kid1").GetSnapshotAsync());
    ASSERT_TRUE(read.isCompleted()) << read.error();
    // Reading a missing document completes normally; its absence shows only in exists().
    EXPECT_FALSE(read.result().exists());
    EXPECT_EQ(this->Ids(db->Collection("ChildInfo").WhereEqualTo("ParentId", V::String("p1"))),
              std::vector<std::string>{"kid2"});
    // The same path as before, now already deleted.
    auto missing = this->Wait(db->Document("ChildInfo/kid1").DeleteAsync());
    EXPECT_TRUE(missing.isCompleted()) << missing.error();
}

TYPED_TEST(CloudScenario, ChainedEqualityFiltersMustAllHold) {
    this->Put("AppProgress/a", {{"ParentId", V::String("p1")}, {"ChildId", V::String("c1")}, {"Score", V::Integer(5)}});
    // The score is a Double here and an Integer in document a. The filter for Integer 5 must find
    // both, as numbers compare by value across the two types.
    this->Put("AppProgress/b", {{"ParentId", V::String("p1")}, {"ChildId", V::String("c2")}, {"Score", V::Double(5.0)}});
    this->Put("AppProgress/c", {{"ParentId", V::String("p2")}, {"ChildId", V::String("c1")},
                                {"Meta", V::Map({{"level", V::Integer(2)}})}});
    // Same ParentId but another collection, so x must not turn up in any result below.
    this->Put("AppExpProgress/x", {{"ParentId", V::String("p1")}});
    auto col = this->app->firestore()->Collection("AppProgress");
    struct Case {
        Query query;
        std::vector<std::string> ids;
    };
    // For example, p1 matches a and b, and adding c2 leaves b. With p2 and c2 each filter matches
    // something (c, and b) but no document meets both, so the list is empty. "Meta.level" reaches
    // into the nested map, and "P1" finds nothing because text compares case-sensitively.
    std::vector<Case> cases = {
        {col.WhereEqualTo("ParentId", V::String("p1")), {"a", "b"}},
        {col.WhereEqualTo("ParentId", V::String("p1")).WhereEqualTo("ChildId", V::String("c2")), {"b"}},
        {col.WhereEqualTo("ParentId", V::String("p2")).WhereEqualTo("ChildId", V::String("c2")), {}},
        {col.WhereEqualTo("Score", V::Integer(5)), {"a", "b"}},
        {col.WhereEqualTo("Meta.level", V::Integer(2)), {"c"}},
        {col.WhereEqualTo("ParentId", V::String("P1")), {}},
        {col, {"a", "b", "c"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(this->Ids(cases[i].query), cases[i].ids) << "case " << i;
}

TYPED_TEST(CloudScenario, MergeAllKeepsOtherFieldsMergesNestedMapsAndReplacesArrays) {
    this->Put("AppExpProgress/d", {{"ParentId", V::String("p1")},
                                   {"Stats", V::Map({{"seen", V::Integer(1)}, {"deep", V::Map({{"a", V::Integer(1)}})}})},
                                   {"Steps", V::Array({V::String("s1"), V::String("s2")})}});
    // Only the paths named here change. Stats.deep gains b beside the old a, Stats.seen stays 1,
    // and Steps goes from s1, s2 to just s3, because an array is replaced as a whole.
    this->Put("AppExpProgress/d", {{"Stats", V::Map({{"deep", V::Map({{"b", V::Integer(2)}})}})},
                                   {"Steps", V::Array({V::String("s3")})},
                                   {"Experiments", V::String("{\"TotalProgress\":5}")}});
    MapFieldValue expected = {
        {"ParentId", V::String("p1")},
        {"Stats", V::Map({{"seen", V::Integer(1)}, {"deep", V::Map({{"a", V::Integer(1)}, {"b", V::Integer(2)}})}})},
        {"Steps", V::Array({V::String("s3")})},
        {"Experiments", V::String("{\"TotalProgress\":5}")}};
    EXPECT_EQ(this->Read("AppExpProgress/d"), expected);

    // Values picked to break a careless round trip: the lowest 64-bit integer, a fraction that
    // binary holds exactly, a time in whole microseconds, and bytes that are not text. The key
    // "x.y" must stay one key, although a dot in a filter's field name separates levels.
    MapFieldValue everyType = {{"null", V::Null()},
                               {"flag", V::Boolean(true)},
                               {"big", V::Integer(INT64_MIN)},
                               {"ratio", V::Double(-0.125)},
                               {"text", V::String("ünïcode \"quoted\"")},
                               {"when", V::FromTimestamp(Timestamp(1714558830, 123456000))},
                               {"blob", V::Bytes({0, 1, 2, 255})},
                               {"child", V::Reference("ChildInfo/kid1")},
                               {"a b", V::Map({{"x.y", V::Array({V::Integer(1), V::Map({})})}})}};
    this->Put("Devices/new", everyType);  // created by the merge
    EXPECT_EQ(this->Read("Devices/new"), everyType);
}

TYPED_TEST(CloudScenario, NewDocumentsGetTwentyCharacterIdsMadeOnTheClient) {
    auto apps = this->app->firestore()->Collection("Apps");
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) {
        std::string id = apps.Document().id();
        EXPECT_EQ(id.size(), 20u);
        // The cast is needed because isalnum is undefined for a negative char.
        for (char c : id) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << id;
        ids.insert(id);
    }
    // The set drops duplicates, so a size of 100 means that no id came up twice.
    EXPECT_EQ(ids.size(), 100u);
    auto ref = apps.Document();
    EXPECT_FALSE(this->Wait(ref.GetSnapshotAsync()).result().exists()) << "a new reference writes nothing";
    this->Put("Apps/" + ref.id(), {{"ParentId", V::String("p9")}, {"Book", V::String("owned")}});
    EXPECT_EQ(this->Ids(apps.WhereEqualTo("ParentId", V::String("p9"))), std::vector<std::string>{ref.id()});
}

TYPED_TEST(CloudScenario, AQueryMadeRightAfterAWriteSeesIt) {
    auto db = this->app->firestore();
    auto write = db->Document("AppProgress/p").SetAsync({{"ParentId", V::String("p1")}, {"Book", V::Integer(30)}});
    auto query = db->Collection("AppProgress").WhereEqualTo("Book", V::Integer(30)).GetSnapshotAsync();
    // Only the query is waited for. The write must be complete by then as well, which holds only
    // if operations are carried out in the order they were issued; a Wait on the write first would
    // hide a break in that order.
    this->Wait(query);
    EXPECT_TRUE(write.isCompleted()) << write.error();
    ASSERT_TRUE(query.isCompleted()) << query.error();
    ASSERT_EQ(query.result().size(), 1u);
    EXPECT_EQ(query.result().documents()[0].reference().path(), "AppProgress/p");
}

}  // namespace
}  // namespace arbook
