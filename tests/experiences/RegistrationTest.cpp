/*
 * Looks up components and their members in the type registry by the names that content uses. Each
 * case names a type and a member; an operation is searched for on the type's description, a field
 * on a freshly created component of that type. Only strings tie these cases to the components, so
 * a member renamed or dropped in its registration still compiles and fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/content/TypeRegistry.h"

using namespace arbook;

namespace {
// A type and member name as content spells them. An empty member name stands for a component that
// has nothing to set.
struct Member {
    const char* type;
    const char* name;
    // Chooses the lookup: true for a method that events can call, false for a field that content
    // can fill in.
    bool operation;
};
void PrintTo(const Member& m, std::ostream* os) { *os << m.type << "." << m.name; }
class Registered : public ::testing::TestWithParam<Member> {};
}  // namespace

// Content authors these fields and binds events to these operations by name.
TEST_P(Registered, ContentReachesTheMemberByName) {
    const Member& m = GetParam();
    const TypeInfo* info = TypeRegistry::Find(m.type);
    ASSERT_NE(info, nullptr) << m.type;
    if (m.operation) {
        // The type's description is enough to find a method, so no component is created for these
        // cases.
        EXPECT_NE(TypeRegistry::FindMethod(*info, m.name), nullptr);
        return;
    }
    auto component = TypeRegistry::CreateComponent(m.type);
    ASSERT_NE(component, nullptr);
    if (!*m.name) return;  // a marker: content only attaches it
    // A field is found on an actual object, so the component is first converted to the type that
    // the description belongs to.
    EXPECT_TRUE(TypeRegistry::FindField(*info, TypeRegistry::AsType(*info, *component), m.name));
}

INSTANTIATE_TEST_SUITE_P(
    Experiences, Registered,
    ::testing::Values(
        Member{"ModelExperience", "enableOnIntroComplete", false},
        Member{"ModelExperience", "TurnOffCurrentModel", true},
        Member{"ModelExperience", "ManageModelParticles", true}, Member{"InteractiveModel", "model", false},
        Member{"InteractiveModel", "spin", false}, Member{"InteractiveModel", "secondsPerRevolution", false},
        Member{"InteractiveModel", "scaleInTime", false}, Member{"InteractiveModel", "audioID", false},
        Member{"InteractiveModel", "delayTime", false}, Member{"InteractiveModel", "TurnOffModel", true},
        Member{"ScaleModel1D", "axis", false}, Member{"ScaleModel1D", "tweenType", false},
        Member{"ScaleModel1D", "ScaleIn", true}, Member{"ScaleModel1D", "ZeroOutModel", true},
        Member{"ScaleModel2D", "tweenDuration", false}, Member{"ScaleModel2D", "ScaleOut", true},
        Member{"ScaleModel2D", "ScaleInIdentity", true}, Member{"ScaleModel2D", "Scale", true},
        Member{"StretchIn", "timeToScaleIn", false}, Member{"StretchIn", "ScaleIn", true},
        Member{"ResizeOutline", "", false}, Member{"AudioExperience", "TurnOffCurrentAudio", true},
        Member{"InteractiveAudio", "audioID", false}, Member{"InteractiveAudio", "TurnOffAudio", true},
        Member{"PopupExperience", "TurnOnExperience", true}, Member{"InteractivePopup", "pivot", false},
        Member{"InteractivePopup", "targetRotation", false},
        Member{"InteractivePopup", "popupAnimationTime", false}, Member{"PopUp", "rotateTime", false},
        Member{"ScienceExperience", "playableDirector", false},
        Member{"ScienceExperience", "scienceTimeline", false},
        Member{"InteractiveSciencePopup", "professor", false},
        Member{"InteractiveSciencePopup", "professorAnchor", false},
        Member{"InteractiveSciencePopup", "MoveToAnchor", true},
        Member{"ButtonExperience", "TurnOffCurrentButton", true},
        Member{"InteractiveButton", "buttonPlaying", false},
        Member{"InteractiveExperienceTrigger", "Clicked", true}, Member{"IntroExperience", "models", false},
        Member{"LabExperience", "", false}),
    [](const auto& info) {
        // Gives names such as InteractiveModel_spin, and plain ResizeOutline where there is no
        // member. The type has to be part of the name because members such as audioID occur in
        // several types and test names must be unique.
        return std::string(info.param.type) + (*info.param.name ? "_" : "") + info.param.name;
    });
