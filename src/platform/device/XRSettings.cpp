/*
 * Validates the headset's lens profile and defers device loads to the frame's input phase.
 * LoadDeviceByName stores the wanted name and requests the XRDeviceRefresh service, whose hook
 * calls Refresh to make that name the loaded one. Without an engine the name is loaded directly.
 * All of XRSettings' state is static, while FromSettings writes only to the profile its caller
 * passes.
 */
#include "platform/device/XRSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace arbook {

namespace {

// Applies loads once a frame, in the device refresh.
class XRDeviceRefresh : public EngineService {
public:
    explicit XRDeviceRefresh(Engine& engine) : engine_(engine) {
        hook_ = engine.AddPhaseHook(FramePhase::Input, [] { XRSettings::Refresh(); });
    }
    // The hook is tied to this service's lifetime, so it is removed from the same engine that
    // added it.
    ~XRDeviceRefresh() override { engine_.RemovePhaseHook(hook_); }

private:
    Engine& engine_;
    int hook_ = 0;
};

float Distorted(const ViewerProfile& p, float r) { return r * (1 + p.k1 * r * r + p.k2 * r * r * r * r); }
// The derivative of Distorted with respect to r; the lens pushes points outwards wherever it is
// positive.
float Slope(const ViewerProfile& p, float r) { return 1 + 3 * p.k1 * r * r + 5 * p.k2 * r * r * r * r; }

}  // namespace

std::string ViewerProfile::FromSettings(const nlohmann::json& settings, ViewerProfile& out) {
    if (!settings.is_object() || !settings.contains("ViewerProfile")) return {};
    const nlohmann::json& j = settings["ViewerProfile"];
    if (!j.is_object()) return "settings.ViewerProfile: expected {\"k1\", \"k2\", \"fieldOfView\"}";
    // Starts from the defaults, so absent keys keep them, and collects values locally so that a
    // failure leaves out untouched.
    ViewerProfile p;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string at = "settings.ViewerProfile." + it.key();
        float* field = it.key() == "k1"            ? &p.k1
                       : it.key() == "k2"          ? &p.k2
                       : it.key() == "fieldOfView" ? &p.fieldOfView
                                                   : nullptr;
        if (!field) return at + ": unknown key (k1, k2, fieldOfView)";
        if (!it->is_number() || !std::isfinite(it->get<double>())) return at + ": expected a number";
        *field = it->get<float>();
    }
    // Both limits are allowed. They keep the half angle between 10 and 80 degrees, where the
    // tangent below is finite and positive.
    if (!(p.fieldOfView >= kMinFieldOfView && p.fieldOfView <= kMaxFieldOfView))
        return "settings.ViewerProfile.fieldOfView: expected degrees from " +
               std::to_string(int(kMinFieldOfView)) + " to " + std::to_string(int(kMaxFieldOfView)) +
               ", got " + std::to_string(p.fieldOfView);
    // Across the eye's view (and its corners, well beyond the edge) the lens must keep pushing
    // points outwards; a polynomial that turns back would fold the picture over itself.
    const float edge = std::tan(p.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    // Twice the edge's tangent. For the default 80 degrees the edge is tan 40, about 0.839, and
    // the reach about 1.678.
    const float reach = 2.0f * edge;
    // Tests the slope at 201 evenly spaced radii, both ends included, each step being a hundredth
    // of the edge.
    for (int i = 0; i <= 200; ++i) {
        const float r = reach * float(i) / 200.0f;
        if (Slope(p, r) <= 0)
            return "settings.ViewerProfile.k1, settings.ViewerProfile.k2: the distortion folds back within "
                   "the "
                   "field of view (1 + 3 k1 r^2 + 5 k2 r^4 must stay above 0)";
    }
    // Some radius within reach must land on the edge once distorted. The default lens takes 1.678
    // to about 5.84, far past 0.839.
    if (Distorted(p, reach) < edge)
        return "settings.ViewerProfile.k1, settings.ViewerProfile.k2: the distortion never reaches the edge "
               "of the "
               "field of view";
    out = p;
    return {};
}

void XRSettings::LoadDeviceByName(const std::string& name) {
    Engine* engine = Engine::Current();
    if (!engine) {
        loaded_ = name;
        // Drops an older request still waiting, which a later Refresh would otherwise load over
        // this name.
        hasPending_ = false;
        return;
    }
    engine->Service<XRDeviceRefresh>();
    // Only one request is kept: a second call before the next refresh replaces the first, and
    // loadedDeviceName() reports the old device until then.
    pending_ = name;
    hasPending_ = true;
}

bool XRSettings::IsCardboard(const std::string& name) {
    static const std::string kCardboard = "cardboard";
    // The lengths must match first, because std::equal reads as many characters from kCardboard as
    // name has. The cast is needed since tolower is undefined for negative char values.
    return name.size() == kCardboard.size() &&
           std::equal(name.begin(), name.end(), kCardboard.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

void XRSettings::Refresh() {
    if (!hasPending_) return;
    hasPending_ = false;
    // Asking for the device already loaded uses up the request without logging another load.
    if (pending_ == loaded_) return;
    loaded_ = pending_;
    Log::Info(loaded_.empty() ? "XR device unloaded" : "XR device loaded: " + loaded_);
}

void XRSettings::Reset() {
    loaded_.clear();
    pending_.clear();
    hasPending_ = false;
    enabled_ = false;
    profile_ = ViewerProfile{};
}

}  // namespace arbook
