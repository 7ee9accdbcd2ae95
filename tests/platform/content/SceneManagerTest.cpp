/*
 * Drives scene loading and unloading through a temporary book of small scenes and checks the order
 * in which things happen. The fixture writes and opens the book, then gathers component callbacks
 * and the manager's loaded and unloaded events in one journal, so a test can compare them as a
 * single sequence. A LoadScene call made outside a frame has taken effect when it returns. Async
 * operations, and loads asked for from inside a component callback, wait for the next engine.Step.
 * Tests therefore look at the open scenes and the journal both before and after a step.
 */
#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

using namespace arbook;
using namespace arbook::testing;
using nlohmann::json;

namespace {

// Loads scenes from within a frame, as a component would.
class Loader : public Component {
public:
    std::string scene;
    bool done = false;
    void Update() override {
        // Without this guard Update would ask for the scene again in each frame the loader lives
        // through.
        if (done) return;
        done = true;
        SceneManager::LoadScene(scene);
    }
};

class Scenes : public ::testing::Test {
protected:
    // The files must exist before Book::Open, and the journal must be hooked up before a test
    // loads its first scene, or the first Awake entries would be lost. The order of the names in
    // WriteProject gives the build indices: Menu 0, Page 1, Extra 2, Broken 3.
    void SetUp() override {
        book.WriteProject({"Menu", "Page", "Extra", "Broken"});
        book.WriteScene("Menu", {{{"name", "MenuRoot"}, {"components", {{{"type", "Probe"}}}}}});
        book.WriteScene("Page",
                        {{{"name", "PageRoot"},
                          {"components", {{{"type", "Probe"}}}},
                          {"children", {{{"name", "PageChild"}, {"components", {{{"type", "Probe"}}}}}}}}});
        book.WriteScene("Extra", {{{"name", "ExtraRoot"}}});
        // No component type is registered as "Nope", so this scene is listed in the project and
        // can be found, but fails while its contents are read.
        book.WriteScene("Broken", {{{"name", "B"}, {"components", {{{"type", "Nope"}}}}}});
        SceneManager::OpenBook(Book::Open(book.root()));
        Probe::globalJournal = &journal;
        loadedId = SceneManager::AddSceneLoadedListener(
            [this](Scene& s, LoadSceneMode) { journal.push_back("loaded " + s.name()); });
        unloadedId = SceneManager::AddSceneUnloadedListener(
            [this](const UnloadedScene& s) { journal.push_back("unloaded " + s.name); });
    }
    // The pointer is static and outlives the fixture; left set, it would point at a destroyed
    // vector when the next probe writes to it.
    void TearDown() override { Probe::globalJournal = nullptr; }

    // Lists the open scenes in the manager's own order, so comparing the result checks count and
    // order as well as names.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int i = 0; i < SceneManager::sceneCount(); ++i)
            out.push_back(SceneManager::GetSceneAt(i)->name());
        return out;
    }

    // Declared ahead of the engine and therefore destroyed after it: the listeners capture this
    // fixture and append here, so the journal has to outlast whatever can call them.
    std::vector<std::string> journal;
    Engine engine;
    TempBook book;
    int loadedId = 0;
    int unloadedId = 0;
};

TEST_F(Scenes, SingleLoadEndsTheOldSceneBeforeTheNewSceneWakes) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    // Lets Menu run its first frame, so that after the clear the journal holds nothing but entries
    // caused by the switch to Page.
    engine.Step(1.0 / 60);
    journal.clear();
    ASSERT_TRUE(SceneManager::LoadScene("Page"));
    // The old scene is disabled, destroyed and reported unloaded before the first Awake of the new
    // one. In the new scene each object gets Awake and OnEnable together, parent before child, and
    // the loaded event comes after the last of them.
    EXPECT_EQ(journal, (std::vector<std::string>{"MenuRoot.OnDisable", "MenuRoot.OnDestroy", "unloaded Menu",
                                                 "PageRoot.Awake", "PageRoot.OnEnable", "PageChild.Awake",
                                                 "PageChild.OnEnable", "loaded Page"}));
    EXPECT_EQ(Names(), std::vector<std::string>{"Page"});
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Page");
    // Loading doesn't run Start; that waits for the next frame, where the child again comes last.
    engine.Step(1.0 / 60);
    EXPECT_EQ(journal.back(), "PageChild.Start");
}

