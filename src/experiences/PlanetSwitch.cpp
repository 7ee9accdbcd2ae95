/*
 * Turns a choice in a satellite drop-down into a text request. ChangeSatellites picks the
 * drop-down by planet name, reads its caption and passes that to the PlanetInfo on the main
 * camera. That PlanetInfo then reports the name to the PlanetSwitch it added itself, through
 * AssignPlanetCameraCoordinates.
 */
#include "experiences/PlanetSwitch.h"

#include "experiences/PlanetInfo.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PlanetSwitch, [](auto& t) {
    t.Field("planetName", &PlanetSwitch::planetName);
    t.Field("marsSatellites", &PlanetSwitch::marsSatellites);
    t.Field("jupiterSatellites", &PlanetSwitch::jupiterSatellites);
    t.Method("AssignPlanetCameraCoordinates", &PlanetSwitch::AssignPlanetCameraCoordinates);
    t.Method("ChangeSatellites", &PlanetSwitch::ChangeSatellites);
});

void PlanetSwitch::Start() { MainCamera = Engine::Get().FindWithTag("MainCamera"); }

void PlanetSwitch::AssignPlanetCameraCoordinates(std::string selectedPlanetName) {
    planetName = std::move(selectedPlanetName);
}

void PlanetSwitch::ChangeSatellites(std::string planet) {
    // Points at the field rather than the drop-down, so that an unset field can still be named in
    // the error below.
    const Ref<Dropdown>* chooser = planet == "Mars"      ? &marsSatellites
                                   : planet == "Jupiter" ? &jupiterSatellites
                                                         : nullptr;
    // Other planets have no drop-down here and are ignored without a message.
    if (!chooser) return;
    const std::string who = "PlanetSwitch on '" + TypeRegistry::DisplayName(*this) + "'";
    const char* field = chooser == &marsSatellites ? "marsSatellites" : "jupiterSatellites";
    Dropdown* d = chooser->get();
    if (!d || !d->captionText) {
        Log::Error(who + ": " + field + (d ? " has no caption text" : " is not set") +
                   "; no satellite to show");
        return;
    }
    // Looks again when Start found no camera or the one it found is gone.
    if (!MainCamera) MainCamera = Engine::Get().FindWithTag("MainCamera");
    PlanetInfo* info = MainCamera ? MainCamera->GetComponent<PlanetInfo>() : nullptr;
    if (!info) {
        Log::Error(who + ": the main camera has no PlanetInfo to show " + d->captionText->text() + " in");
        return;
    }
    info->LoadTextToScrollBar(d->captionText->text());
}

}  // namespace arbook
