// The sign-in and child-selection screen: validation, sign-in failures, app registration, the
// remembered child and choosing a child. The sign-in cases run on both cloud backends.

#include "FamilyCloud.h"
#include "family/LoginManager.h"

namespace arbook {
namespace {

using testing::FamilyTest;
using testing::LocalCloud;
using testing::Menu;
using testing::RestCloud;
using testing::V;

// Drives the sign-in screen as a user would, by filling fields, pressing sign-in and choosing
// children, then reads the outcome from the panels, ParentData, the preferences, the stored
// documents and the log. Sign-in itself runs on both backends, the rest on the local store only.
// Checks made right after a call cover what happens within it; anything that needs the cloud is
// awaited by stepping frames. Several tests wait on exact log messages, so rewording a message in
// the code under test can make them time out.
constexpr const char* kNoAccountMessage =
    "We were unable to locate the account, please verify your information or create your account in the "
    "parent portal.";
// Shown for an empty password as well as a short one; 7 characters are refused and 8 pass.
constexpr const char* kPasswordMessage = "Please enter a password that is at least 8 characters.";

// A separate template gives the typed suite its own name. The base depends on the template
// parameter, so the tests must reach inherited members through this->.
template <class Cloud>
class SignIn : public FamilyTest<Cloud> {};

using Backends = ::testing::Types<LocalCloud, RestCloud>;
class BackendNames {
public:
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(SignIn, Backends, BackendNames);

TYPED_TEST(SignIn, ValidationStopsBadInputBeforeTheCloudIsAsked) {
    Menu m = this->OpenMenu();
    struct Case {
        const char* email;
        const char* password;
        const char* shown;  // empty: validation passes and the sign-in is submitted
    };
    // The address check is loose: it asks only for an at sign or a dot, so the address with
    // neither is refused and either one alone passes. A row that passes after a refused one also
    // shows that the old message was taken down.
    const Case cases[] = {
        {"", "password8", "Please enter a valid email."},
        {"parent-example-com", "password8", "Please verify your email address"},
        {"parent@example-com", "password8", ""},  // an at sign alone passes
        {"parent.example.com", "password8", ""},  // a dot alone passes
        {"parent@example.com", "", kPasswordMessage},
        {"parent@example.com", "1234567", kPasswordMessage},
        {"parent@example.com", "12345678", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.email) + " / " + c.password);
        // Cleared so that a line logged for an earlier row cannot satisfy this one.
        this->log->Clear();
        this->Type(m, c.email, c.password);
        m.login->LoginParent();
        EXPECT_TRUE(this->log->Contains("login started"));
        EXPECT_EQ(this->ErrorShown(m), c.shown);
        // No frame is stepped between the call and these checks, so validation has to finish
        // inside LoginParent.
        EXPECT_EQ(this->log->Contains("before submit"), std::string(c.shown).empty());
        if (std::string(c.shown).empty()) {
            // Waits for this row's request, so that its late log line does not land in the next
            // row.
            ASSERT_TRUE(this->StepUntil([&] { return this->log->Contains("submitted"); }));
        }
    }
    // No account was added in this test, so even the rows that were submitted leave nobody signed
    // in.
    EXPECT_FALSE(ParentData::parent);
}

TYPED_TEST(SignIn, TwoFailuresAreExplainedAndOthersShowNothing) {
    std::string uid = this->cloud.AddParent("parent@example.com");
    this->cloud.AddParent("gone@example.com");
    std::string goneUid = this->cloud.AddParent("off@example.com");
    this->cloud.Disable("off@example.com", goneUid);
    Menu m = this->OpenMenu();
    struct Case {
        const char* email;
        const char* password;
        const char* shown;
    };
    // The disabled account comes after a row that shows a message, so its empty text proves two
    // things: this failure is not explained, and the previous message is gone.
    const Case cases[] = {
        {"nobody@example.com", "password8", kNoAccountMessage},
        {"parent@example.com", "wrong password", "The password is incorrect."},
        {"off@example.com", testing::kPassword, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        this->log->Clear();
        this->Type(m, c.email, c.password);
        m.login->LoginParent();
        // The failure arrives some frames later; this log line marks that it has been handled.
        ASSERT_TRUE(this->StepUntil([&] { return this->log->Contains("faulted"); }));
        EXPECT_TRUE(this->log->Contains("submitted"));
        EXPECT_EQ(this->ErrorShown(m), c.shown);
        EXPECT_FALSE(ParentData::parent);
        // The button stays, so the parent can try again.
        EXPECT_TRUE(m.loginBtn->activeSelf());
    }
}

TYPED_TEST(SignIn, ASignedInParentSeesTheChildListAndTheChooseChildButton) {
    std::string uid = this->cloud.AddParent("parent@example.com");
    // Stored before the sign-in, because the child list is read as part of it.
    this->cloud.Put("ChildInfo", "child-a", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});
    Menu m = this->OpenMenu();
    EXPECT_TRUE(m.loginBtn->activeSelf());
    EXPECT_FALSE(m.childSelectBtn->activeSelf());
    this->SignInAs(m, "parent@example.com");
    ASSERT_TRUE(ParentData::parent);
    EXPECT_EQ(ParentData::parent->userId, uid);
    EXPECT_TRUE(this->log->Contains("login success"));
    EXPECT_FALSE(m.loginBtn->activeSelf());
    EXPECT_TRUE(m.childSelectBtn->activeSelf());
    EXPECT_FALSE(m.loginPanel->activeSelf());
    EXPECT_EQ(m.entries[0]->childNickTxt->text(), "Ann");
    // Nothing was remembered beforehand: the only child is remembered and chosen in the same pass.
    EXPECT_EQ(ParentData::childDocumentId, "child-a");
    // BuildMenu leaves this blocker shown, so finding it hidden means the progress load ended and
    // lifted it.
    EXPECT_FALSE(m.loadingBlocker->activeSelf());
}

TYPED_TEST(SignIn, WithAParentPresentEmptyFieldsGoStraightToTheCloud) {
    Menu m = this->OpenMenu();
    // Set directly, without a sign-in. Its presence alone makes LoginParent skip validation; the
    // same blank fields give a message in the validation test.
    ParentData::parent = User{"someone", "someone@example.com"};
    this->Type(m, "", "");
    m.login->LoginParent();
    EXPECT_TRUE(this->log->Contains("before submit"));
    ASSERT_TRUE(this->StepUntil([&] { return this->log->Contains("submitted"); }));
    EXPECT_EQ(this->ErrorShown(m), "");
}

using Screen = FamilyTest<LocalCloud>;

TEST_F(Screen, WithNobodySignedInTheCheckEndsAndLiftsTheBlocker) {
    Menu m = OpenMenu();
    // loginDone means that the check for an existing user has ended, not that somebody is signed
    // in.
    EXPECT_TRUE(ParentData::loginDone);
    EXPECT_FALSE(m.loginBlocker->activeSelf());
    EXPECT_TRUE(m.loginBtn->activeSelf());
    EXPECT_FALSE(m.childSelectBtn->activeSelf());
    ASSERT_NE(DatabaseManager::db, nullptr);
    // ParentData holds the same database pointer, not a connection of its own.
    EXPECT_EQ(ParentData::db, DatabaseManager::db);
    // Two app instances exist after start-up, the named one and the default one.
    EXPECT_NE(CloudApp::GetInstance(DatabaseManager::kInstanceName), nullptr);
    EXPECT_NE(CloudApp::GetInstance(), nullptr);
}

TEST_F(Screen, ACloudThatCannotStartLeavesTheScreenUsableAndSignInRefused) {
    CloudSettings broken;
    // No folder can be made under /proc, so the store cannot be opened. The settings replace those
    // from SetUp and must be in place before the menu is opened, as that is when the cloud is
    // started.
    broken.SetBackend("local:/proc/no-such-folder/store.sqlite3");
    broken.sessionFolder = cloud.dir / "device";
    CloudSettings::set_current(broken);
    Menu m = OpenMenu();
    EXPECT_EQ(DatabaseManager::db, nullptr);
    // The flag records that the attempt is over, whether or not it worked: here it is true while
    // db is null. That lets the blocker lift instead of waiting for ever.
    EXPECT_TRUE(DatabaseManager::initialized);
    EXPECT_FALSE(m.loginBlocker->activeSelf());
    Type(m, "parent@example.com", testing::kPassword);
    m.login->LoginParent();
    EXPECT_TRUE(log->Contains("Sign-in is not possible: the cloud connection did not start"));
    // The refusal comes before anything is submitted.
    EXPECT_FALSE(log->Contains("before submit"));
    EXPECT_FALSE(ParentData::parent);
}

TEST_F(Screen, TheAppRegistersOnlyWhereItsKeyIsMissing) {
    struct Case {
        const char* name;
        // ParentId is blank in the table because the user id is known only once the account
        // exists; the loop below fills it in.
        std::vector<testing::Documents::value_type> apps;  // stored "Apps" documents
    };
    const Case cases[] = {
        {"no document", {}},
        {"key present", {{"mine", {{"ParentId", V::String("")}, {testing::kApp, V::String("trial")}}}}},
        {"other apps only",
         {{"a", {{"ParentId", V::String("")}, {"MathBook", V::String("owned")}}},
          {"b", {{"ParentId", V::String("")}}}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string email = "parent" + std::to_string(n++) + "@example.com";
        std::string uid = cloud.AddParent(email);
        // The binding copies each document, so filling in ParentId leaves the table's own values
        // intact for the comparison at the end.
        for (auto [id, fields] : c.apps) {
            fields["ParentId"] = V::String(uid);
            // All rounds share one store, so the user id in front keeps the document ids of
            // different parents apart.
            cloud.Put("Apps", uid + id, fields);
        }
        // SignInAs waits for a filled child list and loaded progress, so the parent is given a
        // child.
        cloud.Put("ChildInfo", uid + "-child",
                  {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Kid")}});
        // Must come before the new menu is opened: its check for an existing user would otherwise
        // pick up the parent of the previous round.
        SignOutAndForget();
        Menu m = OpenMenu();
        SignInAs(m, email);

        testing::Documents mine;
        // Documents of earlier parents are still in the store and are filtered out by ParentId.
        for (auto& [id, fields] : cloud.All("Apps"))
            if (fields.at("ParentId") == V::String(uid)) mine[id] = fields;
        // With no document to extend, one is created under a generated 20-character id, holding
        // just the parent id and this app as "owned".
        if (c.apps.empty()) {
            ASSERT_EQ(mine.size(), 1u);
            const auto& fields = mine.begin()->second;
            EXPECT_EQ(fields.size(), 2u);
            EXPECT_EQ(fields.at(testing::kApp), V::String("owned"));
            EXPECT_EQ(fields.at("ParentId"), V::String(uid));
            EXPECT_EQ(mine.begin()->first.size(), 20u);
            continue;
        }
        // Where a document exists, registering changes it in place and adds no other.
        ASSERT_EQ(mine.size(), c.apps.size());
        for (auto& [id, stored] : c.apps) {
            const auto& fields = mine.at(uid + id);
            auto original = stored.find(testing::kApp);
            // A stored value wins, so "trial" is not overwritten with "owned". In the third case
            // both documents lack the key, and both receive it.
            EXPECT_EQ(fields.at(testing::kApp),
                      original != stored.end() ? original->second : V::String("owned"));
            for (auto& [name, value] : stored)
                if (name != "ParentId") {
                    // Fields of other apps, such as MathBook, must come through the update
                    // unchanged.
                    EXPECT_EQ(fields.at(name), value) << name;
                }
        }
        // The old screen stays in the scene, so it is switched off before the next round builds
        // its own.
        m.login->sceneObject()->SetActive(false);
    }
}

TEST_F(Screen, WithNoRememberedChildTheFirstDocumentIsRememberedEvenWithoutANickname) {
    std::string uid = cloud.AddParent("parent@example.com");
    // Has no ChildNick, so it gets no entry on the screen, yet it still counts as the first
    // document for the preference.
    cloud.Put("ChildInfo", "child-a", {{"ParentId", V::String(uid)}, {"Age", V::Integer(6)}});
    cloud.Put("ChildInfo", "child-b", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ben")}});
    Menu m = OpenMenu();
    SignInAs(m, "parent@example.com");
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-a");
    ASSERT_EQ(ParentData::children.size(), 1u);
    // Ben therefore takes the first entry, and the second is hidden because no child is left for
    // it.
    EXPECT_EQ(ParentData::children[0].childDocId, "child-b");
    EXPECT_EQ(m.entries[0]->childNickTxt->text(), "Ben");
    EXPECT_EQ(m.entries[0]->bgImage->color(), Color(1.0f));
    EXPECT_FALSE(m.entries[1]->sceneObject()->activeSelf());
    // The remembered id, child-a, matches none of the listed children, so none is chosen.
    EXPECT_FALSE(ParentData::childDocumentId);
    EXPECT_TRUE(log->Contains("Age: 6"));
    EXPECT_TRUE(log->Contains("ChildNick: Ben"));
}

TEST_F(Screen, TheRememberedChildIsChosenWhenTheListFills) {
    std::string uid = cloud.AddParent("parent@example.com");
    cloud.Put("ChildInfo", "child-a", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});
    cloud.Put("ChildInfo", "child-b", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ben")}});
    // Written before the menu opens, as if left by an earlier run; SetUp has emptied the
    // preferences.
    Prefs::SetString("LastSelectedChild", "child-b");
    Menu m = OpenMenu();
    SignInAs(m, "parent@example.com");
    EXPECT_EQ(ParentData::childDocumentId, "child-b");
    // Ann sorts before Ben, so the remembered child sits in the second entry, which shows that the
    // choice goes by id and not by position.
    EXPECT_EQ(m.login->selectedChild.get(), m.entries[1]->sceneObject());
    EXPECT_EQ(m.entries[1]->bgImage->color(), ChildBox::kSelectedColor);
    EXPECT_EQ(m.entries[0]->bgImage->color(), Color(1.0f));
    EXPECT_TRUE(m.login->switchingChild);
    EXPECT_FALSE(m.loadingBlocker->activeSelf());
}

TEST_F(Screen, ChildrenAreListedByNicknameNotByTheirGeneratedIds) {
    std::string uid = cloud.AddParent("parent@example.com");
    // Both the id order and plain byte order would put Zoe first, as a capital Z sorts before a
    // small b. Only a comparison that ignores case lists ben first.
    cloud.Put("ChildInfo", "a-first-id", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Zoe")}});
    cloud.Put("ChildInfo", "b-second-id", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("ben")}});
    Menu m = OpenMenu();
    SignInAs(m, "parent@example.com");
    EXPECT_EQ(m.entries[0]->childNickTxt->text(), "ben");
    EXPECT_EQ(m.entries[1]->childNickTxt->text(), "Zoe");
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "b-second-id") << "the first listed is remembered";
}

TEST_F(Screen, EveryChildGetsAnEntryPastThePreMadeOnesCopiedFromTheLast) {
    struct Case {
        int children;
        int entries;
    };
    // Three children with two entries force one copy; one child with three entries leaves two to
    // hide. Both cases end with three objects in the holder.
    for (Case c : {Case{3, 2}, Case{1, 3}}) {
        SCOPED_TRACE(std::to_string(c.children) + " children, " + std::to_string(c.entries) + " entries");
        // The entry counts, 2 and 3, differ between the rounds, so each gets its own account.
        std::string email = "parent" + std::to_string(c.entries) + "@example.com";
        std::string uid = cloud.AddParent(email);
        for (int i = 0; i < c.children; ++i)
            cloud.Put("ChildInfo", uid + "-" + std::to_string(i),
                      {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Kid" + std::to_string(i))}});
        SignOutAndForget();
        Menu m = OpenMenu(c.entries);
        // Only the lines logged during this sign-in may count as added children.
        log->Clear();
        SignInAs(m, email);
        EXPECT_EQ(log->Count("Adding child"), c.children);
        Transform* holder = m.login->childListHolder.get();
        ASSERT_EQ(holder->childCount(), std::max(c.children, c.entries));
        for (int i = 0; i < holder->childCount(); ++i) {
            SceneObject* entry = holder->GetChild(i)->sceneObject();
            // The copy must be renamed: the third entry is Child2, although it was copied from
            // Child1.
            EXPECT_EQ(entry->name(), "Child" + std::to_string(i));
            EXPECT_EQ(entry->activeSelf(), i < c.children) << i;
            // A copy's box writes its own nickname, not the entry it was copied from.
            if (i < c.children) {
                EXPECT_EQ(entry->GetComponentInChildren<Text>()->text(), "Kid" + std::to_string(i)) << i;
            }
        }
        m.login->sceneObject()->SetActive(false);
    }
}

TEST_F(Screen, ChoosingTheChosenChildDoesNothingAndAnotherReloadsBehindTheBlocker) {
    std::string uid = cloud.AddParent("parent@example.com");
    cloud.Put("ChildInfo", "child-a", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});
    cloud.Put("ChildInfo", "child-b", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ben")}});
    // The stored text is made with ToJson, so it has the same form that the app reads back.
    ExperimentProgressData bens;
    bens.Experiments["Volcano"].ExperimentViewedList = {"1"};
    bens.CurrentTotalCount = 1;
    cloud.Put("AppExpProgress", "ben-progress",
              {{"ParentId", V::String(uid)},
               {"ChildId", V::String("child-b")},
               {"AppId", V::String(testing::kApp)},
               {"Experiments", V::String(bens.ToJson())}});
    Menu m = OpenMenu();
    SignInAs(m, "parent@example.com");
    // Ann is first in the list and nothing was remembered, so she is chosen at sign-in.
    ASSERT_EQ(ParentData::childDocumentId, "child-a");

    // Choosing her again must not start a load: the blocker stays down and the records stay in
    // memory.
    m.entries[0]->SelectChild();
    EXPECT_FALSE(m.loadingBlocker->activeSelf());
    EXPECT_TRUE(ParentData::expProgressData.has_value()) << "the chosen child's records were dropped";

    m.entries[1]->SelectChild();
    // No frame has run since the choice, so the blocker, id, preference, colours and the dropping
    // of the old records all change within the call. Only the new records arrive later.
    EXPECT_TRUE(m.loadingBlocker->activeSelf());
    EXPECT_EQ(ParentData::childDocumentId, "child-b");
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-b");
    EXPECT_EQ(m.entries[1]->bgImage->color(), ChildBox::kSelectedColor);
    EXPECT_EQ(m.entries[0]->bgImage->color(), Color(1.0f));
    EXPECT_FALSE(ParentData::expProgressData.has_value());
    // The blocker lifts once the load has ended, so Ben's records must be there on the next line.
    ASSERT_TRUE(StepUntil([&] { return !m.loadingBlocker->activeSelf(); }));
    ASSERT_TRUE(ParentData::expProgressData.has_value());
    EXPECT_EQ(ParentData::expProgressData->CurrentTotalCount, 1);
    // The reference points to the document that the count of 1 was read from.
    EXPECT_EQ(ParentData::childAppProgressRef->id(), "ben-progress");
}

TEST_F(Screen, AReturningParentIsListedWithoutTypingAndTheBlockerLifts) {
    std::string uid = cloud.AddParent("parent@example.com");
    cloud.Put("ChildInfo", "child-a", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});
    {
        // The inner scope ends this menu's life before the restart, because its pointers lead into
        // the engine that is about to be destroyed.
        Menu m = OpenMenu();
        SignInAs(m, "parent@example.com");
    }
    // A new start of the app: the sign-in is still current on this device.
    engine.reset();
    // Only what lives in memory is dropped. The session folder and the preferences stay on disk,
    // and the new start finds the parent through them.
    CloudApp::DestroyAll();
    testing::ResetFamilyState();
    engine = std::make_unique<Engine>();
    engine->CreateScene("MainMenu");
    // BuildMenu is used instead of OpenMenu because it steps no frame, so the screen can be
    // checked before the existing user is found.
    Menu m = BuildMenu();
    EXPECT_TRUE(m.loginBtn->activeSelf());
    ASSERT_TRUE(StepUntil([&] { return m.childPanel->activeSelf(); }));
    EXPECT_EQ(ParentData::parent->userId, uid);
    EXPECT_FALSE(m.loginBtn->activeSelf());
    EXPECT_TRUE(m.childSelectBtn->activeSelf());
    EXPECT_EQ(m.entries[0]->childNickTxt->text(), "Ann");
    // The blocker is awaited separately, since it may still be up when the child panel appears.
    ASSERT_TRUE(StepUntil([&] { return !m.loginBlocker->activeSelf(); }));
    EXPECT_TRUE(ParentData::loginDone);
    EXPECT_FALSE(m.loadingBlocker->activeSelf());
}

TEST_F(Screen, RecheckMarksTheChosenChildsEntry) {
    std::string uid = cloud.AddParent("parent@example.com");
    cloud.Put("ChildInfo", "child-a", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});
    cloud.Put("ChildInfo", "child-b", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ben")}});
    Menu m = OpenMenu();
    // With nobody signed in, the call must return without looking at the entries.
    m.login->RecheckChild();
    EXPECT_TRUE(log->Contains("re"));
    EXPECT_FALSE(log->Contains("checkChild")) << "nobody is signed in";
    SignInAs(m, "parent@example.com");
    // Puts the two out of step on purpose: the chosen id says Ben while Ann's entry carries the
    // selected colour. The recheck has to go by the id, move the colour and update selectedChild.
    ParentData::childDocumentId = "child-b";
    m.entries[0]->SetSelectedColor();
    log->Clear();
    m.login->RecheckChild();
    EXPECT_TRUE(log->Contains("checkChild"));
    EXPECT_TRUE(log->Contains("2"));
    EXPECT_EQ(m.entries[1]->bgImage->color(), ChildBox::kSelectedColor);
    EXPECT_EQ(m.entries[0]->bgImage->color(), Color(1.0f));
    EXPECT_EQ(m.login->selectedChild.get(), m.entries[1]->sceneObject());
}

}  // namespace
}  // namespace arbook