TEST_F(Scenes, AdditiveLoadKeepsTheOpenScenesAndTheActiveOne) {
    ASSERT_TRUE(SceneManager::LoadScene(0));
    ASSERT_TRUE(SceneManager::LoadScene("Extra", LoadSceneMode::Additive));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Menu", "Extra"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
    // The build index comes from the project's list and not from load order: Extra is the second
    // scene opened but the third listed, hence 2.
    EXPECT_EQ(SceneManager::GetSceneByName("Extra")->buildIndex(), 2);
    ASSERT_TRUE(SceneManager::SetActiveScene(*SceneManager::GetSceneByName("Extra")));
    EXPECT_EQ(SceneObject::Create("made")->scene()->name(), "Extra") << "new objects go to the active scene";
    EXPECT_EQ(SceneManager::GetSceneByName("Page"), nullptr);
}

TEST_F(Scenes, UnknownSceneLogsAndLoadsNothing) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Attic"));
    // The project lists four scenes, so 9 is past the end. Failure by index is handled like
    // failure by name: false is returned, one error is logged, and Menu stays open.
    EXPECT_FALSE(SceneManager::LoadScene(9));
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(log.ContainsSubstring("Scene 'Attic' couldn't be loaded"));
    EXPECT_EQ(Names(), std::vector<std::string>{"Menu"});
}

TEST_F(Scenes, AsyncLoadFinishesInStepOneOfTheNextFrame) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    engine.Step(1.0 / 60);
    auto op = SceneManager::LoadSceneAsync("Page");
    // Starts at a value no frame has, so a listener that is never called can't pass for one called
    // in the right frame.
    long completedIn = -1;
    op->AddCompletedListener([&](AsyncOperation&) { completedIn = Time::frameCount(); });
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.0f);
    EXPECT_EQ(Names(), std::vector<std::string>{"Menu"});
    journal.clear();
    engine.Step(1.0 / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.0f);
    // The first Step was frame 1 and left Menu running; the second is frame 2, and the listener
    // runs within it.
    EXPECT_EQ(completedIn, 2);
    EXPECT_EQ(Names(), std::vector<std::string>{"Page"});
    EXPECT_EQ(journal.back(), "PageChild.Start") << "the new scene starts in the frame it loads";
}

TEST_F(Scenes, HeldAsyncLoadWaitsAtNinetyPercentUntilActivationIsAllowed) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    auto op = SceneManager::LoadSceneAsync("Page");
    // Activation has to be forbidden before the next Step, since an unheld load would finish in
    // that step.
    op->set_allowSceneActivation(false);
    auto after = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    for (int i = 0; i < 3; ++i) engine.Step(1.0 / 60);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(after->isDone()) << "loads queued behind a held load wait for it";
    EXPECT_EQ(Names(), std::vector<std::string>{"Menu"});
    // Held at 0.9, the load hasn't woken a single object of Page, and Menu is still open.
    EXPECT_TRUE(std::find(journal.begin(), journal.end(), "PageRoot.Awake") == journal.end());
    op->set_allowSceneActivation(true);
    // One step finishes both loads in the order they were asked for. Page, a single load, closes
    // Menu, and then Extra is added. The other way round, Page would have closed Extra too.
    engine.Step(1.0 / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(after->isDone());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Page", "Extra"}));
}

// A failed operation counts as done, so code waiting on isDone doesn't wait forever and has to ask
// failed() as well. The contents are checked before the open scene is given up, which is why Menu
// survives.
TEST_F(Scenes, FailedAsyncLoadIsDoneWithTheErrorAndKeepsTheOpenScene) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    LogCapture log;
    auto op = SceneManager::LoadSceneAsync("Broken");
    engine.Step(1.0 / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(op->error(),
              "scenes/Broken.scene.json: $.objects[0].components[0].type: unknown component type 'Nope'");
    EXPECT_TRUE(log.Contains(op->error()));
    EXPECT_EQ(Names(), std::vector<std::string>{"Menu"});
}

