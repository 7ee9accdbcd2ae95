// The family's documents as the portal keeps them, on the local store and on REST (the Auth
// emulator and the loopback Firestore).

#include "FamilyCloud.h"
#include "family/FamilyRecords.h"
#include "platform/cloud/CloudError.h"

namespace arbook {
namespace {

using testing::V;

// Runs the portal's record keeping against a real store on both backends and checks the stored
// documents as well as the returned values. Tests go in through FamilyRecords and look at the
// result through the cloud helper, or plant documents through the helper and read them back
// through FamilyRecords. Every typed test gets a fresh cloud and its own app instance. The
// nickname rules need no cloud, so they are tested apart as a plain table.
template <class Cloud>
class Records : public ::testing::Test {
protected:
    Cloud cloud;
    std::unique_ptr<FamilyRecords> records;

    void SetUp() override {
        std::string reason = cloud.Prepare();
        if (!reason.empty()) {
            // Either macro leaves SetUp early with records still null; resetting a null pointer in
            // TearDown is harmless.
            if (reason.rfind("FAILED: ", 0) == 0) FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        CloudApp* app = CloudApp::Create(CloudSettings::current().options, "Portal");
        ASSERT_NE(app, nullptr);
        records = std::make_unique<FamilyRecords>(app->firestore(), 10);
    }
    void TearDown() override {
        // Released before the apps are destroyed, because it was built on one app's Firestore
        // object.
        records.reset();
        CloudApp::DestroyAll();
        CloudSettings::set_current({});
    }
};

using Backends = ::testing::Types<testing::LocalCloud, testing::RestCloud>;
class BackendNames {
public:
    // Googletest calls this for each type in the list, so the suites are reported as "local" and
    // "rest" instead of 0 and 1.
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(Records, Backends, BackendNames);

TYPED_TEST(Records, ChildrenAreAddedRenamedAndRemovedWithTheirRecordsOnlyByTheirParent) {
    auto& r = *this->records;
    const std::string ben = r.AddChild("parent-a", "Ben");
    const std::string ann = r.AddChild("parent-a", "  Ann ");
    r.AddChild("parent-a", "al");
    const std::string other = r.AddChild("parent-b", "Cleo");
    EXPECT_EQ(ann.size(), 20u);
    auto stored = this->cloud.All("ChildInfo");
    // The whole map is compared, which shows that the spaces around "  Ann " were trimmed before
    // storing and that no further field was written.
    EXPECT_EQ(stored[ann],
              (MapFieldValue{{"ParentId", V::String("parent-a")}, {"ChildNick", V::String("Ann")}}));

    auto children = r.Children("parent-a");
    // Listed by nickname whatever its case, not by the generated ids, so every run reads alike.
    ASSERT_EQ(children.size(), 3u);
    // Plain byte order would give Ann, Ben, al, since capitals sort before small letters.
    EXPECT_EQ(children[0].nickname + "," + children[1].nickname + "," + children[2].nickname, "al,Ann,Ben");
    EXPECT_TRUE(r.RenameChild("parent-a", ben, "Benjamin"));
    EXPECT_EQ(r.Child("parent-a", ben)->nickname, "Benjamin");

    // Another parent's child is out of reach whatever is asked.
    EXPECT_FALSE(r.Child("parent-a", other));
    // A child of another parent gives the same false or empty answer as an id that does not exist;
    // nothing is thrown.
    EXPECT_FALSE(r.RenameChild("parent-a", other, "Mine"));
    EXPECT_FALSE(r.RemoveChild("parent-a", other));
    // An id with path characters in it must find nothing rather than be followed as a path.
    EXPECT_FALSE(r.Child("parent-a", "../ChildInfo"));
    EXPECT_EQ(r.Child("parent-b", other)->nickname, "Cleo");

    // A removed child takes its records along and leaves the others'.
    for (const auto& [id, child] : {std::pair{"o-ann", ann}, std::pair{"o-ben", ben}}) {
        // Each child gets one overall record and one detail record, o-ann and eo-ann for Ann, so
        // the removal can be checked in both collections.
        this->cloud.Put(
            "AppProgress", id,
            {{"ParentId", V::String("parent-a")}, {"ChildId", V::String(child)}, {"Book", V::Integer(5)}});
        this->cloud.Put("AppExpProgress", std::string("e") + id,
                        {{"ParentId", V::String("parent-a")},
                         {"ChildId", V::String(child)},
                         {"AppId", V::String("Book")}});
    }
    EXPECT_TRUE(r.RemoveChild("parent-a", ann));
    EXPECT_FALSE(r.Child("parent-a", ann));
    EXPECT_EQ(this->cloud.All("AppProgress").count("o-ann"), 0u);
    EXPECT_EQ(this->cloud.All("AppExpProgress").count("eo-ann"), 0u);
    EXPECT_EQ(this->cloud.All("AppProgress").count("o-ben"), 1u);
    EXPECT_EQ(r.Children("parent-a").size(), 2u);
    // A bad nickname throws, unlike an unknown child, which is reported by the return value.
    EXPECT_THROW(r.AddChild("parent-a", " "), CloudError);
}

TYPED_TEST(Records, ProgressIsReadAsTheAppReadsItAndAnUnreadableRecordIsNamed) {
    auto& r = *this->records;
    auto mine = [](const char* child) {
        return MapFieldValue{{"ParentId", V::String("p")}, {"ChildId", V::String(child)}};
    };
    // Takes the map by value and adds the extra fields to that copy; a repeated key takes the
    // later value.
    auto with = [](MapFieldValue m, std::initializer_list<std::pair<const std::string, FieldValue>> more) {
        for (auto& kv : more) m[kv.first] = kv.second;
        return m;
    };
    // The app takes the last overall record; its percentage may be stored as text.
    this->cloud.Put("AppProgress", "a1",
                    with(mine("kid"), {{"Science", V::Integer(90)}, {"Old", V::Integer(1)}}));
    // Read after a1, so it replaces that record as a whole: Science becomes 45 from text, not 90,
    // and Old, which only a1 has, disappears. That leaves the two apps expected below.
    this->cloud.Put("AppProgress", "a2",
                    with(mine("kid"), {{"Science", V::String("45")}, {"Space", V::Integer(0)}}));
    // The detail is JSON text inside a string field, not a nested map, so it has to be parsed
    // separately and can fail on its own.
    this->cloud.Put(
        "AppExpProgress", "d1",
        with(mine("kid"),
             {{"AppId", V::String("Science")},
              {"Experiments",
               V::String(R"({"Experiments":{"Volcano":{"TotalExperiments":66,"ExperimentViewedList":)"
                         R"(["intro","lava"]},"Rocket":{"TotalExperiments":5,"ExperimentViewedList":)"
                         R"(["count"]}},"TotalProgress":15,"CurrentTotalCount":3})")}}));
    this->cloud.Put(
        "AppExpProgress", "d2",
        with(mine("kid"), {{"AppId", V::String("Space")}, {"Experiments", V::String("{not json")}}));
    this->cloud.Put("AppExpProgress", "d3", with(mine("other-kid"), {{"AppId", V::String("Science")}}));

    ChildProgress p = r.Progress("p", "kid");
    ASSERT_EQ(p.apps.size(), 2u);
    const AppRecord& science = p.apps[0];
    EXPECT_EQ(science.app, "Science");
    EXPECT_EQ(science.overall, 45);
    ASSERT_TRUE(science.detail);
    EXPECT_EQ(science.detail->TotalProgress, 15);
    EXPECT_EQ(science.detail->CurrentTotalCount, 3);
    ASSERT_EQ(science.detail->Experiments.size(), 2u);
    EXPECT_EQ(science.detail->Experiments.begin()->first, "Volcano")
        << "experiments out of their recorded order";
    EXPECT_EQ(science.detail->Experiments.at("Volcano").ExperimentViewedList,
              (std::vector<std::string>{"intro", "lava"}));
    EXPECT_TRUE(science.problem.empty()) << science.problem;
    const AppRecord& space = p.apps[1];
    EXPECT_EQ(space.overall, 0);
    // Unreadable detail costs only the detail: the overall figure of 0 is still reported, and the
    // problem names the document and field.
    EXPECT_FALSE(space.detail);
    EXPECT_EQ(space.problem, "AppExpProgress/d2: field \"Experiments\" is not a progress record");

    EXPECT_TRUE(r.Progress("p", "nobody").empty());
    // The child id alone is not enough; the parent id must match too.
    EXPECT_TRUE(r.Progress("someone-else", "kid").empty()) << "records read across parents";
}

TYPED_TEST(Records, AParentGetsOneAppsDocumentWhereAppsRegister) {
    auto& r = *this->records;
    r.RegisterParent("p");
    // The repeated call must find the first document instead of adding another.
    r.RegisterParent("p");
    auto apps = this->cloud.All("Apps");
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps.begin()->second, (MapFieldValue{{"ParentId", V::String("p")}}));
    EXPECT_TRUE(r.Apps("p").empty());
    this->cloud.Put(
        "Apps", apps.begin()->first,
        {{"ParentId", V::String("p")}, {"Science", V::String("owned")}, {"Art", V::String("owned")}});
    // ParentId is a field like the others in the document but is not an app, so it is left out of
    // the names. Art comes before Science although it was listed after it.
    EXPECT_EQ(r.Apps("p"), (std::vector<std::string>{"Art", "Science"}));
}

TEST(FamilyRecords, NicknamesAreTrimmedAndRefusedWhenEmptyTooLongOrHoldingControlCharacters) {
    struct Case {
        std::string typed;
        std::string kept;
        bool refused;
    };
    // The limit is 40 characters, not bytes: an accented letter takes two bytes, so 41 bytes still
    // pass. Blanks at the ends are trimmed first, which turns " \t " into an empty name, while a
    // line break inside the name is refused.
    const std::vector<Case> cases = {
        {"  Ann  ", "Ann", false},
        {"Zoë & <Sam>", "Zoë & <Sam>", false},
        {std::string(40, 'x'), std::string(40, 'x'), false},
        {"\xC3\xA9" + std::string(39, 'e'), "\xC3\xA9" + std::string(39, 'e'),
         false},  // 40 characters, 41 bytes
        {std::string(41, 'x'), "", true},
        {"", "", true},
        {" \t ", "", true},
        {"Ann\nBen", "", true},
        {"Ann\x7f", "", true},
        {"\xC3(", "", true},         // not UTF-8
        {"\xED\xA0\x80", "", true},  // a lone surrogate
        {"\xC0\xAF", "", true},      // an overlong form
    };
    for (auto& c : cases) {
        std::string problem;
        std::string kept = FamilyRecords::CleanNickname(c.typed, problem);
        EXPECT_EQ(!problem.empty(), c.refused) << '"' << c.typed << "\": " << problem;
        // The returned text is compared only for accepted names; for refused ones the problem is
        // all that counts.
        if (!c.refused) {
            EXPECT_EQ(kept, c.kept);
        }
    }
}

}  // namespace
}  // namespace arbook
