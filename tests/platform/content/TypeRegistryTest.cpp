/*
 * Checks how the type registry moves values between JSON and component fields, and how it runs
 * operations by name. The field tests share a fixture with one probe to fill, a few objects to
 * refer to, and a context that resolves "#id" references and asset paths. Two parameterized suites
 * build on it: one writes back what it read, the other expects an exact error text. The remaining
 * tests cover creation by type name, inherited fields and operations, failed calls, and events
 * that mix authored calls with listeners.
 */
#include <gtest/gtest.h>

#include <map>

#include "ContentFixtures.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

using namespace arbook;
using namespace arbook::testing;
using nlohmann::json;

namespace {

// References by id and assets through the engine's database, as a loader would give them.
class IdContext : public ReadContext, public WriteContext {
public:
    // This name becomes the file part of each error, which is why the expected messages below
    // begin with "test.scene.json".
    IdContext() : ReadContext("test.scene.json") {}
    std::map<std::string, Object*> ids;

    // JSON null gives a null reference. Otherwise the first character is cut off and the rest
    // looked up, so "#pb" finds the entry "pb". Fail throws, so the lines after each check can
    // rely on having a string and a known id.
    Object* ResolveObject(const json& v) override {
        if (v.is_null()) return nullptr;
        if (!v.is_string()) Fail("expected a reference");
        auto it = ids.find(v.get<std::string>().substr(1));
        if (it == ids.end()) Fail("dangling reference " + v.dump());
        return it->second;
    }
    std::shared_ptr<Object> ResolveAsset(const json& v, std::type_index type, const std::string&) override {
        // Passes itself along as the context, so that a failed load is reported with the file and
        // JSON path being read.
        return AssetDatabase::Get().ResolveAssetValue(v, type, *this);
    }
    json WriteObject(const Object* o) override {
        if (!o) return nullptr;
        // The id table holds scene objects and components but no transforms, so a transform is
        // written as the object it belongs to. That is how the anchor field gets "#b" back.
        if (auto* t = dynamic_cast<const Transform*>(o)) o = t->sceneObject();
        for (auto& [id, obj] : ids)
            if (obj == o) return "#" + id;
        // Matches no id in the table, so an object that can't be named shows up as a failed
        // comparison.
        return "#?";
    }
    json WriteAsset(const std::shared_ptr<Object>& a) override {
        return a ? json(AssetDatabase::Get().PathOf(a.get())) : json(nullptr);
    }
};

class FieldKinds : public ::testing::Test {
protected:
    void SetUp() override {
        book.Write("assets/a.txt", "alpha");
        book.Write("assets/b.txt", "beta");
        // Asset paths in the fields are relative to this root, so it has to be set before a test
        // reads one.
        AssetDatabase::Get().set_root(book.root());
        a = SceneObject::Create("A");
        auto* b = SceneObject::Create("B");
        peer = b->AddComponent<Probe>();
        probe = SceneObject::Create("P")->AddComponent<Probe>();
        // B is entered twice, as object "b" and through its component "pb", so tests can refer to
        // either and see which one a field ends up with.
        ctx.ids = {{"a", a}, {"pb", peer}, {"b", b}};
        info = TypeRegistry::Find("Probe");
        // Read dereferences info, so a missing registration has to stop the test here.
        ASSERT_NE(info, nullptr);
    }
    void Read(const json& fields) { TypeRegistry::ReadFields(*info, probe, fields, ctx); }

