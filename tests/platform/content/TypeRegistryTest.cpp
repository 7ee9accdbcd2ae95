#include <gtest/gtest.h>

#include "platform/content/AuthoredEvent.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

using namespace arbook;

namespace {

enum class Mood { Calm, Busy };

class Dial : public Component {
public:
    float speed = 2.5f;
    Mood mood = Mood::Calm;
    std::vector<int> stops;
    int presses = 0;
    std::string lastLabel;
    void Press() { ++presses; }
    void Label(const std::string& s) { lastLabel = s; }
};

}  // namespace

ARBOOK_REGISTER_ENUM(Mood, {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}});
ARBOOK_REGISTER_COMPONENT(Dial, [](auto& t) {
    t.Field("speed", &Dial::speed);
    t.Field("mood", &Dial::mood);
    t.Field("stops", &Dial::stops);
    t.Method("Press", &Dial::Press);
    t.Method("Label", &Dial::Label);
});

TEST(TypeRegistry, CreatedComponentsKnowTheirTypeName) {
    auto c = TypeRegistry::CreateComponent("Dial");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->typeName(), "Dial");
    EXPECT_EQ(TypeRegistry::CreateComponent("Nope"), nullptr);
}

TEST(TypeRegistry, InvokesOperationsByName) {
    Engine engine;
    auto* o = SceneObject::Create("o");
    auto* d = o->AddComponent<Dial>();
    MethodArg label[] = {std::string("hi")};
    EXPECT_TRUE(TypeRegistry::Invoke(*d, "Press"));
    EXPECT_TRUE(TypeRegistry::Invoke(*o, "Label", label));
    EXPECT_EQ(d->presses, 1);
    EXPECT_EQ(d->lastLabel, "hi");
    LogCapture log;
    EXPECT_FALSE(TypeRegistry::Invoke(*d, "Label"));
    EXPECT_TRUE(log.Contains("Cannot invoke Dial.Label on 'o': expects 1 argument(s), got 0"));
}
