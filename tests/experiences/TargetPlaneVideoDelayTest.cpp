/*
 * Follows a group of video planes as TargetPlaneVideoDelay shuffles them and fades them in and out
 * in turn. Planes builds the group switched off, Start wires the component and switches it on, and
 * the tests then step the scene. What happened is read from three places: the shuffled
 * videoPlayers list, each plane's material alpha, and the log lines that name the plane being
 * prepared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "experiences/PageScene.h"
#include "experiences/TargetPlaneVideoDelay.h"
#include "platform/core/Random.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Prepared() cuts this prefix off the log messages, so what follows it must be the plane's name
// alone.
constexpr const char* kPreparing = "Preparing video: ";

// A group of planes, each a video player drawing into its renderer's material.
struct Planes {
    PageScene s;
    SceneObject* group = nullptr;
    std::vector<VideoPlayer*> players;
    // All the planes start with this one material. They can fade separately only once each has a
    // material of its own.
    std::shared_ptr<Material> shared = std::make_shared<Material>("Universal Render Pipeline/Unlit", "Plane");

    explicit Planes(int count, uint64_t seed = 7) {
        // Seeded after the scene member is built and before Start, so the shuffle depends on this
        // seed.
        Random::InitState(seed);
        group = SceneObject::Create("Planes");
        // Off while it is filled, so that no plane or component starts with half its fields set.
        group->SetActive(false);
        for (int i = 0; i < count; ++i) {
            SceneObject* o = PageScene::Child(group, "Plane" + std::to_string(i));
            o->AddComponent<MeshRenderer>()->set_sharedMaterial(shared.get());
            auto* p = o->AddComponent<VideoPlayer>();
            p->playOnAwake = false;
            p->set_url(std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/media/video/fixtures/numbered.mp4");
            players.push_back(p);
        }
    }
    // The players and the visible time are set before the group is switched on; the shuffle has
    // already happened when this returns.
    TargetPlaneVideoDelay* Start(float visibleTime = 0.5f) {
        auto* d = group->AddComponent<TargetPlaneVideoDelay>();
        for (auto* p : players) d->videoPlayers.emplace_back(p);
        d->visibleTime = visibleTime;
        group->SetActive(true);
        return d;
    }
    // Reads whichever material the renderer currently uses, so it follows the plane to its own
    // copy.
    static float Alpha(const VideoPlayer* p) {
        return p->GetComponent<MeshRenderer>()->sharedMaterial()->GetColor("_BaseColor").w;
    }
    // Gives the plane names in the order they were prepared, with repeats when the sequence comes
    // round again.
    std::vector<std::string> Prepared() const {
        std::vector<std::string> names;
        for (const std::string& m : s.log.Messages())
            if (m.rfind(kPreparing, 0) == 0) names.push_back(m.substr(std::string(kPreparing).size()));
        return names;
    }
};

TEST(TargetPlaneVideoDelay, ShowsThePlanesOneAfterAnotherInItsShuffledOrder) {
    Planes planes(3);
    TargetPlaneVideoDelay* d = planes.Start();
    std::vector<std::string> order;
    for (auto& p : d->videoPlayers) order.push_back(p->sceneObject()->name());
    // A set drops duplicates, so a size of 3 proves that the shuffle neither lost nor doubled a
    // plane.
    ASSERT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 3u) << "a shuffle of the same planes";
    for (auto* p : planes.players) EXPECT_EQ(Planes::Alpha(p), 0.0f) << "invisible until shown";

    VideoPlayer* first = d->_videoPlayerRenderers[0].first.get();
    float firstPeak = 0.0f;
    int bothVisible = 0;
    bool firstStoppedAfterFading = false;
    for (int frame = 0; frame < 240; ++frame) {  // 4 s
        planes.s.Step();
        firstPeak = std::max(firstPeak, Planes::Alpha(first));
        int visible = 0;
        for (auto* p : planes.players) visible += Planes::Alpha(p) > 0.0f;
        bothVisible += visible >= 2;
        // The peak must have been reached first; otherwise the alpha of 0 before the plane is ever
        // shown would already count. The missing decoder shows that the video was stopped, not
        // just made invisible.
        if (firstPeak == 1.0f && Planes::Alpha(first) == 0.0f && !first->hasDecoder())
            firstStoppedAfterFading = true;
    }
    const auto prepared = planes.Prepared();
    // Asserted, not expected, because the fourth name is read below.
    ASSERT_GE(prepared.size(), 4u);
    EXPECT_EQ(prepared[0], order[0]);
    EXPECT_EQ(prepared[1], order[1]);
    EXPECT_EQ(prepared[2], order[2]);
    EXPECT_EQ(prepared[3], order[0]) << "and round again";
    // Equal counts mean that every preparation begun in the four seconds also finished.
    EXPECT_EQ(planes.s.log.Count("Video prepared!"), static_cast<int>(prepared.size()));
    EXPECT_EQ(firstPeak, 1.0f);
    EXPECT_GT(bothVisible, 0) << "the next plane comes while the previous one is still shown";
    EXPECT_TRUE(firstStoppedAfterFading);
}

TEST(TargetPlaneVideoDelay, ShufflesWithTheEnginesRandomNumbers) {
    std::set<std::vector<std::string>> orders;
    // Any single seed may give any order, so the test only asks that six seeds do not all agree on
    // four planes.
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        Planes planes(4, seed);
        TargetPlaneVideoDelay* d = planes.Start();
        std::vector<std::string> order;
        for (auto& p : d->videoPlayers) order.push_back(p->sceneObject()->name());
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 1u);
}

TEST(TargetPlaneVideoDelay, InactivePlanesAreLeftOutAndWithNoneItWaitsForNothing) {
    Planes planes(2);
    // The planes themselves are switched off, so they stay inactive when Start switches the group
    // on.
    for (auto* p : planes.players) p->sceneObject()->SetActive(false);
    TargetPlaneVideoDelay* d = planes.Start();
    EXPECT_TRUE(d->_videoPlayerRenderers.empty());
    planes.s.Step(60);
    EXPECT_TRUE(planes.Prepared().empty());
}

TEST(TargetPlaneVideoDelay, WhenDestroyedItReleasesThePlanesTexturesAndMaterials) {
    Planes planes(2);
    auto target = std::make_shared<RenderTexture>(32, 32, 0);
    VideoPlayer* p = planes.players[0];
    p->targetTexture = target;
    auto* renderer = p->GetComponent<MeshRenderer>();
    p->targetMaterialRenderer = renderer;
    TargetPlaneVideoDelay* d = planes.Start();
    // Created by hand so that its release can be seen: a texture that never existed would pass the
    // check below too.
    target->Create();
    // A Ref does not keep the material alive; it turns false once the material is destroyed.
    Ref<Material> own(renderer->material());
    planes.s.Step(30);
    DestroyImmediate(d);
    planes.s.Step();
    EXPECT_FALSE(target->IsCreated());
    EXPECT_FALSE(own) << "the plane's own material is destroyed";
    // Only what the planes drew with is released; the renderer belongs to the plane and stays.
    EXPECT_TRUE(renderer->IsAlive());
}

}  // namespace