    Engine engine;
    TempBook book;
    IdContext ctx;
    SceneObject* a = nullptr;
    Probe* peer = nullptr;
    Probe* probe = nullptr;
    const TypeInfo* info = nullptr;
};

struct RoundTrip {
    const char* field;
    json value;
};

class FieldRoundTrip : public FieldKinds, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(FieldRoundTrip, ValueWrittenBackEqualsValueRead) {
    const auto& c = GetParam();
    Read({{c.field, c.value}});
    // Writes out the probe's fields together, but just the one that was read is compared.
    json written = TypeRegistry::WriteFields(*info, probe, ctx);
    // A rotation goes from Euler angles to a quaternion and back, which costs some precision, so
    // its three angles are compared within 0.001.
    if (std::string(c.field) == "turn") {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(written[c.field][i].get<double>(), c.value[i].get<double>(), 1e-3);
    } else {
        // JSON numbers compare by value, so a 1 read into a float field equals the 1.0 written
        // back.
        EXPECT_EQ(written[c.field], c.value);
    }
}

// One case per kind of field. Fractions such as 2.25 and 0.125 are exact in binary, so they
// survive a trip through a float unchanged; 0.1 would not. The value 1LL << 40 needs more than 32
// bits. json::array makes sure that a list of records or calls stays a list.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, FieldRoundTrip,
    ::testing::Values(
        RoundTrip{"flag", false}, RoundTrip{"count", -42}, RoundTrip{"big", 1LL << 40},
        RoundTrip{"small", 9u}, RoundTrip{"speed", 2.25}, RoundTrip{"precise", 0.125},
        RoundTrip{"label", "hello"}, RoundTrip{"mood", "Sleepy"}, RoundTrip{"size", {3.5, -1}},
        RoundTrip{"offset", {1, 2, 3}}, RoundTrip{"plane", {0, 1, 0, -2}},
        RoundTrip{"tint", {1, 0.5, 0.25, 1}}, RoundTrip{"turn", {30, 90, 0}}, RoundTrip{"target", "#a"},
        RoundTrip{"anchor", "#b"}, RoundTrip{"peer", "#pb"}, RoundTrip{"text", "assets/a.txt"},
        RoundTrip{"weights", {0.5, 1.5}}, RoundTrip{"targets", {"#a", "#b"}},
        RoundTrip{"texts", {"assets/b.txt", "assets/a.txt"}}, RoundTrip{"moods", {"Busy", "Calm"}},
        RoundTrip{"onPoke", json::array({{{"target", "#pb"}, {"method", "Say"}, {"args", {"hi"}}}})},
        RoundTrip{"stop", {{"label", "gate"}, {"at", 4.5}}},
        RoundTrip{"stops", json::array({{{"label", "x"}, {"at", 1}}, {{"label", "y"}, {"at", 2}}})}),
    [](const auto& info) { return std::string(info.param.field); });

TEST_F(FieldKinds, ReadValuesReachTheObject) {
    Read(
        {{"turn", {0, 90, 0}}, {"anchor", "#b"}, {"peer", "#b"}, {"text", "assets/a.txt"}, {"mood", "Busy"}});
    EXPECT_NEAR(Quat::Angle(probe->turn, Quat::Euler(0, 90, 0)), 0.0f, 0.01f);
    // Both "#b" references name the scene object; a transform field takes its transform, just as
    // the component field below takes its Probe.
    EXPECT_EQ(probe->anchor.get(), static_cast<SceneObject*>(ctx.ids["b"])->transform());
    EXPECT_EQ(probe->peer.get(), peer)
        << "an object reference to a component field takes the object's component";
    ASSERT_TRUE(probe->text);
    EXPECT_EQ(probe->text->text(), "alpha");
    EXPECT_EQ(probe->mood, Mood::Busy);
}

TEST_F(FieldKinds, AbsentFieldsKeepTheClassDefaults) {
    Read({{"count", 1}});
    // A probe that belongs to no object and was never read into, used as the source of the default
    // values.
    Probe fresh;
    EXPECT_EQ(probe->count, 1);
    EXPECT_EQ(probe->speed, fresh.speed);
    EXPECT_EQ(probe->label, fresh.label);
    EXPECT_EQ(probe->size, fresh.size);
    EXPECT_EQ(probe->tint, fresh.tint);
}

struct BadValue {
    const char* name;
    json fields;
    const char* message;  // the whole error: file, JSON path, problem
};

class FieldErrors : public FieldKinds, public ::testing::WithParamInterface<BadValue> {};

