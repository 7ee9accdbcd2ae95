/*
 * Checks how book files become live scenes, and which error comes out when they can't. A test
 * writes scene, template and project files to a temporary book, opens it, loads a scene by name
 * and then inspects the objects or the captured log. The failure tests load a good scene first, so
 * that they can show it survives when the next load is refused. Bad scenes are also built a second
 * time straight from json, to hold both input routes to the same message. The last tests read
 * project.json and the addressables without loading a scene.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "ContentFixtures.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/Book.h"
#include "platform/content/ContentError.h"
#include "platform/content/SceneBuilder.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

using namespace arbook;
using namespace arbook::testing;
using nlohmann::json;

namespace {

// The array defaults matter: a default-constructed json would be null, and the object would then
// carry null where a list belongs. The three keys are written even when their lists are empty.
json Obj(const std::string& name, json components = json::array(), json children = json::array()) {
    return {{"name", name}, {"components", components}, {"children", children}};
}

class SceneContent : public ::testing::Test {
protected:
    // Writes the files before opening the book but loads nothing, so a test chooses the scene and
    // can set up logs or journals first. Other holds one Keeper with a Probe, whose hooks would
    // show in a journal if a failed load touched it.
    void Open(const json& objects) {
        book.WriteProject({"Main", "Other"});
        book.WriteScene("Main", objects);
        book.WriteScene("Other", json::array({Obj("Keeper", {{{"type", "Probe"}}})}));
        SceneManager::OpenBook(Book::Open(book.root()));
    }
    SceneObject* Find(const std::string& path) { return engine.Find(path); }
    // Gives null both when the path finds no object and when the object has no Probe, so callers
    // assert the result before using it.
    Probe* ProbeOn(const std::string& path) {
        auto* o = Find(path);
        return o ? o->GetComponent<Probe>() : nullptr;
    }
    Engine engine;
    TempBook book;
};

TEST_F(SceneContent, ObjectsKeepNameTagLayerActiveTransformAndChildOrder) {
    Open({{{"name", "Page"},
           {"tag", "Target"},
           {"layer", "Pages"},
           {"transform", {{"position", {1, 2, 3}}, {"rotation", {0, 90, 0}}, {"scale", {2, 2, 2}}}},
           {"children", {{{"name", "First"}, {"layer", 5}}, {{"name", "Second"}, {"active", false}}}}}});
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    SceneObject* page = Find("Page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->tag(), "Target");
    // The file may give a layer by name or by number: "Pages" resolves to 8, while the first child
    // below states 5 directly.
    EXPECT_EQ(page->layer(), 8);
    EXPECT_EQ(page->transform()->localPosition(), Vec3(1, 2, 3));
    // The file holds Euler angles in degrees and the object a quaternion, so the two rotations are
    // compared by the angle between them, with a small tolerance for rounding.
    EXPECT_NEAR(Quat::Angle(page->transform()->localRotation(), Quat::Euler(0, 90, 0)), 0.0f, 0.01f);
    EXPECT_EQ(page->transform()->localScale(), Vec3(2));
    ASSERT_EQ(page->transform()->childCount(), 2);
    EXPECT_EQ(page->transform()->GetChild(0)->sceneObject()->name(), "First");
    EXPECT_EQ(page->transform()->GetChild(0)->sceneObject()->layer(), 5);
    EXPECT_FALSE(page->transform()->GetChild(1)->sceneObject()->activeSelf());
}

TEST_F(SceneContent, ReferencesResolveForwardBackwardAndIntoComponents) {
    // The first object points at things declared after it, so references can't be settled while
    // objects are being read one by one. "#b" names an object, "#probeB" a component, and
    // "#b/Child" walks from an id down to a child by name.
    Open({Obj("A", {{{"type", "Probe"},
                     {"fields", {{"target", "#b"}, {"peer", "#probeB"}, {"anchor", "#b/Child"}}}}}),
          {{"id", "b"},
           {"name", "B"},
           {"components", {{{"type", "Probe"}, {"id", "probeB"}, {"fields", {{"target", {{"ref", "a"}}}}}}}},
           {"children", {Obj("Child")}}},
          {{"id", "a"}, {"name", "Late"}}});
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    Probe* a = ProbeOn("A");
    Probe* b = ProbeOn("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->target.get(), Find("B"));
    EXPECT_EQ(a->peer.get(), b);
    // The reference text names an object, but the field is a Ref to a Transform, so the field's
    // type decides that the child's transform is stored.
    EXPECT_EQ(a->anchor.get(), Find("B/Child")->transform());
    // The id "a" belongs to the object named Late, not to the one named A, which shows that
    // references go by id and not by name. This one is also written in the long form, an object
    // with a "ref" key.
    EXPECT_EQ(b->target.get(), Find("Late"));
}

// A text the fast parser declines ("-0" keeps a signed integer in nlohmann) is read the slow way
// and builds the same scene.
TEST_F(SceneContent, SceneTheFastParserDeclinesLoadsAllTheSame) {
    // The empty Main is just a placeholder. Its file is replaced after the book is opened, which
    // works because the scene is read when it is loaded.
    Open(json::array());
    book.Write("scenes/Main.scene.json", R"({"objects": [
        {"name": "A", "transform": {"position": [-0, 1, 2]},
         "components": [{"type": "Probe", "fields": {"count": -0, "target": "#b"}}]},
        {"id": "b", "name": "B"}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    Probe* a = ProbeOn("A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->target.get(), Find("B"));
    EXPECT_EQ(a->count, 0);
    EXPECT_EQ(Find("A")->transform()->localPosition(), Vec3(0, 1, 2));
}

// Values come in two layers: the template's fields first, then the instance's overrides on top.
// References in the template look for ids within their own instance, while those in the overrides
// look in the scene.
TEST_F(SceneContent, TemplateInstancesTakeOverridesAfterTheTemplateValues) {
    book.WriteJson("templates/Item.template.json",
                   {{"root",
                     {{"name", "Item"},
                      {"components",
                       {{{"type", "Probe"},
                         {"id", "self"},
                         {"fields", {{"count", 1}, {"label", "template"}, {"peer", "#self"}}}}}},
                      {"children", {Obj("Body", {{{"type", "Probe"}, {"fields", {{"speed", 4}}}}})}}}}});
    // The first override has no path and so applies to the template's root object; the second
    // reaches the child Body, where it changes both the active flag and a Probe field.
    json instance = {
        {"template", "templates/Item.template.json"},
        {"id", "first"},
        {"name", "First Item"},
        {"transform", {{"position", {5, 0, 0}}}},
        {"overrides",
         {{{"component", "Probe"}, {"fields", {{"label", "overridden"}, {"target", "#other"}}}},
          {{"path", "Body"}, {"active", false}, {"component", "Probe"}, {"fields", {{"speed", 9}}}}}}};
    // A second instance of the same template, without overrides, shows that the first one's
    // changes don't leak into the template. It also repeats the id "self", which must not count as
    // a duplicate.
    json second = {{"template", "templates/Item.template.json"}, {"name", "Second Item"}};
    Open({instance,
          second,
          {{"id", "other"}, {"name", "Other"}},
          Obj("Watcher", {{{"type", "Probe"}, {"fields", {{"target", "#first/Body"}}}}})});
    ASSERT_TRUE(SceneManager::LoadScene("Main"));

    Probe* first = ProbeOn("First Item");
    Probe* secondProbe = ProbeOn("Second Item");
    ASSERT_TRUE(first && secondProbe);
    // The override of this Probe doesn't mention count, so the template's 1 must remain rather
    // than the component's own default of 7.
    EXPECT_EQ(first->count, 1) << "template value";
    EXPECT_EQ(first->label, "overridden");
    EXPECT_EQ(first->target.get(), Find("Other")) << "overrides resolve in the scene";
    EXPECT_EQ(first->peer.get(), first) << "template ids resolve within each instance";
    EXPECT_EQ(secondProbe->peer.get(), secondProbe);
    EXPECT_EQ(secondProbe->label, "template");
    EXPECT_EQ(Find("First Item")->transform()->localPosition(), Vec3(5, 0, 0));
    auto* body = Find("First Item")->transform()->Find("Body")->sceneObject();
    EXPECT_FALSE(body->activeSelf());
    EXPECT_EQ(body->GetComponent<Probe>()->speed, 9.0f);
    // "#first/Body" starts at the instance's id in the scene and steps into an object that exists
    // only in the template, so instances must be expanded before references are settled.
    EXPECT_EQ(ProbeOn("Watcher")->target.get(), body);
}

// The message is the complete error text, with file and path, and is compared whole. A change of
// wording in the builder therefore has to be made here too.
struct BadScene {
    const char* name;
    json objects;
    json templateRoot;  // written as templates/T.template.json when not null
    const char* message;
};

class SceneErrors : public SceneContent, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneErrors, FailTheWholeLoadWithOneErrorAndKeepTheOpenScene) {
    const auto& c = GetParam();
    if (!c.templateRoot.is_null()) book.WriteJson("templates/T.template.json", {{"root", c.templateRoot}});
    // Two templates that include each other. They are written for every case but do no harm to
    // those that don't refer to them.
    book.WriteJson("templates/Loop.template.json",
                   {{"root", {{"template", "templates/Loop2.template.json"}}}});
    book.WriteJson("templates/Loop2.template.json",
                   {{"root", {{"template", "templates/Loop.template.json"}}}});
    Open(c.objects);
    // Loaded before the journal and the log capture are set up, so Keeper's own Awake and OnEnable
    // aren't recorded. Whatever appears later was caused by the failed load.
    ASSERT_TRUE(SceneManager::LoadScene("Other"));
    std::vector<std::string> journal;
    Probe::globalJournal = &journal;
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Main"));
    // Cleared at once, since the journal is local to this test while the pointer is static.
    Probe::globalJournal = nullptr;
    // Comparing the whole list checks the text and also that nothing else was logged: a second
    // error from the same failure would break the test.
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{c.message});
    EXPECT_TRUE(journal.empty()) << "no hook of the bad scene ran, and the open scene was not touched";
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Other");
    EXPECT_NE(Find("Keeper"), nullptr);
    EXPECT_EQ(engine.scenes().size(), 1u) << "nothing of the bad scene is left";

    // Handed to the builder as nlohmann::json (as clones and texts the fast parser declines
    // are), the scene fails with the same error.
    const std::string file = "scenes/Main.scene.json";
    // This read stands outside the try, so the cases must be well-formed JSON that fails only when
    // the scene is built.
    auto doc = std::make_shared<const json>(ReadJsonFile(book.root() + "/" + file, file));
    Scene& staging = engine.CreateScene("<json>", {}, -1, false);
    // Stays empty if the builder throws nothing, and the comparison at the end then fails.
    std::string error;
    try {
        // The builder lives inside the try block, so it is gone before the staging scene it was
        // filling is unloaded. Errors may come from AddScene or from Finish; both are caught the
        // same way.
        SceneBuilder builder(engine.Service<AssetDatabase>());
        builder.AddScene(doc, file, staging);
        builder.Finish();
    } catch (const ContentError& e) {
        error = e.what();
    }
    // The test made this scene itself, so it also has to take it down, whether or not the build
    // got part of the way.
    engine.UnloadScene(staging);
    EXPECT_EQ(error, c.message);
}

// Paths in the messages start at $, the root of the file, and count from zero: the second object's
// first component is $.objects[1].components[0]. An error inside a template names the template's
// file, while a missing template is reported at the place in the scene that asked for it. A cycle
// is reported where it closes, in Loop2, with the whole chain spelled out. The lambda turns the
// case name into part of the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SceneErrors,
    ::testing::Values(
        BadScene{"UnknownType",
                 {Obj("A", {{{"type", "Probe"}}}), Obj("B", {{{"type", "Spinner"}}})},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[1].components[0].type: unknown component type 'Spinner'"},
        BadScene{"UnknownField",
                 {Obj("A", {{{"type", "Probe"}, {"fields", {{"colour", 1}}}}})},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].components[0].fields.colour: unknown field 'colour' "
                 "of Probe"},
        BadScene{
            "WrongValueType",
            {Obj("A", json::array(), {Obj("B", {{{"type", "Probe"}, {"fields", {{"speed", "fast"}}}}})})},
            nullptr,
            "scenes/Main.scene.json: $.objects[0].children[0].components[0].fields.speed: expected a number, "
            "got a string"},
        BadScene{"DanglingReference",
                 {Obj("A", {{{"type", "Probe"}, {"fields", {{"target", "#ghost"}}}}})},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].components[0].fields.target: dangling reference "
                 "'#ghost': nothing has the id 'ghost'"},
        BadScene{
            "DuplicateId",
            {{{"id", "x"}, {"name", "A"}}, {{"name", "B"}, {"children", {{{"id", "x"}, {"name", "C"}}}}}},
            nullptr,
            "scenes/Main.scene.json: $.objects[1].children[0].id: duplicate id 'x' (first declared at "
            "$.objects[0].id)"},
        BadScene{"UnknownObjectKey",
                 {{{"name", "A"}, {"posiiton", {0, 0, 0}}}},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].posiiton: unknown key 'posiiton' of an object (id, "
                 "name, tag, layer, active, transform, components, children)"},
        BadScene{"NameNotAString",
                 {{{"name", 7}}},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].name: expected a string, got an integer"},
        BadScene{"UnknownComponentKey",
                 {Obj("A", {{{"type", "Probe"}, {"feilds", json::object()}}})},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].components[0].feilds: unknown key 'feilds' of a "
                 "component (type, id, fields)"},
        BadScene{"ComponentWithoutType",
                 {Obj("A", {{{"id", "c"}}})},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].components[0]: a component needs a \"type\""},
        BadScene{"TransformValueNotANumber",
                 {{{"name", "A"}, {"transform", {{"scale", {1, "big", 1}}}}}},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].transform.scale[1]: expected a number, got a string"},
        BadScene{"ReferenceToMissingChild",
                 {{{"id", "a"},
                   {"name", "A"},
                   {"components", {{{"type", "Probe"}, {"fields", {{"target", "#a/Kid"}}}}}}}},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].components[0].fields.target: dangling reference "
                 "'#a/Kid': 'a' has no child 'Kid'"},
        BadScene{"UnknownLayer",
                 {{{"name", "A"}, {"layer", "Sky"}}},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].layer: no layer named 'Sky'"},
        BadScene{
            "AbstractType",
            {Obj("A", {{{"type", "Gauge"}}})},
            nullptr,
            "scenes/Main.scene.json: $.objects[0].components[0].type: component type 'Gauge' is abstract"},
        BadScene{"ErrorInsideTemplate",
                 {{{"template", "templates/T.template.json"}}},
                 Obj("T", {{{"type", "Probe"}, {"fields", {{"mood", 3}}}}}),
                 "templates/T.template.json: $.root.components[0].fields.mood: expected the name of a Mood "
                 "(Calm, Busy, Sleepy), got an integer"},
        BadScene{"OverrideOfMissingChild",
                 {{{"template", "templates/T.template.json"}, {"overrides", {{{"path", "Nope"}}}}}},
                 Obj("T"),
                 "scenes/Main.scene.json: $.objects[0].overrides[0].path: the template has no object 'Nope'"},
        BadScene{"MissingTemplate",
                 {{{"template", "templates/None.template.json"}}},
                 nullptr,
                 "scenes/Main.scene.json: $.objects[0].template: cannot load template: "
                 "templates/None.template.json: no such file"},
        BadScene{
            "TemplateCycle",
            {{{"template", "templates/Loop.template.json"}}},
            nullptr,
            "templates/Loop2.template.json: $.root.template: cycle in templates: "
            "templates/Loop.template.json -> templates/Loop2.template.json -> templates/Loop.template.json"}),
    [](const auto& info) { return std::string(info.param.name); });

// Content that would run for ever, grow without end or overflow the stack stops at a limit
// with one error naming the file, and leaves the open scene as it was.
struct RunawayScene {
    const char* name;
    // A function rather than a json value, because some cases need several template files or text
    // written without going through json.
    std::function<void(TempBook&)> write;
    // Only the two ends of the message are fixed, as the middle may hold a path with hundreds of
    // steps or depend on where the limit was met.
    const char* messageStart;
    const char* messageEnd;
};

// Built from the inside out: the loop wraps the leaf once per step, so Nested(300) is 301 objects
// deep, well past the limit of 256.
json Nested(int depth) {
    json node = Obj("Leaf");
    for (int i = 0; i < depth; ++i) node = Obj("Level", json::array(), json::array({node}));
    return node;
}

// googletest finds this by argument lookup when it prints a parameter; without it, the case would
// be shown as raw bytes.
void PrintTo(const RunawayScene& c, std::ostream* os) { *os << c.name; }

class SceneLimits : public SceneContent, public ::testing::WithParamInterface<RunawayScene> {};

TEST_P(SceneLimits, StopAtTheLimitWithOneErrorNamingTheFile) {
    const auto& c = GetParam();
    // Open isn't used here because the case writes Main itself, perhaps with templates, and that
    // has to be done before the book is opened.
    book.WriteProject({"Main", "Other"});
    book.WriteScene("Other", json::array({Obj("Keeper")}));
    c.write(book);
    SceneManager::OpenBook(Book::Open(book.root()));
    ASSERT_TRUE(SceneManager::LoadScene("Other"));
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Main"));
    auto errors = log.Messages(LogLevel::Error);
    // An ASSERT and not an EXPECT, since the next lines index the first error.
    ASSERT_EQ(errors.size(), 1u);
    // Cut to 200 characters so that a failure doesn't print a path of hundreds of steps.
    EXPECT_TRUE(errors[0].starts_with(c.messageStart)) << errors[0].substr(0, 200);
    EXPECT_TRUE(errors[0].ends_with(c.messageEnd)) << errors[0].substr(0, 200);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Other");
    EXPECT_NE(Find("Keeper"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SceneLimits,
    ::testing::Values(
        RunawayScene{"HierarchyDeeperThanTheBuilderNests",
                     [](TempBook& b) { b.WriteScene("Main", json::array({Nested(300)})); },
                     "scenes/Main.scene.json: $.objects[0].children[0].children[0]",
                     ": objects nest deeper than 256 levels (templates included)"},
        RunawayScene{"NestingDeeperThanTheJsonReaderTakes",
                     [](TempBook& b) {
                         // Put together as plain text, so no json tree of this depth is ever built
                         // or dumped. Each step opens an object and an array, so 12000 steps nest
                         // 24000 deep inside the outer pair, far past 1024.
                         std::string text = "{\"objects\": [";
                         for (int i = 0; i < 12000; ++i) text += "{\"children\": [";
                         for (int i = 0; i < 12000; ++i) text += "]}";
                         // The stream is a temporary, closed at the end of this statement, so the
                         // file is complete before the book is opened. It doesn't create folders;
                         // scenes/ has to exist already, and Other has just been written there.
                         std::ofstream(b.root() + "/scenes/Main.scene.json") << text << "]}";
                     },
                     "scenes/Main.scene.json: invalid JSON: nesting deeper than 1024 levels",
                     "nesting deeper than 1024 levels"},
        RunawayScene{"TemplatesIncludingEachOtherManyTimesOver",
                     [](TempBook& b) {
                         // Each level holds ten instances of the next: a million objects from
                         // a few hundred bytes.
                         for (int level = 0; level < 6; ++level) {
                             json children = json::array();
                             // Levels 0 to 4 get ten instances of the next level and level 5 gets
                             // none, which ends the chain without a cycle. One L0 unfolds to 1 +
                             // 10 + 100 + 1000 + 10000 + 100000 = 111111 objects, just past the
                             // limit of 100000, though it is only six levels deep.
                             for (int i = 0; level < 5 && i < 10; ++i)
                                 children.push_back({{"template", "templates/L" + std::to_string(level + 1) +
                                                                      ".template.json"}});
                             b.WriteJson("templates/L" + std::to_string(level) + ".template.json",
                                         {{"root", Obj("L", json::array(), children)}});
                         }
                         b.WriteScene("Main", json::array({{{"template", "templates/L0.template.json"}}}));
                     },
                     "templates/L", ": more than 100000 objects in one build (templates included)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadProject {
    const char* name;
    json project;
    const char* message;
};

class ProjectErrors : public ::testing::TestWithParam<BadProject> {};

TEST_P(ProjectErrors, NameTheFileAndPath) {
    TempBook book;
    // Main must exist on disk, so that the case with a missing scene file fails at the second
    // entry of its list and not the first.
    book.WriteScene("Main", json::array());
    book.WriteJson("project.json", GetParam().project);
    try {
        // Opening throws to its caller, unlike LoadScene, which logs the error and returns false.
        // The result is dropped because reaching the next line is already a failure.
        Book::Open(book.root());
        FAIL() << "no error";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// Scene names come from the file names, so scenes/Main.scene.json provides Main and a start scene
// called Menu isn't found. The layer case has 33 names, one more than the 32 allowed. An unknown
// key is refused rather than ignored, so a misspelt "scenes" can't pass unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProjectErrors,
    ::testing::Values(
        BadProject{"MissingSceneFile",
                   {{"scenes", {"scenes/Main.scene.json", "scenes/Gone.scene.json"}}},
                   "project.json: $.scenes[1]: no scene file 'scenes/Gone.scene.json'"},
        BadProject{"UnknownStartScene",
                   {{"scenes", {"scenes/Main.scene.json"}}, {"startScene", "Menu"}},
                   "project.json: $.startScene: no scene 'Menu' in the build list"},
        BadProject{"TooManyLayers",
                   {{"scenes", json::array()}, {"layers", std::vector<std::string>(33, "L")}},
                   "project.json: $.layers: expected an array of at most 32 layer names"},
        BadProject{
            "UnknownKey",
            {{"scenes", json::array()}, {"scene", 1}},
            "project.json: $.scene: unknown key 'scene' (name, scenes, startScene, layers, settings)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Book, ReadsBuildListStartSceneLayersSettingsAndAddressables) {
    TempBook book;
    book.WriteScene("Menu", json::array());
    book.WriteScene("Lab", json::array());
    book.WriteJson("project.json", {{"name", "Science"},
                                    {"scenes", {"scenes/Menu.scene.json", "scenes/Lab.scene.json"}},
                                    {"startScene", "Lab"},
                                    {"layers", {"Default", "", "Gaze"}},
                                    {"settings", {{"cloud", {{"projectId", "demo"}}}}}});
    // An entry is either a bare path or an object with a path and labels. Neither asset is written
    // to the book, so reading the table doesn't depend on the files being there.
    book.WriteJson("addressables.json",
                   {{"LabVideo", "assets/lab.mp4"},
                    {"Gallery", {{"path", "templates/G.template.json"}, {"labels", {"vr"}}}}});
    auto b = Book::Open(book.root());
    EXPECT_EQ(b->name(), "Science");
    ASSERT_EQ(b->scenes().size(), 2u);
    EXPECT_EQ(b->scenes()[1].name, "Lab");
    // The start scene is named in the file but kept as an index into the build list: Lab is the
    // second entry, hence 1.
    EXPECT_EQ(b->startScene(), 1);
    // A layer's index is its place in the list, so the third name is found at 2.
    EXPECT_EQ(b->layers()[2], "Gaze");
    EXPECT_EQ(b->settings()["cloud"]["projectId"], "demo");
    auto addr = b->ReadAddressables();
    EXPECT_EQ(addr.at("LabVideo").path, "assets/lab.mp4");
    EXPECT_EQ(addr.at("Gallery").labels, std::vector<std::string>{"vr"});
}

}  // namespace
