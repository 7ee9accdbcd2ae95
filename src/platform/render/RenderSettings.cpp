#include "platform/render/RenderSettings.h"

namespace arbook {

namespace {

// From above, left and behind the viewer, like the default sun of an empty scene in the original
// engine; the ambient is set so that a white surface facing away from it still reads as white
// paper in shade rather than as grey.
const Vec3 kSunDirection = glm::normalize(Vec3(0.32f, -0.77f, 0.55f));
const Color kSunColor{1.0f, 0.96f, 0.84f, 1.0f};
const Color kSky{0.52f, 0.54f, 0.58f, 1.0f};
const Color kGround{0.34f, 0.32f, 0.30f, 1.0f};

struct State {
    Color sky = kSky;
    Color ground = kGround;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

Color RenderSettings::ambientSkyColor() { return S().sky; }
void RenderSettings::set_ambientSkyColor(const Color& c) { S().sky = c; }
Color RenderSettings::ambientGroundColor() { return S().ground; }
void RenderSettings::set_ambientGroundColor(const Color& c) { S().ground = c; }
Vec3 RenderSettings::defaultLightDirection() { return kSunDirection; }
Color RenderSettings::defaultLightColor() { return kSunColor; }
void RenderSettings::Reset() { S() = State{}; }

}  // namespace arbook
