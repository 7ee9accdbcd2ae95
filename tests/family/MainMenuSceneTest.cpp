// The demo book's main menu, as authored: a parent signs in through its fields and buttons, picks
// a child and records the practice step.

#include "FamilyCloud.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEventData.h"

namespace arbook {
namespace {

using testing::V;

using DemoMenu = testing::FamilyTest<>;

TEST_F(DemoMenu, AParentSignsInPicksAChildAndRecordsTheTryStep) {
    std::string uid = cloud.AddParent("parent@example.com");
    cloud.Put("ChildInfo", "child-a", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});
    cloud.Put("ChildInfo", "child-b", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ben")}});
    engine = std::make_unique<Engine>();
    const std::string root = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
    SceneManager::OpenBook(Book::Open(root));
    ASSERT_TRUE(SceneManager::LoadScene("MainMenu"));
    engine->Step(1.0 / 60);
    Drain(5);
    auto find = [&](const std::string& name) {
        SceneObject* o = engine->Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    };
    auto press = [&](const std::string& name) {
        BaseEventData submit(nullptr);
        find(name)->GetComponent<Button>()->OnSubmit(submit);
    };
    ASSERT_FALSE(engine->Find("LoginBlocker")) << "nobody was signed in, so the blocker lifts";
    find("EmailField")->GetComponent<InputField>()->set_text("parent@example.com");
    find("PasswordField")->GetComponent<InputField>()->set_text(testing::kPassword);
    press("SubmitButton");
    ASSERT_TRUE(StepUntil([&] { return engine->Find("ChildPanel") != nullptr; }));
    ASSERT_TRUE(StepUntil([] { return ParentData::expProgressData.has_value(); }));
    Drain();
    EXPECT_EQ(find("ChildNick1")->GetComponent<Text>()->text(), "Ben");
    EXPECT_FALSE(engine->Find("Child2")) << "two children, three entries";

    press("Child1");
    ASSERT_TRUE(StepUntil(
        [&] { return !engine->Find("LoadingBlocker") && ParentData::expProgressData.has_value(); }));
    EXPECT_EQ(ParentData::childDocumentId, "child-b");
    press("TryStepButton");
    Drain();

    auto app = cloud.All("AppExpProgress");
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app.begin()->second.at("ChildId"), V::String("child-b"));
    EXPECT_EQ(app.begin()->second.at("AppId"), V::String("ARDemoBook"));
    EXPECT_EQ(
        app.begin()->second.at("Experiments"),
        V::String(
            R"({"Experiments":{"Volcano":{"TotalExperiments":33,"ExperimentViewedList":["intro"]}},"TotalProgress":9,"CurrentTotalCount":1})"));
    auto overall = cloud.All("AppProgress");
    ASSERT_EQ(overall.size(), 1u);
    EXPECT_EQ(overall.begin()->second.at("ARDemoBook"), V::Integer(9));
}

}  // namespace
}  // namespace arbook