TEST_P(FieldErrors, NameTheFileThePathAndTheProblem) {
    try {
        Read(GetParam().fields);
        // Reached when Read accepts the bad value. FAIL records the failure and returns without
        // throwing, so the handler below doesn't swallow it.
        FAIL() << "no error";
    } catch (const ContentError& e) {
        // Compares the text; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// The path in a message leads to the innermost bad value: item 1 of size gives $.size[1], and an
// unknown field in the first stop gives $.stops[0].when. IntOutOfRange uses the same 1LL << 40
// that the field "big" accepts, so the limit belongs to the type of the field and not to the JSON.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldErrors,
    ::testing::Values(
        BadValue{"UnknownField", {{"sped", 1}}, "test.scene.json: $.sped: unknown field 'sped' of Probe"},
        BadValue{
            "BoolFromNumber", {{"flag", 1}}, "test.scene.json: $.flag: expected a boolean, got an integer"},
        BadValue{
            "IntFromFloat", {{"count", 1.5}}, "test.scene.json: $.count: expected an integer, got a number"},
        BadValue{
            "UnsignedNegative", {{"small", -1}}, "test.scene.json: $.small: expected a non-negative integer"},
        BadValue{"IntOutOfRange", {{"count", 1LL << 40}}, "test.scene.json: $.count: integer out of range"},
        BadValue{
            "StringFromArray", {{"label", {1}}}, "test.scene.json: $.label: expected a string, got an array"},
        BadValue{"UnknownEnumName",
                 {{"mood", "Angry"}},
                 "test.scene.json: $.mood: 'Angry' is not a Mood (Calm, Busy, Sleepy)"},
        BadValue{"ShortVector",
                 {{"offset", {1, 2}}},
                 "test.scene.json: $.offset: expected an array of 3 numbers, got an array of 2"},
        BadValue{"VectorItem",
                 {{"size", {1, "x"}}},
                 "test.scene.json: $.size[1]: expected a number, got a string"},
        BadValue{"ListItem",
                 {{"weights", {1, true}}},
                 "test.scene.json: $.weights[1]: expected a number, got a boolean"},
        BadValue{"DanglingRef",
                 {{"target", "#nobody"}},
                 "test.scene.json: $.target: dangling reference \"#nobody\""},
        BadValue{"RefWithoutComponent",
                 {{"peer", "#a"}},
                 "test.scene.json: $.peer: reference \"#a\" is a SceneObject 'A' without a Probe"},
        BadValue{"MissingAsset",
                 {{"text", "assets/none.txt"}},
                 "test.scene.json: $.text: cannot load asset: assets/none.txt: no such file"},
        BadValue{"RecordField",
                 {{"stops", {{{"label", "x"}, {"when", 1}}}}},
                 "test.scene.json: $.stops[0].when: unknown field 'when' of Stop"},
        BadValue{"EventMethod",
                 {{"onPoke", {{{"target", "#pb"}, {"method", "Jump"}}}}},
                 "test.scene.json: $.onPoke[0].method: no operation 'Jump' on Probe 'B'"},
        BadValue{"EventArity",
                 {{"onPoke", {{{"target", "#pb"}, {"method", "Say"}}}}},
                 "test.scene.json: $.onPoke[0].args: 'Say' takes 1 argument(s), got 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypeRegistry, CreatedComponentsKnowTheirTypeName) {
    auto c = TypeRegistry::CreateComponent("Probe");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->typeName(), "Probe");
    // An unknown type and an abstract one both give null and no exception, so callers have to
    // check the result.
    EXPECT_EQ(TypeRegistry::CreateComponent("Nope"), nullptr);
    EXPECT_EQ(TypeRegistry::CreateComponent("Gauge"), nullptr) << "abstract";
}

TEST(TypeRegistry, SubclassInheritsFieldsAndOperationsOfItsBase) {
    Engine engine;
    auto* g = SceneObject::Create("fuel")->AddComponent<FuelGauge>();
    IdContext ctx;
    // Looks the type up from the object itself, so the subclass's entry is found; it accepts
    // inherited fields too, down to "enabled".
    const TypeInfo* info = TypeRegistry::FindFor(*g);
    ASSERT_NE(info, nullptr);
    TypeRegistry::ReadFields(*info, TypeRegistry::AsType(*info, *g),
                             {{"level", 0.75}, {"capacity", 55}, {"enabled", false}}, ctx);
    EXPECT_EQ(g->level, 0.75f);
    EXPECT_EQ(g->capacity, 55.0f);
    EXPECT_FALSE(g->enabled());
    EXPECT_TRUE(TypeRegistry::Invoke(*g, "Reset"));
    EXPECT_EQ(g->resets, 1) << "the base's operation runs the override";
}

TEST(TypeRegistry, InvokesOperationsByNameOnComponentsAndObjects) {
    Engine engine;
    auto* o = SceneObject::Create("o");
    auto* p = o->AddComponent<Probe>();
    MethodArg hi[] = {std::string("hi")};
    MethodArg off[] = {false};
    EXPECT_TRUE(TypeRegistry::Invoke(*p, "Poke"));
    EXPECT_TRUE(TypeRegistry::Invoke(*o, "Say", hi)) << "a scene object hands the call to its component";
    EXPECT_EQ(p->pokes, 1);
    EXPECT_EQ(p->heard, "hi");
    // SetActive is carried out by the scene object itself, whereas Say above was passed on to its
    // Probe.
    EXPECT_TRUE(TypeRegistry::Invoke(*o, "SetActive", off));
    EXPECT_FALSE(o->activeSelf());
}

// A wrong argument count, a wrong argument type and an unknown name each return false and log one
// error. The whole list is compared, so an extra message would fail the test as well.
TEST(TypeRegistry, FailedInvocationsAreLoggedNotThrown) {
    Engine engine;
    auto* p = SceneObject::Create("o")->AddComponent<Probe>();
    LogCapture log;
    MethodArg number[] = {3.0};
    EXPECT_FALSE(TypeRegistry::Invoke(*p, "Say"));
    EXPECT_FALSE(TypeRegistry::Invoke(*p, "Say", number));
    EXPECT_FALSE(TypeRegistry::Invoke(*p, "Jump"));
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{"Cannot invoke Probe.Say on 'o': expects 1 argument(s), got 0",
                                        "Cannot invoke Probe.Say on 'o': expected a string, got a number",
                                        "No operation 'Jump' on Probe 'o'"}));
}

