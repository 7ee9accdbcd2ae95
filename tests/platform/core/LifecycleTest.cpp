/*
 * Steps an Engine by hand and checks when component hooks run. Recorder components append their id
 * and hook name to the shared events list, and each lifecycle case acts on a small scene and
 * compares that list with the expected order. Later tests cover stale references, hooks that
 * throw, search order, work posted from another thread, fixed steps and the number of components
 * visited in each pass. Because events outlives a single test, a test that reads it must clear it
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using namespace arbook;

namespace {

// Kept outside the components so that entries written by OnDestroy can still be read once the
// component is gone.
std::vector<std::string> events;

// FixedUpdate and LateUpdate are not overridden, so they leave no entry and the expected lists say
// nothing about them.
class Recorder : public Component {
public:
    explicit Recorder(std::string id) : id_(std::move(id)) {}
    void Awake() override { events.push_back(id_ + ".Awake"); }
    void OnEnable() override { events.push_back(id_ + ".OnEnable"); }
    void Start() override { events.push_back(id_ + ".Start"); }
    void Update() override { events.push_back(id_ + ".Update"); }
    void OnDisable() override { events.push_back(id_ + ".OnDisable"); }
    void OnDestroy() override { events.push_back(id_ + ".OnDestroy"); }

private:
    std::string id_;
};

using Steps = std::vector<std::string>;

struct LifecycleCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, as googletest requires.
    const char* name;
    // Builds a parent "P" with child "C", each with a Recorder, then acts on them.
    std::function<void(Engine&, Scene&, SceneObject*& p, SceneObject*& c)> act;
    Steps expected;
};

// P gets its Recorder before C exists. In a live scene p.Awake and p.OnEnable therefore come
// before anything from c, because both hooks run while the component is being added.
void BuildPair(Scene& scene, SceneObject*& p, SceneObject*& c) {
    p = SceneObject::Create(scene, "P");
    p->AddComponent<Recorder>("p");
    c = SceneObject::Create(scene, "C", p->transform());
    c->AddComponent<Recorder>("c");
}

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, HooksRunInTheEngineOrder) {
    events.clear();
    Engine engine;
    Scene& scene = engine.CreateScene("S");
    SceneObject* p = nullptr;
    SceneObject* c = nullptr;
    // p and c are null here and are passed by reference, so the case creates the objects itself.
    // The comparison that follows runs while the engine is still alive, so nothing its destruction
    // does can enter the list.
    GetParam().act(engine, scene, p, c);
    EXPECT_EQ(events, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lifecycle,
    ::testing::Values(
        LifecycleCase{"AddToLiveScene",
                      [](Engine& e, Scene& s, SceneObject*& p, SceneObject*& c) {
                          BuildPair(s, p, c);
                          // The first step runs both Starts before either Update. The second step
                          // adds only Updates, since Start runs once.
                          e.Step(0.1);
                          e.Step(0.1);
                      },
                      {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "p.Start", "c.Start", "p.Update",
                       "c.Update", "p.Update", "c.Update"}},
        LifecycleCase{"LoadBuildsBeforeAnyAwake",
                      [](Engine& e, Scene&, SceneObject*& p, SceneObject*& c) {
                          // The final false keeps the scene from being live, so adding the
                          // Recorders runs no hook. The "built" marker would otherwise come after
                          // the Awake entries instead of before them.
                          Scene& loading = e.CreateScene("L", "", -1, false);
                          BuildPair(loading, p, c);
                          events.push_back("built");
                          e.ActivateScene(loading);
                      },
                      {"built", "p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}},
        LifecycleCase{"DeactivateParentDisablesChildToo",
                      [](Engine& e, Scene& s, SceneObject*& p, SceneObject*& c) {
                          BuildPair(s, p, c);
                          e.Step(0.1);
                          events.clear();
                          // Only the parent is switched off, yet the child's component is disabled
                          // with it, parent first. The step that follows must add nothing, and
                          // switching the parent on again brings OnEnable without a second Awake.
                          p->SetActive(false);
                          e.Step(0.1);
                          p->SetActive(true);
                      },
                      {"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"}},
        LifecycleCase{"InactiveChildIsNotAwokenUntilActivated",
                      [](Engine& e, Scene& s, SceneObject*& p, SceneObject*& c) {
                          p = SceneObject::Create(s, "P");
                          c = SceneObject::Create(s, "C", p->transform());
                          // Must come before AddComponent: on an active object, Awake and OnEnable
                          // would run at once and land ahead of the "activate" marker.
                          c->SetActive(false);
                          c->AddComponent<Recorder>("c");
                          e.Step(0.1);
                          events.push_back("activate");
                          c->SetActive(true);
                          e.Step(0.1);
                      },
                      {"activate", "c.Awake", "c.OnEnable", "c.Start", "c.Update"}},
        LifecycleCase{"DisabledComponentIsAwokenButNotStarted",
                      [](Engine& e, Scene& s, SceneObject*& p, SceneObject*&) {
                          p = SceneObject::Create(s, "P");
                          // The object is inactive while the component is added and disabled. Were
                          // it active, OnEnable would already have run before set_enabled(false)
                          // could prevent it.
                          p->SetActive(false);
                          auto* r = p->AddComponent<Recorder>("p");
                          r->set_enabled(false);
                          // Awake depends on the object being active and not on the component's
                          // own flag, so it runs here. The step after it gives neither Start nor
                          // Update until the component is enabled.
                          p->SetActive(true);
                          e.Step(0.1);
                          events.push_back("enable");
                          r->set_enabled(true);
                          e.Step(0.1);
                      },
                      {"p.Awake", "enable", "p.OnEnable", "p.Start", "p.Update"}},
        LifecycleCase{"DestroyWaitsForTheEndOfTheFrame",
                      [](Engine& e, Scene& s, SceneObject*& p, SceneObject*& c) {
                          BuildPair(s, p, c);
                          e.Step(0.1);
                          events.clear();
                          // Only requests the destruction: both objects still get their Update in
                          // the next step. At the end of that frame the whole subtree is disabled
                          // before the first OnDestroy, so p.OnDestroy follows c.OnDisable.
                          Destroy(p);
                          events.push_back("requested");
                          e.Step(0.1);
                      },
                      {"requested", "p.Update", "c.Update", "p.OnDisable", "c.OnDisable", "p.OnDestroy",
                       "c.OnDestroy"}},
        LifecycleCase{"OnDestroyOnlyWhereAwakeRan",
                      [](Engine&, Scene& s, SceneObject*& p, SceneObject*& c) {
                          p = SceneObject::Create(s, "P");
                          p->AddComponent<Recorder>("p");
                          c = SceneObject::Create(s, "C", p->transform());
                          // The child is inactive before its Recorder is added, so it never wakes,
                          // and a component that never woke gets no OnDisable or OnDestroy either.
                          c->SetActive(false);
                          c->AddComponent<Recorder>("c");
                          DestroyImmediate(p);
                      },
                      {"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnDestroy"}},
        LifecycleCase{"SceneUnloadEndsItsObjects",
                      [](Engine& e, Scene& s, SceneObject*& p, SceneObject*& c) {
                          BuildPair(s, p, c);
                          events.clear();
                          // Takes effect without a step, and in the same order as a destroyed
                          // subtree: both OnDisable entries, then both OnDestroy entries.
                          e.UnloadScene(s);
                      },
                      {"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}},
        LifecycleCase{"SurvivorOutlivesSceneUnload",
                      [](Engine& e, Scene& s, SceneObject*& p, SceneObject*& c) {
                          BuildPair(s, p, c);
                          // Takes the child along with its parent, so unloading the scene writes
                          // no entry for either. Their Starts were still pending and run in the
                          // next step.
                          e.DontDestroyOnLoad(*p);
                          events.clear();
                          e.UnloadScene(s);
                          e.Step(0.1);
                      },
                      {"p.Start", "c.Start", "p.Update", "c.Update"}},
        LifecycleCase{"DestroyingAComponentLeavesItsObject",
                      [](Engine& e, Scene& s, SceneObject*& p, SceneObject*& c) {
                          BuildPair(s, p, c);
                          e.Step(0.1);
                          events.clear();
                          // Destroys the component and not the object that holds it, so P stays as
                          // the parent and c keeps its Update.
                          DestroyImmediate(p->GetComponent<Recorder>());
                          e.Step(0.1);
                      },
                      {"p.OnDisable", "p.OnDestroy", "c.Update"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ref, BecomesFalseOnceTheObjectIsDestroyed) {
    Engine engine;
    engine.CreateScene("S");
    SceneObject* o = SceneObject::Create("O");
    Ref<SceneObject> ref(o);
    // A reference to the transform is watched as well, because the transform goes away together
    // with its object.
    Ref<Transform> t(o->transform());
    ASSERT_TRUE(ref);
    Destroy(o);
    EXPECT_TRUE(ref) << "a deferred destroy keeps the object until the end of the frame";
    // The deferred destruction is carried out at the end of this frame, and from then on all forms
    // of the null check must agree.
    engine.Step(0.1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(t);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_TRUE(ref == nullptr);
}

// The message must contain the object's name although the object is already gone. EXPECT_DEATH
// runs the statement in a child process, and googletest runs suites whose names end in DeathTest
// ahead of the others.
TEST(RefDeathTest, DereferencingAStaleRefStopsNamingTheObject) {
    Engine engine;
    engine.CreateScene("S");
    SceneObject* o = SceneObject::Create("Lamp");
    Ref<SceneObject> ref(o);
    DestroyImmediate(o);
    EXPECT_DEATH((void)ref->name(), "use after destroy: Lamp");
}

class Throws : public Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

TEST(Engine, AHookThatThrowsIsLoggedAndTheFrameGoesOn) {
    events.clear();
    Engine engine;
    engine.CreateScene("S");
    auto* o = SceneObject::Create("O");
    o->AddComponent<Throws>()->set_typeName("Throws");
    // Added after Throws on the same object, so its Update comes later in the pass. Finding
    // r.Update last shows that the exception did not cut the pass short.
    o->AddComponent<Recorder>("r");
    LogCapture log;
    engine.Step(0.1);
    EXPECT_TRUE(log.Contains("Exception in frame update of Throws on 'O': boom"));
    EXPECT_EQ(events.back(), "r.Update");
}

TEST(Engine, FindObjectsOfTypeReturnsSceneOrderAcrossScenes) {
    Engine engine;
    Scene& a = engine.CreateScene("A");
    Scene& b = engine.CreateScene("B");
    // Created before the objects of scene A, so an answer in creation order would put b1 first.
    // The expected order goes by scene, then down the hierarchy: a1, a2, hidden, b1.
    auto* b1 = SceneObject::Create(b, "b1");
    auto* a1 = SceneObject::Create(a, "a1");
    auto* a2 = SceneObject::Create(a, "a2", a1->transform());
    auto* hidden = SceneObject::Create(a, "hidden");
    hidden->SetActive(false);
    std::vector<Recorder*> expected;
    for (auto* o : {a1, a2, hidden, b1}) expected.push_back(o->AddComponent<Recorder>(o->name()));
    // Without an argument the inactive object is left out, hence index 2 is skipped. Passing true
    // brings it back in its place.
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>(),
              (std::vector<Recorder*>{expected[0], expected[1], expected[3]}));
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true), expected);
    // Both searches begin with the object itself, so a1 finds its own Recorder rather than a2's,
    // and a2 finds its own rather than a1's.
    EXPECT_EQ(a1->GetComponentInChildren<Recorder>(), expected[0]);
    EXPECT_EQ(a2->GetComponentInParent<Recorder>(), expected[1]);
}

TEST(Engine, CompletionsPostedFromAnotherThreadRunInTheFrame) {
    Engine engine;
    int ran = 0;
    std::thread worker([&] { Engine::PostToMainThread([&] { ++ran; }); });
    // Joining first means the work has certainly been posted when ran is checked, so a 0 proves
    // that posting only queues it. It also keeps two threads from touching ran at once.
    worker.join();
    EXPECT_EQ(ran, 0);
    engine.Step(0.1);
    EXPECT_EQ(ran, 1);
}

TEST(Engine, FixedUpdateCatchesUpAtTheFixedStep) {
    Engine engine;
    engine.CreateScene("S");
    struct Counter : Component {
        int n = 0;
        void FixedUpdate() override { ++n; }
    };
    auto* c = SceneObject::Create("O")->AddComponent<Counter>();
    engine.Step(0.05);  // starts, 2 steps of 0.02 (0.01 left)
    engine.Step(0.05);  // 0.06 -> 3 steps
    // The 0.01 left over must carry into the second frame: 2 + 3 = 5. If it were dropped, each
    // frame would give 2 steps and the total would be 4.
    EXPECT_EQ(c->n, 5);
}

}  // namespace

namespace {

class InheritsRecorder : public Recorder {
public:
    InheritsRecorder() : Recorder("inherited") {}
};

TEST(Engine, HooksReachComponentsHoweverTheyWereAdded) {
    events.clear();
    Engine engine;
    engine.CreateScene("S");
    auto* o = SceneObject::Create("O");
    o->AddComponent<InheritsRecorder>();  // the override comes from a base class
    // The static type here is plain Component, so which hooks are overridden has to be found from
    // the object itself.
    o->AddComponent(std::unique_ptr<Component>(new Recorder("erased")));  // type known only at run time
    engine.Step(0.1);
    EXPECT_EQ(events, (Steps{"inherited.Awake", "inherited.OnEnable", "erased.Awake", "erased.OnEnable",
                             "inherited.Start", "erased.Start", "inherited.Update", "erased.Update"}));
}

}  // namespace

namespace {

TEST(Engine, FramePassesVisitOnlyComponentsThatOverrideTheirHook) {
    Engine engine;
    engine.CreateScene("S");
    struct Updates : Component {
        void Update() override {}
    };
    struct LateAndFixed : Component {
        void LateUpdate() override {}
        void FixedUpdate() override {}
    };
    auto* parent = SceneObject::Create("P");
    parent->AddComponent<Updates>();
    auto* child = SceneObject::Create("C", parent->transform());
    child->AddComponent<Updates>();
    auto* late = child->AddComponent<LateAndFixed>();
    SceneObject::Create("Empty");  // a transform alone takes no part in any pass
    engine.Step(0.02);
    // Two Updates components give the 2, and the single LateAndFixed counts once in each of the
    // other passes.
    EXPECT_EQ(engine.passSizes(), (Engine::PassSizes{2, 1, 1}));

    // No step runs before the sizes are read again, so they must follow the change at once. The
    // late component is now off for two reasons, its own flag and its inactive ancestor, and the
    // counts still come to 0.
    late->set_enabled(false);
    parent->SetActive(false);
    EXPECT_EQ(engine.passSizes(), (Engine::PassSizes{0, 0, 0}));
}

}  // namespace
