/*
 * Checks copying of live object trees and building of objects from template files. Each test runs
 * on a fresh engine and temporary book, with the asset database pointed at that book and the
 * lifecycle hooks of every Probe going to one journal. The tests make a scene first, call
 * Instantiate on a live object or a loaded template, then look at the references inside the
 * result, the order of the hooks and what is left in the engine.
 */
#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

using namespace arbook;
using namespace arbook::testing;
using nlohmann::json;

namespace {

class Instantiation : public ::testing::Test {
protected:
    void SetUp() override {
        AssetDatabase::Get().set_root(book.root());
        Probe::globalJournal = &journal;
    }
    // The pointer is static and outlives the fixture, so it is cleared before the journal it
    // points at is destroyed; a Probe in a later test would otherwise write to a dead vector.
    void TearDown() override { Probe::globalJournal = nullptr; }
    std::vector<std::string> journal;
    Engine engine;
    TempBook book;
};

TEST_F(Instantiation, CloneRemapsInsideReferencesAndKeepsOutsideOnes) {
    engine.CreateScene("S");
    auto* outside = SceneObject::Create("Outside");
    auto* root = SceneObject::Create("Item");
    auto* child = SceneObject::Create("Child", root->transform());
    auto* rp = root->AddComponent<Probe>();
    auto* cp = child->AddComponent<Probe>();
    rp->peer = cp;
    rp->target = outside;
    rp->anchor = child->transform();
    rp->targets = {Ref<SceneObject>(root), Ref<SceneObject>(outside)};
    rp->label = "copied";
    // The event call holds a reference to the child's Probe, so it has to be remapped like the
    // plain reference fields.
    rp->onPoke.calls.push_back({Ref<Object>(cp), "Poke", {}});
    cp->peer = rp;
    cp->set_enabled(false);
    child->transform()->set_localPosition({0, 3, 0});

    SceneObject* clone = Instantiate(*root);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name(), "Item (Clone)");
    auto* crp = clone->GetComponent<Probe>();
    ASSERT_EQ(clone->transform()->childCount(), 1);
    SceneObject* cchild = clone->transform()->GetChild(0)->sceneObject();
    auto* ccp = cchild->GetComponent<Probe>();
    ASSERT_TRUE(crp && ccp);
    EXPECT_EQ(crp->peer.get(), ccp);
    EXPECT_EQ(ccp->peer.get(), crp);
    EXPECT_EQ(crp->anchor.get(), cchild->transform());
    EXPECT_EQ(crp->target.get(), outside);
    // One list mixes both kinds: the entry for the copied root becomes the clone, while the entry
    // for the outside object stays as it was.
    EXPECT_EQ(crp->targets[0].get(), clone);
    EXPECT_EQ(crp->targets[1].get(), outside);
    EXPECT_EQ(crp->label, "copied");
    EXPECT_FALSE(ccp->enabled());
    EXPECT_EQ(cchild->transform()->localPosition(), Vec3(0, 3, 0));
    crp->Fire();
    EXPECT_EQ(ccp->pokes, 1);
    EXPECT_EQ(cp->pokes, 0) << "the clone's event calls the clone";
}

TEST_F(Instantiation, TemplateInstanceIsWholeBeforeItsAwakeAndJoinsTheParent) {
    book.WriteJson(
        "templates/Pair.template.json",
        {{"root",
          {{"name", "Pair"},
           {"components", {{{"type", "Probe"}, {"fields", {{"peer", "#second"}}}}}},
           {"children", {{{"name", "Second"}, {"components", {{{"type", "Probe"}, {"id", "second"}}}}}}}}}});
    engine.CreateScene("S");
    auto* parent = SceneObject::Create("Parent");
    // The parent sits away from the origin to tell world from local placement: a world position of
    // 12 under a parent at 10 must give a local x of 2.
    parent->transform()->set_position({10, 0, 0});
    auto tmpl = AssetDatabase::Get().Load<ObjectTemplate>("templates/Pair.template.json");
    SceneObject* a = Instantiate(tmpl, Vec3(12, 0, 0), Quat::identity, parent->transform());
    SceneObject* b = Instantiate(tmpl);
    ASSERT_TRUE(a && b);
    // Entries read as object name and hook. The parent's pair comes before the child's, one
    // instance finishes before the next begins, and no Start appears because nothing has advanced
    // the engine yet.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Pair.Awake", "Pair.OnEnable", "Second.Awake", "Second.OnEnable",
                                        "Pair.Awake", "Pair.OnEnable", "Second.Awake", "Second.OnEnable"}));
    EXPECT_EQ(a->parent(), parent);
    EXPECT_EQ(a->transform()->localPosition(), Vec3(2, 0, 0));
    EXPECT_EQ(a->GetComponent<Probe>()->peer.get(),
              a->transform()->GetChild(0)->sceneObject()->GetComponent<Probe>());
    EXPECT_NE(a->GetComponent<Probe>()->peer.get(), b->GetComponent<Probe>()->peer.get());
    EXPECT_EQ(engine.scenes().size(), 1u) << "no staging scene is left behind";
}

TEST_F(Instantiation, BadTemplateLogsOneErrorAndGivesNull) {
    book.WriteJson(
        "templates/Bad.template.json",
        {{"root", {{"name", "Bad"}, {"components", {{{"type", "Probe"}, {"fields", {{"count", "x"}}}}}}}}});
    engine.CreateScene("S");
    // Capturing starts before the load, so an error logged by either the load or the instantiation
    // counts towards the single one expected.
    LogCapture log;
    auto tmpl = AssetDatabase::Get().Load<ObjectTemplate>("templates/Bad.template.json");
    EXPECT_EQ(Instantiate(tmpl), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"templates/Bad.template.json: $.root.components[0].fields.count: "
                                       "expected an integer, got a string"});
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(engine.activeScene()->rootCount(), 0);
}

}  // namespace
