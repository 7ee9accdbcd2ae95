// The portal and the app on one cloud, both ways: a child added in the portal is in the app's
// child list with its nickname, and a step the app records shows in the portal as the app wrote
// it; on the local store and on REST.

#include "PortalTestSupport.h"
#include "family/FamilyCloud.h"

namespace arbook {
namespace {

using testing::Browser;
using testing::Has;
using testing::Menu;
using testing::RunningPortal;

template <class Cloud>
class PortalAndApp : public testing::FamilyTest<Cloud> {
protected:
    std::unique_ptr<RunningPortal> portal;
    void SetUp() override {
        testing::FamilyTest<Cloud>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        portal = std::make_unique<RunningPortal>(this->cloud.dir / "portal-sessions.sqlite3");
    }
    void TearDown() override {
        portal.reset();
        testing::FamilyTest<Cloud>::TearDown();
    }
    std::vector<std::string> Listed(const Menu& m) {
        std::vector<std::string> names;
        for (auto* e : m.entries)
            if (e->sceneObject()->activeSelf()) names.push_back(e->childNickTxt->text());
        return names;
    }
};

using Backends = ::testing::Types<testing::LocalCloud, testing::RestCloud>;
class BackendNames {
public:
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(PortalAndApp, Backends, BackendNames);

TYPED_TEST(PortalAndApp, ChildrenMadeInThePortalAreTheAppsAndStepsTheAppRecordsShowInThePortal) {
    Browser b = this->portal->NewBrowser();
    auto made = b.Submit(
        "/signup", "/signup",
        {{"email", "parent@example.com"}, {"password", testing::kPassword}, {"again", testing::kPassword}});
    ASSERT_TRUE(made && made->status == 303);
    std::vector<std::string> ids;
    for (const char* nick : {"Ann", "Zoë <3"}) {
        auto r = b.Submit("/children", "/children", {{"nickname", nick}});
        ASSERT_TRUE(r && r->status == 303);
        const std::string to = r->get_header_value("Location");
        ids.push_back(to.substr(to.find("added=") + 6));
    }

    // The app signs in with the account made in the portal and lists both, by nickname.
    Menu m = this->OpenMenu();
    this->SignInAs(m, "parent@example.com");
    EXPECT_EQ(this->Listed(m), (std::vector<std::string>{"Ann", "Zoë <3"}));
    // It registered itself in the parent's one Apps document, which the portal made.
    auto apps = this->cloud.All("Apps");
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps.begin()->second.at(testing::kApp).ToString(), "owned");

    // The app records steps for the child it chose; the portal shows them as recorded.
    const std::string chosen = *ParentData::childDocumentId;
    const std::string page = "/children/" + chosen;
    EXPECT_TRUE(Has(b.Get("/live" + page + "/progress"), "Nothing recorded yet."));
    ParentData::UpdateExperimentProgress("Volcano", "intro");
    this->Drain();
    ParentData::UpdateExperimentProgress("Volcano", "lava");
    this->Drain();
    auto shown = b.Get(page);
    ASSERT_TRUE(shown && shown->status == 200);
    EXPECT_TRUE(Has(shown, "<h2>ScienceBook</h2>"));
    EXPECT_TRUE(Has(shown, "<span class=\"big\">10%</span>")) << "2 of the app's 20 steps";
    EXPECT_TRUE(Has(
        shown,
        "<td>Volcano</td><td class=\"num\">66%</td><td><ul class=\"steps\"><li>intro</li><li>lava</li></ul>"))
        << shown->body;
    auto csv = b.Get(page + "/progress.csv");
    ASSERT_TRUE(csv && csv->status == 200);
    EXPECT_TRUE(Has(csv, ",ScienceBook,All experiments,10,2,\r\n"));
    EXPECT_TRUE(Has(csv, ",ScienceBook,Volcano,66,2,intro; lava\r\n")) << csv->body;

    // A new step changes what the live region's poll gets, and only then.
    auto before = b.Get("/live" + page + "/progress");
    ASSERT_TRUE(before);
    const std::string stamp = before->get_header_value("ETag");
    EXPECT_EQ(b.Get("/live" + page + "/progress", {{"If-None-Match", stamp}})->status, 304);
    ParentData::UpdateExperimentProgress("Rocket", "countdown");
    this->Drain();
    auto after = b.Get("/live" + page + "/progress", {{"If-None-Match", stamp}});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    EXPECT_TRUE(Has(after, "<li>countdown</li>"));

    // Renamed and removed in the portal: the app lists what is left under the new name.
    const std::string other = ids[0] == chosen ? ids[1] : ids[0];
    ASSERT_EQ(b.Submit("/children/" + other, "/children/" + other + "/rename", {{"nickname", "Bo"}})->status,
              303);
    ASSERT_EQ(b.Submit(page + "/remove", page + "/remove", {})->status, 303);
    this->SignOutAndForget();
    Menu again = this->OpenMenu();
    this->Type(again, "parent@example.com", testing::kPassword);
    again.login->LoginParent();
    ASSERT_TRUE(this->StepUntil([&] { return again.childPanel->activeSelf(); }));
    EXPECT_EQ(this->Listed(again), std::vector<std::string>{"Bo"});
    for (const char* collection : {"AppProgress", "AppExpProgress"})
        for (auto& [id, fields] : this->cloud.All(collection))
            EXPECT_NE(fields.at("ChildId").ToString(), chosen)
                << collection << "/" << id << " outlived its child";
}

}  // namespace
}  // namespace arbook
