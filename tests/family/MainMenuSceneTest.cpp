// The demo book's main menu, as authored: a parent signs in through its fields and buttons, picks
// a child and records the practice step.

#include "FamilyCloud.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/core/Input.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace arbook {
namespace {

using testing::V;

using DemoMenu = testing::FamilyTest<>;

// The scene comes from the book on disk, while accounts and records live in the fixture's cloud,
// which is filled before the menu loads. Input goes straight into the fields and the buttons'
// submit handlers, and the results are read back from the cloud as stored documents.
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
    // A null result is how these tests read "not on show", so this helper is only for objects that
    // must be there. ASSERT_NE would not compile in a lambda that returns a value, hence the
    // EXPECT_NE that names the missing object.
    auto find = [&](const std::string& name) {
        SceneObject* o = engine->Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    };
    // A submit event presses the button without any pointer position, so layout and hit testing
    // play no part here; the next test covers those with touches.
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
    // Entries count from zero, so ChildNick1 and Child1 belong to the second child, child-b.
    EXPECT_EQ(find("ChildNick1")->GetComponent<Text>()->text(), "Ben");
    EXPECT_FALSE(engine->Find("Child2")) << "two children, three entries";

    press("Child1");
    // Progress data was already present before the press, so its presence alone would not show
    // that the switch to the other child is over; the blocker must be gone too.
    ASSERT_TRUE(StepUntil(
        [&] { return !engine->Find("LoadingBlocker") && ParentData::expProgressData.has_value(); }));
    EXPECT_EQ(ParentData::childDocumentId, "child-b");
    press("TryStepButton");
    Drain();

    auto app = cloud.All("AppExpProgress");
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app.begin()->second.at("ChildId"), V::String("child-b"));
    EXPECT_EQ(app.begin()->second.at("AppId"), V::String("ARDemoBook"));
    // The percentages are cut, not rounded: one step of three is 33.3, stored as 33, and one of
    // eleven is 9.09, stored as 9. The JSON is compared as text, so the order of its keys matters
    // as well.
    EXPECT_EQ(
        app.begin()->second.at("Experiments"),
        V::String(
            R"({"Experiments":{"Volcano":{"TotalExperiments":33,"ExperimentViewedList":["intro"]}},"TotalProgress":9,"CurrentTotalCount":1})"));
    auto overall = cloud.All("AppProgress");
    ASSERT_EQ(overall.size(), 1u);
    // The overall record uses the app's id as the field name and holds the same 9 as TotalProgress
    // above.
    EXPECT_EQ(overall.begin()->second.at("ARDemoBook"), V::Integer(9));
}

TEST_F(DemoMenu, AFamilyOfNineScrollsTheChildListToPickTheNinthChild) {
    std::string uid = cloud.AddParent("parent@example.com");
    // Nine children keep the ids to one digit, so text order and number order agree; "child-10"
    // would sort before "child-2".
    for (int i = 1; i <= 9; ++i)
        cloud.Put("ChildInfo", "child-" + std::to_string(i),
                  {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Kid" + std::to_string(i))}});
    engine = std::make_unique<Engine>();
    SceneManager::OpenBook(Book::Open(std::string(ARBOOK_SOURCE_DIR) + "/content/demo"));
    ASSERT_TRUE(SceneManager::LoadScene("MainMenu"));
    engine->Step(1.0 / 60);
    Drain(5);
    engine->Find("EmailField")->GetComponent<InputField>()->set_text("parent@example.com");
    engine->Find("PasswordField")->GetComponent<InputField>()->set_text(testing::kPassword);
    BaseEventData submit(nullptr);
    engine->Find("SubmitButton")->GetComponent<Button>()->OnSubmit(submit);
    ASSERT_TRUE(StepUntil([&] { return engine->Find("ChildPanel") != nullptr; }));
    ASSERT_TRUE(StepUntil([] { return ParentData::expProgressData.has_value(); }));
    Drain();
    // The first child is chosen by the sign-in itself. This is the baseline for the two later
    // checks that the choice has not changed.
    ASSERT_EQ(ParentData::childDocumentId, "child-1");

    // Each call is one frame of one finger. The touch is cleared only after the step, so the frame
    // sees its phase once and the frames that follow see no finger. A tap therefore takes two
    // calls, Began and then Ended.
    auto finger = [&](Vec2 at, TouchPhase phase) {
        Input::SetTouches({Touch{0, at, Vec2(0), phase, 1}});
        engine->Step(1.0 / 60);
        Input::SetTouches({});
    };
    // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre.
    auto centre = [&](const std::string& name) {
        const auto c = engine->Find(name)->GetComponent<RectTransform>()->GetWorldCorners();
        return (Vec2(c[0]) + Vec2(c[2])) * 0.5f;
    };
    auto* scroll = engine->Find("ChildScroll")->GetComponent<ScrollRect>();
    const auto view = engine->Find("ChildViewport")->GetComponent<RectTransform>()->GetWorldCorners();
    SceneObject* ninth = engine->Find("Child8");
    ASSERT_NE(ninth, nullptr) << "nine children, nine entries";
    EXPECT_EQ(ninth->GetComponentInChildren<Text>()->text(), "Kid9");
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-3) << "the list opens at its top";

    // Below the viewport the ninth entry is hidden, and a tap where it lies reaches nothing.
    const Vec2 hidden = centre("Child8");
    // World y grows upwards and corner 0 is at the bottom, so a smaller y means below the
    // viewport. Without this check the tap could land on a visible entry.
    ASSERT_LT(hidden.y, view[0].y);
    finger(hidden, TouchPhase::Began);
    finger(hidden, TouchPhase::Ended);
    // Gives a press that got through by mistake the time to change the child, so the next check
    // can catch it.
    Drain();
    EXPECT_EQ(ParentData::childDocumentId, "child-1");

    // A finger drags the list up from inside it (starting on an entry) as far as it goes.
    Vec2 at = (Vec2(view[0]) + Vec2(view[2])) * 0.5f;
    finger(at, TouchPhase::Began);
    // Thirty moves of 20 add up to 600 units upwards. A list that needs a longer drag would not
    // reach position 0 below. The position is advanced before each call, so the finger is later
    // lifted exactly where it last moved.
    for (int i = 0; i < 30; ++i) finger(at += Vec2(0, 20), TouchPhase::Moved);
    finger(at, TouchPhase::Ended);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-3) << "held at the list's end";
    EXPECT_EQ(ParentData::childDocumentId, "child-1") << "a drag does not press the entry it began on";
    // The drag has moved the content, so the centre is measured anew; the old point no longer
    // belongs to this entry.
    const Vec2 shown = centre("Child8");
    ASSERT_GT(shown.y, view[0].y);
    ASSERT_LT(shown.y, view[1].y);

    finger(shown, TouchPhase::Began);
    finger(shown, TouchPhase::Ended);
    ASSERT_TRUE(StepUntil(
        [&] { return !engine->Find("LoadingBlocker") && ParentData::expProgressData.has_value(); }));
    EXPECT_EQ(ParentData::childDocumentId, "child-9");
}

}  // namespace
}  // namespace arbook
