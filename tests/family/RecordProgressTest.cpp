// The progress hooks: a step named on a page and completed in a later scene, and the single
// live assist.

#include "FamilyCloud.h"
#include "family/RecordProgress.h"
#include "platform/content/TypeRegistry.h"

namespace arbook {
namespace {

using testing::Menu;
using testing::V;

using Hooks = testing::FamilyTest<>;

TEST_F(Hooks, ANamedStepIsCarriedAcrossSceneLoadsAndSavedByTheLaterScene) {
    std::string uid = cloud.AddParent("parent@example.com");
    cloud.Put("ChildInfo", "child-a", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});
    Menu m = OpenMenu();
    SignInAs(m, "parent@example.com");

    // The page names the step; nothing is recorded yet.
    Scene& page = engine->CreateScene("AR_Main");
    engine->UnloadScene(*engine->FindScene("MainMenu"));
    engine->SetActiveScene(page);
    auto* item = SceneObject::Create("Portal")->AddComponent<RecordProgress>();
    item->appName = "SomeOtherApp";
    item->expName = "Volcano";
    item->stepNum = "eruption";
    ASSERT_TRUE(TypeRegistry::Invoke(*item, "SetFloaterProgress"));
    Drain(5);
    EXPECT_TRUE(cloud.All("AppExpProgress").empty());

    // The VR scene, loaded after the page is gone, completes it.
    Scene& vr = engine->CreateScene("CaveVR");
    engine->UnloadScene(page);
    engine->SetActiveScene(vr);
    Drain(5);
    ASSERT_TRUE(RecordProgressAssist::instance);
    EXPECT_EQ(RecordProgressAssist::instance->floatingRecorder->appName, "SomeOtherApp");
    ASSERT_TRUE(TypeRegistry::Invoke(*RecordProgressAssist::instance, "TriggerSave"));
    Drain();

    auto records = cloud.All("AppExpProgress");
    ASSERT_EQ(records.size(), 1u);
    const auto& fields = records.begin()->second;
    EXPECT_EQ(fields.at("AppId"), V::String(testing::kApp)) << "records carry the sign-in screen's app name";
    std::string error;
    auto data = ExperimentProgressData::FromJson(fields.at("Experiments").stringValue(), error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->Experiments.at("Volcano").ExperimentViewedList, std::vector<std::string>{"eruption"});
}

TEST_F(Hooks, ASecondAssistRemovesItsOwnObject) {
    Menu m = OpenMenu();
    RecordProgressAssist* first = RecordProgressAssist::instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->floatingRecorder.get(), first->GetComponent<RecordProgress>());
    SceneObject* second = SceneObject::Create("Duplicate");
    Ref<SceneObject> secondRef(second);
    second->AddComponent<RecordProgress>();
    second->AddComponent<RecordProgressAssist>();
    engine->Step(1.0 / 60);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(RecordProgressAssist::instance.get(), first);

    // Once the live one is gone, the next one takes its place.
    engine->DestroyImmediate(first->sceneObject());
    EXPECT_FALSE(RecordProgressAssist::instance);
    SceneObject* third = SceneObject::Create("Next");
    third->AddComponent<RecordProgress>();
    auto* next = third->AddComponent<RecordProgressAssist>();
    EXPECT_EQ(RecordProgressAssist::instance.get(), next);
}

}  // namespace
}  // namespace arbook
