// A zone whose surroundings come from addressable content.

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/SeuratZone.h"
#include "platform/content/addressables/Addressables.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class Zone : public ::testing::Test {
protected:
    // TripScene has already opened the book by the time this body runs, so the book is opened
    // again once the template and the address list are written.
    Zone() {
        s.book.dir.Write(
            "templates/Room.template.json",
            R"({"root": {"name": "Room", "transform": {"position": [0, 0, 3]}, "children": [{"name": "Wall"}]}})");
        s.book.dir.Write("addressables.json", R"({"gallery/room": "templates/Room.template.json"})");
        SceneManager::OpenBook(Book::Open(s.book.path()));
    }
    // The parent stands at z 10 and the template's root has a local z of 3, so a room correctly
    // placed under it is at 13 in the world. An address missing from the list makes the load fail.
    SeuratZone* MakeZone(const std::string& address) {
        parent = SceneObject::Create("Surroundings");
        parent->transform()->set_position(Vec3(0, 0, 10));
        return s.Add<SeuratZone>("Zone", [&](SeuratZone& z) {
            z.seuratAssetReference.address = address;
            z.seuratParent = parent->transform();
        });
    }
    TripScene s;
    SceneObject* parent = nullptr;
};

TEST_F(Zone, ItBuildsItsEnvironmentUnderItsParentOnceLoaded) {
    SeuratZone* zone = MakeZone("gallery/room");
    // Enabling only starts the load. The room is there within the next three frames, not at once.
    EXPECT_FALSE(zone->loadedSeurat);
    s.Step(3);
    ASSERT_TRUE(zone->loadedSeurat);
    EXPECT_EQ(zone->loadedSeurat->name(), "Room");
    EXPECT_EQ(zone->loadedSeurat->transform()->parent(), parent->transform());
    EXPECT_EQ(zone->loadedSeurat->transform()->position(), Vec3(0, 0, 13));
    EXPECT_TRUE(zone->seuratHandle.IsValid());
    int unloaded = 0;
    // The callback must run once, before the call returns, and the asset count of zero shows that
    // the zone held the only load.
    zone->UnloadSeuratAsset([&] { ++unloaded; });
    EXPECT_EQ(unloaded, 1);
    EXPECT_FALSE(zone->seuratHandle.IsValid());
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
}

TEST_F(Zone, AnAddressThatDoesNotResolveIsReportedNamingTheZoneAndTheField) {
    SeuratZone* zone = MakeZone("gallery/nowhere");
    s.Step(3);
    EXPECT_FALSE(zone->loadedSeurat);
    EXPECT_TRUE(s.log.ContainsSubstring("gallery/nowhere"));
    EXPECT_TRUE(s.log.ContainsSubstring("SeuratZone on 'Zone': seuratAssetReference"))
        << ::testing::PrintToString(s.log.Messages());
}

}  // namespace