TEST_F(Scenes, LoadAskedForDuringAFrameTakesEffectInTheNextFrame) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    auto* loader = SceneObject::Create("loader")->AddComponent<Loader>();
    loader->scene = "Page";
    engine.Step(1.0 / 60);  // Update asks for the load; the caller lives through its frame
    EXPECT_EQ(Names(), std::vector<std::string>{"Menu"});
    // Read before the second step, because the loader was created in the active scene, Menu, and
    // is destroyed along with it when Page replaces it.
    EXPECT_TRUE(loader->done);
    engine.Step(1.0 / 60);
    EXPECT_EQ(Names(), std::vector<std::string>{"Page"});
}

// Loads the next scene as soon as it wakes, as a splash screen might.
class WakeLoader : public Component {
public:
    void Awake() override { SceneManager::LoadScene("Page"); }
};

}  // namespace

// Registration lets scene JSON name this type; the empty function adds no fields to it.
ARBOOK_REGISTER_COMPONENT(WakeLoader, [](auto&) {});

namespace {

TEST_F(Scenes, LoadAskedForInAwakeWaitsForTheFirstFrame) {
    // Replaces the Menu written by SetUp after the book was opened, which works because a scene
    // file is read when it is loaded.
    book.WriteScene("Menu", {{{"name", "Splash"}, {"components", {{{"type", "WakeLoader"}}}}}});
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    EXPECT_EQ(Names(), std::vector<std::string>{"Menu"});
    // The load asked for in Awake is put off even though no frame is running yet. Otherwise Page
    // would replace Menu halfway through Menu's own load.
    EXPECT_EQ(journal.back(), "loaded Menu");
    engine.Step(1.0 / 60);
    EXPECT_EQ(Names(), std::vector<std::string>{"Page"});
}

TEST_F(Scenes, UnloadSceneAsyncRemovesTheSceneNextFrame) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    ASSERT_TRUE(SceneManager::LoadScene("Extra", LoadSceneMode::Additive));
    auto op = SceneManager::UnloadSceneAsync("Menu");
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    engine.Step(1.0 / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(Names(), std::vector<std::string>{"Extra"});
    // Menu was the active scene, so unloading it passes that role on to the scene still open.
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Extra");
    EXPECT_EQ(journal.back(), "unloaded Menu");
}

TEST_F(Scenes, SurviveLoadObjectsOutliveSingleLoads) {
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    SceneObject* keeper = engine.Find("MenuRoot");
    DontDestroyOnLoad(keeper);
    Ref<SceneObject> ref(keeper);
    journal.clear();
    ASSERT_TRUE(SceneManager::LoadScene("Page"));
    // Checked with ASSERT because the next line goes through the reference, which is empty if the
    // object was destroyed.
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->activeInHierarchy());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "MenuRoot.OnDisable"), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"Page"});
    EXPECT_EQ(SceneManager::sceneCount(), 1) << "the survive-load scene is not counted";
    // The kept MenuRoot probe plus the two in Page, PageRoot and PageChild: the search also covers
    // surviving objects, though their scene isn't counted.
    EXPECT_EQ(engine.FindObjectsOfType<Probe>().size(), 3u);
}

TEST_F(Scenes, ListenersCanBeRemoved) {
    SceneManager::RemoveSceneLoadedListener(loadedId);
    SceneManager::RemoveSceneUnloadedListener(unloadedId);
    ASSERT_TRUE(SceneManager::LoadScene("Extra"));
    // The second load also closes Extra, so both kinds of listener would have had something to
    // report.
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](auto& s) { return s.rfind("loaded", 0) == 0 || s.rfind("unloaded", 0) == 0; }),
              0);
    EXPECT_EQ(SceneManager::loadsCompleted(), 2);
}

}  // namespace
