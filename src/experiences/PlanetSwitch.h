#pragma once
// Remembers the planet the information panel last showed, and shows the text of the satellite
// chosen in Mars's or Jupiter's drop-down.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class Dropdown;
class SceneObject;

class PlanetSwitch : public Component {
public:
    Ref<SceneObject> MainCamera;  // the object tagged "MainCamera", found before the first frame
    std::string planetName;       // the planet last shown
    Ref<Dropdown> marsSatellites;
    Ref<Dropdown> jupiterSatellites;

    void Start() override;
    void AssignPlanetCameraCoordinates(std::string selectedPlanetName);
    // "Mars" or "Jupiter": the chosen satellite's text in the main camera's PlanetInfo.
    void ChangeSatellites(std::string planet);
};

}  // namespace arbook
