/*
 * Checks loading assets and building template instances by address, and how long they are kept.
 * The fixture writes a small book with a catalog that maps addresses to files, then opens it. A
 * request returns a handle at once, the work completes in a later engine.Step, and success or
 * failure is read from the handle. The held-asset count shows whether releasing handles and
 * instances really lets go of what they loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TextAsset.h"
#include "platform/content/addressables/Addressables.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using namespace arbook;
namespace fs = std::filesystem;

namespace {

class AddressablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        // Process id and test name keep tests that run at the same time out of each other's
        // directories.
        root = fs::temp_directory_path() / ("arbook-addr-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same name may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "assets");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the book is opened.
        std::ofstream(root / "project.json")
            << R"({"name": "t", "scenes": ["scenes/Main.scene.json"], "startScene": "Main"})";
        std::ofstream(root / "scenes/Main.scene.json") << R"({"objects": []})";
        std::ofstream(root / "assets/info.txt") << "Jupiter is big";
        fs::create_directories(root / "templates");
        std::ofstream(root / "templates/Room.template.json")
            << R"({"root": {"name": "Room", "transform": {"position": [0, 1, 2]}, "children": [{"name": "Wall"}]}})";
        // "planets/broken" is a known address whose file is never written, which separates a
        // failed load from a failed lookup.
        std::ofstream(root / "addressables.json")
            << R"({"planets/info": "assets/info.txt", "planets/broken": "assets/nothing.txt",
                  "rooms/gallery": "templates/Room.template.json"})";
        SceneManager::OpenBook(Book::Open(root.string()));
    }
    void TearDown() override {
        fs::remove_all(root);
        Log::SetStderr(true);
    }
    fs::path root;
    Engine engine;
};

TEST_F(AddressablesTest, AnAssetLoadCompletesInALaterFrameOnTheMainThread) {
    auto h = Addressables::LoadAssetAsync<TextAsset>("planets/info");
    int completed = 0;
    // Added before the step, so the count of 1 below shows that completion was reported exactly
    // once.
    h.OnCompleted([&] { ++completed; });
    EXPECT_FALSE(h.IsDone());
    engine.Step(1.0 / 60);
    ASSERT_TRUE(h.IsDone());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(h.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(h.PercentComplete(), 1.0f);
    ASSERT_NE(h.Result<TextAsset>(), nullptr);
    EXPECT_EQ(h.Result<TextAsset>()->text(), "Jupiter is big");
}

TEST_F(AddressablesTest, TheAssetIsFreedWhenTheLastHandleIsReleased) {
    auto a = Addressables::LoadAssetAsync<TextAsset>("planets/info");
    auto b = Addressables::LoadAssetAsync<TextAsset>("planets/info");
    engine.Step(1.0 / 60);
    // A weak pointer watches the asset without keeping it alive; a shared one would keep it from
    // ever expiring.
    std::weak_ptr<TextAsset> asset = a.Result<TextAsset>();
    // Two loads of one address share a single asset, so the count is 1 and not 2.
    EXPECT_EQ(Addressables::heldAssetCount(), 1);
    Addressables::Release(a);
    Addressables::Release(a);  // a second release of the same handle changes nothing
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(Addressables::heldAssetCount(), 1) << "the other handle still holds it";
    EXPECT_FALSE(asset.expired());
    Addressables::Release(b);
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
    EXPECT_TRUE(asset.expired());
}

TEST_F(AddressablesTest, UnknownAddressesAndBrokenAssetsFailNamingTheAddress) {
    for (const char* address : {"planets/none", "planets/broken"}) {
        SCOPED_TRACE(address);
        // A new capture per address, so the single error expected below belongs to this round
        // alone.
        LogCapture log;
        auto h = Addressables::LoadAssetAsync<TextAsset>(address);
        engine.Step(1.0 / 60);
        EXPECT_TRUE(h.IsDone());
        EXPECT_EQ(h.Status(), AsyncOperationStatus::Failed);
        EXPECT_EQ(h.Result<TextAsset>(), nullptr);
        auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(address), std::string::npos);
        EXPECT_EQ(Addressables::heldAssetCount(), 0);
    }
}

TEST_F(AddressablesTest, AnInstanceIsBuiltUnderItsParentInALaterFrameAndReleasedWithItsTemplate) {
    SceneObject* parent = SceneObject::Create("Zone");
    parent->transform()->set_position(Vec3(10, 0, 0));
    auto h = Addressables::InstantiateAsync("rooms/gallery", parent->transform());
    // Nothing is built during the call itself; the result stays null until the step.
    EXPECT_EQ(h.InstanceResult(), nullptr);
    engine.Step(1.0 / 60);
    ASSERT_EQ(h.Status(), AsyncOperationStatus::Succeeded);
    SceneObject* room = h.InstanceResult();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name(), "Room");
    EXPECT_EQ(room->transform()->parent(), parent->transform());
    EXPECT_EQ(room->transform()->position(), Vec3(10, 1, 2)) << "placed in the parent's local space";
    EXPECT_NE(room->transform()->Find("Wall"), nullptr);
    EXPECT_EQ(Addressables::heldAssetCount(), 1);
    // A refused release changes nothing: the parent and the room are still there for the next
    // call.
    EXPECT_FALSE(Addressables::ReleaseInstance(parent)) << "not an instance it built";
    EXPECT_TRUE(Addressables::ReleaseInstance(room));
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
    // The asset is let go at once, but the room is checked after another step, when it has left
    // both the handle and its parent.
    engine.Step(1.0 / 60);
    EXPECT_EQ(h.InstanceResult(), nullptr);
    EXPECT_EQ(parent->transform()->childCount(), 0);
}

TEST_F(AddressablesTest, AnInstanceFailsNamingTheAddressWhenItCannotBeBuilt) {
    struct Case {
        const char* address;
        bool parentGone;
    };
    // Three ways to fail: an address not in the catalog, an asset that is text and not a template,
    // and a valid template whose parent is gone.
    for (const Case& c :
         {Case{"rooms/none", false}, Case{"planets/info", false}, Case{"rooms/gallery", true}}) {
        SCOPED_TRACE(c.address);
        LogCapture log;
        SceneObject* parent = SceneObject::Create("Zone");
        auto h = Addressables::InstantiateAsync(c.address, parent->transform());
        // Destroyed between request and step, so the failure arises when the instance is due to be
        // built, and must not leave the loaded template held.
        if (c.parentGone) DestroyImmediate(parent);
        engine.Step(1.0 / 60);
        EXPECT_EQ(h.Status(), AsyncOperationStatus::Failed);
        EXPECT_EQ(h.InstanceResult(), nullptr);
        auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Messages());
        EXPECT_NE(errors[0].find(c.address), std::string::npos);
        EXPECT_EQ(Addressables::heldAssetCount(), 0);
    }
}

}  // namespace
