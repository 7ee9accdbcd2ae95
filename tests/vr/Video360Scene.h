#pragma once
// The 360 video scene built in code: the VR frame of VrScene, a sphere of radius 10 around the
// head that shows the scene's video player (material override), the head's GyroController
// turning the sphere, and the Video360SceneManager that returns to "AR_Main". The book maps
// "360/cube" to the six coloured faces, "360/flat" to a clip that is not 2:1 and "360/broken" to a
// file that is no video.

#include <memory>
#include <string>

#include "VrScene.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/render/EquirectangularSphere.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "vr/Video360SceneManager.h"

namespace arbook::testing {

inline std::string VrFixture(const std::string& name) {
    return std::string(ARBOOK_SOURCE_DIR) + "/tests/vr/fixtures/" + name;
}

inline std::map<std::string, std::string> Video360Clips() {
    return {{"360/cube", VrFixture("cube360.mp4")},
            {"360/flat", VrFixture("flat.mp4")},
            {"360/broken", VrFixture("not-a-video.mp4")}};
}

// Puts the values the portals hand over back to their defaults.
inline void ResetVideo360Statics() {
    Video360SceneManager::video.reset();
    Video360SceneManager::HandOver(std::string());
}

class Video360Scene {
public:
    explicit Video360Scene(DisplayMode mode = DisplayMode::Mono, VrSceneOptions options = {})
        : vr(mode, options), book({"AR_Main"}, Video360Clips()) {}

    // Adds the sphere and the manager; their Start runs in the next step.
    void Build() {
        sphere = SceneObject::Create("Sphere");
        sphere->transform()->set_localScale(Vec3(20));
        material = std::make_unique<Material>("Unlit/Texture");
        sphere->AddComponent<MeshRenderer>()->set_sharedMaterial(material.get());
        sphere->AddComponent<EquirectangularSphere>();
        player = sphere->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->renderMode = VideoRenderMode::MaterialOverride;
        vr.head->GetComponent<GyroController>()->sphere = sphere->transform();
        SceneObject::Create("Audio")->AddComponent<AudioManager>();
        SceneObject* o = SceneObject::Create("Video360SceneManager");
        o->SetActive(false);
        manager = o->AddComponent<Video360SceneManager>();
        manager->player = player;
        o->SetActive(true);
    }

    // Steps until the book's AR scene is open; the seconds it took, or -1.
    double SecondsUntilBook(double limit) {
        for (int f = 1; f <= int(limit * 60); ++f) {
            vr.Step();
            if (TargetBook::Active() == "AR_Main") return f / 60.0;
        }
        return -1;
    }

    std::unique_ptr<Material> material;  // outlives the scene that draws with it
    VrScene vr;
    TargetBook book;
    SceneObject* sphere = nullptr;
    VideoPlayer* player = nullptr;
    Video360SceneManager* manager = nullptr;
};

}  // namespace arbook::testing