TEST(AuthoredEvent, RunsAuthoredCallsInOrderThenListenersAndSkipsDestroyedTargets) {
    Engine engine;
    std::vector<std::string> order;
    auto* a = SceneObject::Create("a")->AddComponent<Probe>();
    auto* b = SceneObject::Create("b")->AddComponent<Probe>();
    AuthoredEvent ev;
    ev.calls.push_back({Ref<Object>(a), "Say", {std::string("first")}});
    ev.calls.push_back({Ref<Object>(b), "Poke", {}});
    // Builds its text from what the authored calls changed, so "first" and 1 prove that both had
    // run before the listener did.
    ev.AddListener([&] { order.push_back("listener:" + a->heard + ":" + std::to_string(b->pokes)); });
    ev.Invoke();
    EXPECT_EQ(order, std::vector<std::string>{"listener:first:1"});
    DestroyImmediate(b->sceneObject());
    // The listener reads b, which has just been destroyed, so it must be gone before the event is
    // raised again. The second Invoke then runs Say on a and passes over the call whose target no
    // longer exists.
    ev.RemoveAllListeners();
    ev.Invoke();
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(ev.calls.size(), 2u) << "RemoveAllListeners leaves the authored calls";
}

}  // namespace

namespace {

TEST_F(FieldKinds, FieldsAreSetAndReadByName) {
    TypeRegistry::SetField(*probe, "label", "by name", ctx);
    TypeRegistry::SetField(*probe, "enabled", false, ctx);
    EXPECT_EQ(probe->label, "by name");
    EXPECT_FALSE(probe->enabled());
    EXPECT_EQ(TypeRegistry::GetField(*probe, "label", ctx), "by name");
    // Nothing has set size, so this is the class default; a name the type doesn't have reads as
    // null and doesn't throw.
    EXPECT_EQ(TypeRegistry::GetField(*probe, "size", ctx), json({1, 2}));
    EXPECT_TRUE(TypeRegistry::GetField(*probe, "nothing", ctx).is_null());
    try {
        TypeRegistry::SetField(*probe, "count", "many", ctx);
        FAIL();
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), "test.scene.json: $.count: expected an integer, got a string");
    }
    // 7 is the class default: the value is checked before anything is stored.
    EXPECT_EQ(probe->count, 7) << "a refused value leaves the field alone";
}

}  // namespace
