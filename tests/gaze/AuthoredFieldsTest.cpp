// Every component of the AR scene can be authored in JSON with the fields and operations the
// scene needs.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/content/TypeRegistry.h"

using namespace arbook;

namespace {

// Names are added to the caller's sets and bases are followed recursively, so a member inherited
// through several levels counts as the type's own. A base that isn't registered is skipped without
// an error, and its members then show up as missing in the checks below.
void Collect(const TypeInfo& info, std::set<std::string>& fields, std::set<std::string>& methods) {
    for (auto& f : info.fields) fields.insert(f.name);
    for (auto& m : info.methods) methods.insert(m.name);
    for (auto& b : info.bases)
        if (const TypeInfo* base = TypeRegistry::Find(b.type)) Collect(*base, fields, methods);
}

// One row of the table. The lists name what must be present; extra members on the type are not
// reported, and an empty list checks nothing.
struct Authored {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> methods;
};

}  // namespace

TEST(AuthoredFields, ArSceneComponentsNameTheirFieldsAndOperations) {
    const Authored table[] = {
        {"ImageTargetManager",
         {"experiences"},
         {"AddTrackerData", "DisableAllTrackables", "SetNormalMode", "SetExtendedMode", "SetMultiMode"}},
        {"ExtendedTrackableEventHandler", {"targetName", "dataFileName", "storageType"}, {}},
        {"TestTrackableEventHandler", {"targetName", "dataFileName", "storageType"}, {}},
        {"ExperienceControl",
         {"linked", "numberOff", "playableDirector", "usesReticle", "resetExperienceOnTargetLost",
          "backButtonAnchorOverride"},
         {"TrackingFound", "TrackingLost", "PlayExperience", "SkipExperience", "TurnOnButtons",
          "TurnOffButtons", "ClearController"}},
        {"ContentExperience",
         {"enableOnIntroComplete", "vrWarningScreen", "models", "onTurnedOn", "onTargetLost"},
         {"TurnOnExperience", "IntroComplete", "ReloadContentObjects"}},
        {"GazeReticle",
         {"reticle", "selectionIndicator", "timeToComplete", "isOn"},
         {"ToggleOnOff", "Reset"}},
        {"GazeRaycast", {"cameraTransform", "layerMasks", "reticle", "debug", "debugSphere", "dist"}, {}},
        {"ReticleInteraction", {"hideOnEndHovering", "IsTriggered", "IsDisabled"}, {"ClearClickAction"}},
        {"InteractiveEvent",
         {"pageExperience", "IsTriggered", "IsDisabled", "delayTime", "onHoverStart", "onClicked"},
         {"TargetFound", "TargetLost"}},
    };
    for (const Authored& a : table) {
        const TypeInfo* info = TypeRegistry::Find(a.type);
        // Fatal on purpose: Collect needs a real TypeInfo. A missing type therefore ends the whole
        // test, and the rows after it are not checked.
        ASSERT_NE(info, nullptr) << a.type;
        // Fresh sets for each row, otherwise a name found on an earlier type would satisfy a later
        // one.
        std::set<std::string> fields, methods;
        Collect(*info, fields, methods);
        for (auto& f : a.fields) EXPECT_TRUE(fields.count(f)) << a.type << "." << f;
        for (auto& m : a.methods) EXPECT_TRUE(methods.count(m)) << a.type << "." << m << "()";
        // A type can be described in the registry and still not be creatable, so creation is
        // checked separately.
        EXPECT_NE(TypeRegistry::CreateComponent(a.type), nullptr) << a.type << " is made from content";
    }
}
