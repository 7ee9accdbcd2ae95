/*
 * Checks how a page's experiences behave alone and when driven as a group by a
 * PageExperienceCollection. The fixture builds three journalling experiences under one page, and
 * each writes its name and the operation to a shared journal, which shows both who was called and
 * in what order. Tests that need a collection build it over the fixture's list, and building it
 * also claims the experiences for it.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "tracking/ArScene.h"
#include "tracking/PageExperienceCollection.h"

using namespace arbook;
using namespace arbook::testing;

using Journal = std::vector<std::string>;

namespace {

// The order of the members matters: the log capture comes before the engine, so it is there for
// everything the engine does and is destroyed after it. The scene must exist before any object is
// created, as the objects are made without naming one.
struct CollectionFixture {
    CollectionFixture() {
        Log::SetStderr(false);
        engine.CreateScene("AR");
        SceneObject* page = SceneObject::Create("Page");
        for (const char* name : {"First", "Second", "Third"}) {
            SceneObject* o = SceneObject::Create(name, page->transform());
            auto* e = o->AddComponent<JournalExperience>();
            e->journal = &journal;
            experiences.push_back(e);
        }
    }
    ~CollectionFixture() { Log::SetStderr(true); }
    LogCapture log;
    Engine engine;
    Journal journal;
    std::vector<PageExperience*> experiences;
};

}  // namespace

TEST(PageExperienceCollection, DrivesEveryExperienceInOrder) {
    CollectionFixture f;
    f.experiences[1]->enableOnIntroComplete = true;
    PageExperienceCollection collection(f.experiences);
    // Only Second has enableOnIntroComplete set, so IntroComplete reaches it alone while the other
    // operations reach all three.
    const std::pair<void (PageExperienceCollection::*)(), Journal> cases[] = {
        {&PageExperienceCollection::TurnOnExperiences, {"First.on", "Second.on", "Third.on"}},
        {&PageExperienceCollection::TurnOffExperiences, {"First.off", "Second.off", "Third.off"}},
        {&PageExperienceCollection::TargetFound, {"First.found", "Second.found", "Third.found"}},
        {&PageExperienceCollection::TargetLost, {"First.lost", "Second.lost", "Third.lost"}},
        {&PageExperienceCollection::ResetAll, {"First.reset", "Second.reset", "Third.reset"}},
        {&PageExperienceCollection::IntroComplete, {"Second.on"}},
    };
    for (auto& [operation, expected] : cases) {
        f.journal.clear();
        (collection.*operation)();
        EXPECT_EQ(f.journal, expected);
    }
    f.journal.clear();
    collection.ResetAllExceptThis(f.experiences[0]);
    EXPECT_EQ(f.journal, (Journal{"Second.reset", "Third.reset"}));
    // Exactly three messages, all from TurnOnExperiences. Second was also turned on by
    // IntroComplete, and that path logs nothing.
    EXPECT_EQ(f.log.Messages(),
              (std::vector<std::string>{"Turning on First", "Turning on Second", "Turning on Third"}));
}

TEST(PageExperienceCollection, SkipsAnExperienceDestroyedMeanwhile) {
    CollectionFixture f;
    PageExperienceCollection collection(f.experiences);
    // Destroys the object at once, with no frame stepped. The collection is not told, so it has to
    // notice the dead entry itself while going through its list.
    DestroyImmediate(f.experiences[1]->sceneObject());
    collection.TurnOnExperiences();
    EXPECT_EQ(f.journal, (Journal{"First.on", "Third.on"}));
}

TEST(PageExperience, KeepsItsFirstCollectionAndLogsEachExtraInit) {
    CollectionFixture f;
    PageExperienceCollection first(f.experiences);
    // First already belongs to the other collection, so this logs one error and leaves its owner
    // unchanged. The explicit Init further down logs the second.
    PageExperienceCollection second({f.experiences[0]});
    second.TargetFound();
    first.ResetAll();
    EXPECT_EQ(f.experiences[0]->collection(), &first);
    EXPECT_EQ(f.log.Count("ERROR: This PageExperience is already part of a collection."), 1);
    f.experiences[0]->Init(&second);
    EXPECT_EQ(f.log.Messages(LogLevel::Error).size(), 2u);
}

TEST(PageExperience, IntroCompleteTurnsOnOnlyWhenAskedAndWrappersCallTheirBehaviour) {
    CollectionFixture f;
    PageExperience* e = f.experiences[0];
    // Records nothing, because the flag is still off. The first "First.on" in the journal comes
    // from the call after the flag is set, the second from TurnOnExperience.
    e->IntroComplete();
    e->enableOnIntroComplete = true;
    e->IntroComplete();
    e->TurnOnExperience();
    e->TurnOffExperience();
    e->ResetExperience();
    e->TargetFound();
    e->TargetLost();
    EXPECT_EQ(f.journal,
              (Journal{"First.on", "First.on", "First.off", "First.reset", "First.found", "First.lost"}));
}

// Only objects named exactly "Content" two levels below the root count. A gives one and B gives
// two, so three are expected, in child order.
TEST(PageExperience, ReloadContentObjectsCollectsGrandchildrenNamedContent) {
    CollectionFixture f;
    SceneObject* root = SceneObject::Create("Experience");
    auto* e = root->AddComponent<JournalExperience>();
    SceneObject* a = SceneObject::Create("A", root->transform());
    SceneObject* b = SceneObject::Create("B", root->transform());
    SceneObject* contentA = SceneObject::Create("Content", a->transform());
    SceneObject::Create("Contents", a->transform());
    // Makes two objects: the outer Content is B's child and is collected, the inner one lies a
    // level too deep.
    SceneObject::Create("Content", SceneObject::Create("Content", b->transform())->transform());  // too deep
    SceneObject* contentB = SceneObject::Create("Content", b->transform());
    SceneObject::Create("Content", root->transform());  // a child, not a grandchild
    // An entry from before the reload. The expected size of three shows that the list is rebuilt,
    // not added to.
    e->models.emplace_back(root->transform());
    e->ReloadContentObjects();
    ASSERT_EQ(e->models.size(), 3u);
    EXPECT_EQ(e->models[0].get(), contentA->transform());
    // No variable holds this outer Content, so it is recognised by its parent.
    EXPECT_EQ(e->models[1].get()->sceneObject()->parent(), b);
    EXPECT_EQ(e->models[2].get(), contentB->transform());
}
