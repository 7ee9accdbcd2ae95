/*
 * Manages the InteractiveVideo items below a page: it shows and hides them, stops the one playing
 * and forwards a lost target. Awake collects the items and hands each a pointer back to this
 * object. Outlines and portals are switched together by ManageVideoParticles, which reaches the
 * portals through the type registry alone.
 */
#include "experiences/VideoExperience.h"

#include <typeindex>

#include "experiences/InteractiveVideo.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VideoExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Method("TurnOffCurrentVideo", &VideoExperience::TurnOffCurrentVideo);
    t.Method("ManageVideoParticles", &VideoExperience::ManageVideoParticles);
});

namespace {

// The portals live in the VR module, built after this one: they are found by their registered
// type names (a subclass counts as its base) and switched by their operations' names.
constexpr const char* kPortalTypes[] = {"InteractiveVideo360", "InteractiveVR", "InteractiveVRLab"};

// Walks the registered bases depth first, so indirect bases count too: for a type derived from a
// subclass of InteractiveVR, the match comes two levels down. A type without registration matches
// nothing.
bool IsA(const TypeInfo* info, std::type_index target) {
    if (!info) return false;
    if (info->type == target) return true;
    for (const BaseInfo& b : info->bases)
        if (IsA(TypeRegistry::Find(b.type), target)) return true;
    return false;
}

}  // namespace

void VideoExperience::Awake() {
    videoArray.clear();
    for (InteractiveVideo* item : GetComponentsInChildren<InteractiveVideo>(true)) {
        videoArray.emplace_back(item);
        item->SetVideoControl(this);
    }
}

void VideoExperience::TurnOnExperienceBehavior() {
    ReticleSwitch::Toggle(true);
    for (auto& item : videoArray)
        if (item) item->sceneObject()->SetActive(true);
}

void VideoExperience::TurnOffExperienceBehavior() {
    ReticleSwitch::Toggle(false);
    // Playing videos are turned off while their objects are still active; deactivation follows.
    TurnOffCurrentVideo();
    for (auto& item : videoArray)
        if (item) item->sceneObject()->SetActive(false);
}

// Only stops playback; the items stay shown and the reticle is left as it is.
void VideoExperience::ResetExperienceBehavior() { TurnOffCurrentVideo(); }

void VideoExperience::TargetLostBehavior() {
    ReticleSwitch::Toggle(false);
    for (auto& item : videoArray)
        if (item) item->TargetLost();
}

void VideoExperience::TurnOffCurrentVideo() {
    for (auto& item : videoArray)
        if (item && item->videoPlaying()) item->TurnOffVideo();
}

void VideoExperience::ManageVideoParticles(bool particleState) {
    for (auto& item : videoArray)
        if (item && item->outline) item->outline->SetActive(particleState);
    // One list, taken before any call, serves all the portal types. It covers active objects only,
    // so portals on inactive ones are not switched.
    const std::vector<Component*> active = GetComponentsInChildren<Component>(false);
    for (const char* name : kPortalTypes) {
        const TypeInfo* portal = TypeRegistry::Find(name);
        // A portal type that is not registered is skipped, so the page works without the VR
        // module.
        if (!portal) continue;
        for (Component* c : active)
            if (c->IsAlive() && IsA(TypeRegistry::FindFor(*c), portal->type))
                TypeRegistry::Invoke(*c, particleState ? "Enable" : "Disable");
    }
}

}  // namespace arbook
