/*
 * Checks the trackable's found and lost events and the hiding of its preview mesh. Two tests run
 * pages through ArScene, and the last uses a bare handler with no scene to check the subscriber
 * list itself.
 */
#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "tracking/ArScene.h"
#include "tracking/TestTrackableEventHandler.h"

using namespace arbook;
using namespace arbook::testing;

TEST(ExtendedTrackableEventHandler, FoundIsRaisedAfterThePageMovedToThePose) {
    ArScene ar;
    SceneObject* page = ar.AddPage("A", {}, 0);
    // Starts away from the expected pose, so the test also fails if the event is never raised.
    Vec3 seenAt{-1};
    page->GetComponent<ExtendedTrackableEventHandler>()->TrackingFound.Subscribe(
        [&] { seenAt = page->transform()->position(); });
    ar.Open("A");
    ar.Step();
    EXPECT_NEAR(glm::distance(seenAt, Vec3(0, 0, 0.5f)), 0.0f, 1e-5f);
}

TEST(ExtendedTrackableEventHandler, HidesItsPreviewMeshUnlessItIsTheTestHandler) {
    ArScene ar;
    SceneObject* page = SceneObject::Create(*ar.scene, "Page");
    auto* pageMesh = page->AddComponent<MeshRenderer>();
    page->AddComponent<ExtendedTrackableEventHandler>();
    SceneObject* test = SceneObject::Create(*ar.scene, "TestPage");
    auto* testMesh = test->AddComponent<MeshRenderer>();
    test->AddComponent<TestTrackableEventHandler>();
    ar.Open("-");
    EXPECT_FALSE(pageMesh->enabled());
    EXPECT_TRUE(testMesh->enabled());
}

TEST(ExtendedTrackableEventHandler, EventsReachEverySubscriberAndNoneWithoutThem) {
    ExtendedTrackableEventHandler handler;
    handler.TrackingLost.Raise();  // no subscriber: nothing happens

    std::vector<std::string> calls;
    int second = 0;
    // The first subscriber removes the second while the event is being raised. The second must be
    // skipped in that same round and the third still reached. The id is captured by reference
    // because it is assigned only on the later Subscribe.
    handler.TrackingLost.Subscribe([&] {
        calls.push_back("first");
        handler.TrackingLost.Unsubscribe(second);
    });
    second = handler.TrackingLost.Subscribe([&] { calls.push_back("second"); });
    handler.TrackingLost.Subscribe([&] { calls.push_back("third"); });
    handler.TrackFail();
    // In the second round the id is already gone, so removing it again must change nothing: two
    // subscribers remain.
    handler.TrackFail();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "first", "third"}));
    EXPECT_EQ(handler.TrackingLost.subscriberCount(), 2);
}
