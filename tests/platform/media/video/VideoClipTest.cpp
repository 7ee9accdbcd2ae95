/*
 * Loads video clips as book assets, through addresses and straight from disk, and checks what they
 * report and how long they live. A clip describes its file without holding a decoder; a player
 * opens one when it plays the clip and gives it up once the clip is released. Files that cannot be
 * played must fail when loaded. Sample videos, where installed, are compared with the counts
 * ffprobe gives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/AssetDatabase.h"
#include "platform/content/Book.h"
#include "platform/content/ContentError.h"
#include "platform/content/SceneManager.h"
#include "platform/content/addressables/Addressables.h"
#include "platform/media/video/VideoClip.h"
#include "platform/media/video/VideoDecoder.h"
#include "platform/media/video/VideoTestSupport.h"
#include "support/BookFiles.h"

using namespace arbook;
using namespace arbook::test;
namespace fs = std::filesystem;

namespace {

// A book whose assets/video folder holds the fixtures, with an address for each.
struct VideoBook {
    // Declared first and so destroyed last, after the bench and its players.
    arbook::testing::BookFiles files;
    VideoBench bench;
    VideoBook() {
        files.WriteBook(nlohmann::json::array());
        fs::create_directories(fs::path(files.root()) / "assets/video");
        for (const char* f : {"numbered.mp4", "truncated.mp4", "not-a-video.mp4"})
            fs::copy_file(VideoFixture(f), fs::path(files.root()) / "assets/video" / f);
        files.Write("addressables.json", {{"videos/numbered", "assets/video/numbered.mp4"},
                                          {"videos/truncated", "assets/video/truncated.mp4"},
                                          {"videos/missing", "assets/video/missing.mp4"}});
        // The videos and the address table are written before this, so the book finds them in
        // place when it is opened.
        SceneManager::OpenBook(Book::Open(files.root()));
        AssetDatabase::Get().set_root(files.root());
    }
};

TEST(VideoClip, LoadsAsAnAssetWithWhatTheFileHolds) {
    VideoBook book;
    auto clip = AssetDatabase::Get().Load<VideoClip>("assets/video/numbered.mp4");
    EXPECT_EQ(clip->originalPath(), "assets/video/numbered.mp4");
    EXPECT_EQ(clip->width(), 160);
    EXPECT_EQ(clip->height(), 96);
    EXPECT_EQ(clip->frameCount(), 90);
    EXPECT_DOUBLE_EQ(clip->frameRate(), 30.0);
    // 90 frames at 30 a second.
    EXPECT_DOUBLE_EQ(clip->length(), 3.0);
    EXPECT_EQ(clip->audioTrackCount(), 0);
    EXPECT_EQ(VideoDecoder::liveCount(), 0) << "a clip holds no decoder";
}

TEST(VideoClip, AFileThatIsNotAPlayableVideoFailsItsLoadNamingIt) {
    VideoBook book;
    // The three fail for different reasons: a file cut short, one that is not a video, and one
    // that does not exist. Each must be refused by the load itself, with the path in the error.
    for (const char* f :
         {"assets/video/truncated.mp4", "assets/video/not-a-video.mp4", "assets/video/missing.mp4"}) {
        SCOPED_TRACE(f);
        try {
            AssetDatabase::Get().Load<VideoClip>(f);
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what();
        }
    }
}

TEST(VideoClip, AnAddressableClipPlaysUntilItsHandleIsReleased) {
    VideoBook book;
    auto* p = book.bench.MakePlayer("numbered.mp4");
    auto handle = Addressables::LoadAssetAsync<VideoClip>("videos/numbered");
    // The player is given a bare pointer, so the handle alone keeps the clip alive. The player
    // starts on the fixture's own path and changes to the clip when the load completes, which is
    // by the end of the next step.
    handle.OnCompleted([&] { p->set_clip(handle.Result<VideoClip>().get()); });
    book.bench.Step();
    ASSERT_NE(p->clip(), nullptr);
    p->Play();
    book.bench.Step(10);
    EXPECT_TRUE(p->isPlaying());
    // The first of the ten steps prepares and nine run the clock: 9 / 60 = 0.15 s, times 30 is
    // 4.5, so frame 4.
    EXPECT_EQ(ReadNumber(p->texture(), NumberedClip::kBlock, NumberedClip::kBits), 4);
    // Drops the last hold on the clip. The player's clip reads null at once, but its decoder is
    // only given up in the next step.
    Addressables::Release(handle);
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
    EXPECT_EQ(p->clip(), nullptr) << "the released clip is gone";
    book.bench.Step();
    EXPECT_FALSE(p->hasDecoder());
    EXPECT_EQ(VideoDecoder::liveCount(), 0);
}

// Debian's opencv-doc sample videos, against what ffprobe makes of them.
class OpenCvSample : public ::testing::TestWithParam<const char*> {};

TEST_P(OpenCvSample, DecodesWithTheFrameCountAndSizeFfprobeReports) {
    const std::string path = std::string("/usr/share/doc/opencv-doc/examples/data/") + GetParam();
    if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed (Debian package opencv-doc)";
    const auto probe = FfprobeCounts(path);
    ASSERT_TRUE(probe.count("nb_read_frames") && probe.count("width")) << "ffprobe did not answer";
    std::string error;
    auto clip = VideoClip::Open(GetParam(), path, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->width(), probe.at("width"));
    EXPECT_EQ(clip->height(), probe.at("height"));
    // nb_frames is the count the container states, while nb_read_frames, used further down, is
    // what ffprobe counted by reading the stream. The two may differ, so each is compared with its
    // own counterpart.
    EXPECT_EQ(clip->frameCount(), probe.at("nb_frames"));

    // One step a frame: every picture is shown once.
    VideoBench b(1.0 / clip->frameRate());
    auto* p = b.MakePlayer(path);
    p->Play();
    int64_t shown = 0, last = -1;
    int steps = 0;
    // The limit on steps ends the loop if a clip never finishes; the count below then shows the
    // failure.
    while ((p->isPlaying() || !p->isPrepared()) && steps++ < 5000) {
        b.Step();
        // Counts changes of the frame number. It starts from -1, the number a player reports while
        // it has no picture, so steps before the first picture do not count.
        if (p->frame() != last) ++shown, last = p->frame();
    }
    EXPECT_EQ(shown, probe.at("nb_read_frames"));
    EXPECT_EQ(p->width(), probe.at("width"));
    EXPECT_EQ(p->texture()->height(), probe.at("height"));
}

INSTANTIATE_TEST_SUITE_P(Files, OpenCvSample, ::testing::Values("vtest.avi", "Megamind.avi"),
                         [](const auto& info) {
                             // A test name may not hold a dot, so vtest.avi becomes vtest.
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
