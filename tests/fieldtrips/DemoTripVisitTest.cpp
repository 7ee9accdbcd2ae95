// The demo book's field trips as a child takes them, in mono and in headset mode: the page found
// with one portal in the middle of the view, the gaze on it, the trip with the head the demo runs
// use (the book's input/trip-<trip>.json), what the trip shows checked while it runs, the back
// button, and the page again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <tuple>

#include "TripScene.h"
#include "fieldtrips/CaveVRStalactite.h"
#include "fieldtrips/ConstellationTrigger.h"
#include "fieldtrips/FutureRocketLaunch.h"
#include "fieldtrips/ParachuteManager.h"
#include "fieldtrips/PolaroidSlide.h"
#include "fieldtrips/SafariVRAnimal.h"
#include "platform/content/Book.h"
#include "platform/core/Application.h"
#include "platform/device/GyroscopeService.h"
#include "platform/device/Permissions.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/replay/ReplayImageTracker.h"
#include "tracking/ExperienceControl.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Plays whole trips of the demo book in a real engine at 60 steps a second, with the camera and
// the head replayed from the book's files. Each TripCase gives a trip, the page its portal stands
// on, log lines to expect in order and timed checks, and the suite runs every case in two display
// modes. The test loads AR_Main, notes the frame at which the trip's scene becomes active, runs
// the checks counted from there and stops when AR_Main is active again. The captured log is judged
// only after the engine is gone.
const std::string kBook = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    // This check does not stop the function. Parsing an unopened file then throws, but the path is
    // already in the test's output.
    EXPECT_TRUE(in) << path;
    return nlohmann::json::parse(in);
}

// The synthetic camera's path as the replay tracker's script: each key's pose held until the
// next key (the page is where the camera sees it; the tracker is polled only in the AR scene).
std::string ReplayOf(const nlohmann::json& path, const std::string& id) {
    nlohmann::json frames = nlohmann::json::array();
    const auto& keys = path["keys"];
    for (size_t i = 0; i < keys.size(); ++i) {
        const int from = keys[i]["frame"];
        // A range ends one frame before the next key: keys at 1 and 90 give "1-89" and
        // "90-100000". The keys must therefore be in ascending order. The last end is far beyond
        // the 4200 frames the test can run.
        const int to = i + 1 < keys.size() ? keys[i + 1]["frame"].get<int>() - 1 : 100000;
        nlohmann::json tracked = nlohmann::json::array();
        // A key without a page still gets its range, with nothing tracked in it, which is how the
        // page is out of sight for a while.
        if (!keys[i]["page"].is_null())
            tracked.push_back({{"name", keys[i]["page"]},
                               {"id", id},
                               {"position", keys[i]["position"]},
                               {"rotation", keys[i]["rotation"]}});
        frames.push_back({{"frames", std::to_string(from) + "-" + std::to_string(to)}, {"tracked", tracked}});
    }
    return nlohmann::json{{"frames", frames}}.dump();
}

// Looks for `wanted` as a subsequence, so other lines may stand between. For lines A, x, B the
// list A, B passes and B, A fails. Stepping past each match means a line wanted twice must occur
// twice, and an empty list passes.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    auto at = lines.begin();
    for (auto& w : wanted) {
        at = std::find(at, lines.end(), w);
        if (at == lines.end()) return false;
        ++at;
    }
    return true;
}

template <class T>
std::vector<T*> All() {
    return Engine::Get().FindObjectsOfType<T>(true);
}

SceneObject* Named(const std::string& name) { return Engine::Get().Find(name); }

// A moment of the trip, in seconds from its first frame, and what must be so then.
struct Moment {
    // Turned into frames at 60 a second, so 7.0 falls due 420 frames after the trip's first.
    // Moments must be listed in ascending order, since the loop looks only at the next one and a
    // late one in front would hold back the rest.
    double at;
    std::function<void()> check;
};

struct TripCase {
    std::string trip;          // the scene
    std::string page, pageId;  // the page its portal stands on, and its id in the data set
    std::string pageController;
    std::vector<std::string> story;  // log lines in this order
    std::vector<Moment> moments;
};

void PrintTo(const TripCase& c, std::ostream* os) { *os << c.trip; }

std::string Lower(std::string s) {
    // The parameter is `unsigned char` because `tolower` is undefined for negative values, which a
    // plain `char` can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return s;
}

using TripInMode = std::tuple<TripCase, DisplayMode>;

class DemoTrip : public ::testing::TestWithParam<TripInMode> {};

TEST_P(DemoTrip, FromItsPortalThroughTheTripAndBackToThePage) {
    const TripCase& c = std::get<0>(GetParam());
    const DisplayMode mode = std::get<1>(GetParam());
    Log::SetStderr(false);
    LogCapture log;
    // This and the resets below clear state that outlives an engine. Without them a case would
    // start with the display mode, permissions or page controller left by the one before.
    ResetVrStatics(mode);
    Screen::SetResolution(1280, 720);
    DeviceInfo::SetDisplayDensity(190, 190);
    Permissions::Reset();
    ExperienceControl::ClearController();
    ExperienceControl::lastExperience = 0;
    // -1 means not reached yet. The loop's conditions and the checks after it depend on that.
    int tripAt = -1, backAt = -1;
    size_t checked = 0;
    {
        // The engine lives only in this block, so the log examined below also contains whatever
        // its shutdown wrote.
        Engine engine;
        Application::set_streamingAssetsPath(kBook + "/packaged");
        // The files use lower-case trip names, so NightSky reads trip_nightsky_path.json for the
        // camera and trip-nightsky.json for the head.
        const std::string key = Lower(c.trip);
        ImageTrackerService::Get().Use(std::make_unique<ReplayImageTracker>(ReplayScript::Parse(
            ReplayOf(ReadJson(kBook + "/camera/trip_" + key + "_path.json"), c.pageId), "trip.json")));
        SceneManager::OpenBook(Book::Open(kBook));
        ASSERT_TRUE(engine.Service<AudioService>().LoadBook(kBook));
        engine.Service<GyroscopeService>().UseHeadPath(
            HeadPath::Read(ReadJson(kBook + "/input/trip-" + key + ".json")["head"], "trip.json", "$.head"));
        ASSERT_TRUE(SceneManager::LoadScene("AR_Main"));
        // At most 4200 frames, or 70 s, for finding the page, gazing, the trip and the way back;
        // it ends early once the book is active again.
        for (int f = 1; f <= 60 * 70 && backAt < 0; ++f) {
            engine.Step(1.0 / 60);
            const std::string active = TargetBook::Active();
            if (active == c.trip && tripAt < 0) tripAt = f;
            if (active == c.trip && f == tripAt + 5) {
                ASSERT_TRUE(StereoVRHelper::Instance);
                SceneObject* rig = StereoVRHelper::Instance->mainCamera();
                ASSERT_NE(rig, nullptr);
                EXPECT_EQ(rig->name(), mode == DisplayMode::Mono ? "MonoCamera" : "StereoCamera");
            }
            // A loop and not a single test, so moments due on the same frame all run. If the trip
            // ends early the remaining ones are never run, and the comparison of `checked` with
            // the list's size reports it.
            while (tripAt > 0 && checked < c.moments.size() && active == c.trip &&
                   f - tripAt >= c.moments[checked].at * 60) {
                SCOPED_TRACE(c.trip + " at " + std::to_string(c.moments[checked].at) + " s");
                c.moments[checked++].check();
            }
            // AR_Main is active before the trip as well, so it counts as the return only once the
            // trip has been entered.
            if (active == "AR_Main" && tripAt > 0) backAt = f;
        }
        // Half a second more in the book, to give the tracker time to find the page again and its
        // controller time to become current.
        for (int f = 0; f < 30; ++f) engine.Step(1.0 / 60);
        ASSERT_NE(ExperienceControl::currentController.live(), nullptr) << "the page is found again";
        EXPECT_EQ(ExperienceControl::currentController.live()->sceneObject()->name(), c.pageController);
    }
    Log::SetStderr(true);
    ASSERT_GT(tripAt, 0) << "the portal did not lead to " << c.trip;
    ASSERT_GT(backAt, tripAt) << "the trip did not lead back to the book";
    EXPECT_EQ(checked, c.moments.size()) << "the trip ended before every check";
    const auto lines = log.Messages();
    EXPECT_TRUE(InOrder(lines, c.story)) << ::testing::PrintToString(lines);
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{});
    // Warnings fail the trip too, so a new warning anywhere on this path breaks every case that
    // reaches it.
    EXPECT_EQ(log.Messages(LogLevel::Warning), std::vector<std::string>{});
}

// What each trip shows, checked from the outside: objects grown, moved, revealed or arrived.
void StalactitesGrown() {
    auto stalactites = All<CaveVRStalactite>();
    ASSERT_FALSE(stalactites.empty());
    for (auto* s : stalactites) {
        ASSERT_TRUE(s->scaleAnchor);
        EXPECT_NEAR(s->scaleAnchor->transform()->localScale().y, 1.0f, 0.05f) << s->sceneObject()->name();
    }
}

void DropsFalling() {
    // Summed over all stalactites, because a single one may have no drop in the air at this
    // moment. One without a drip adds nothing.
    int drops = 0;
    for (auto* s : All<CaveVRStalactite>())
        if (s->dripParticleSystem) drops += s->dripParticleSystem->particleCount();
    EXPECT_GT(drops, 0);
}

void Performing(const char* animal) {
    SafariVRAnimal* current = SafariVRAnimal::currentSafariVRAnimal.get();
    // A failed assertion returns from this helper only. The trip goes on and its later moments are
    // still checked.
    ASSERT_NE(current, nullptr) << "no animal performs";
    EXPECT_EQ(current->sceneObject()->name(), animal);
}

void Revealed(const char* constellation) {
    ConstellationTrigger* t = ConstellationTrigger::prevConstellationTrigger.get();
    ASSERT_NE(t, nullptr) << "nothing revealed";
    EXPECT_EQ(t->sceneObject()->name(), constellation);
    ASSERT_TRUE(t->labelText);
    EXPECT_GT(t->labelText->color().w, 0.5f) << "its label shows";
}

Vec3 At(const std::string& name) {
    SceneObject* o = Named(name);
    EXPECT_NE(o, nullptr) << name;
    // A missing object yields the origin after the failure is recorded, so the caller can go on
    // without a null pointer.
    return o ? o->transform()->position() : Vec3(0);
}

std::vector<TripCase> Cases() {
    // Static because the checks run long after this function has returned, and captureless lambdas
    // can still reach it. An early moment writes it and a later one of the same trip reads it, so
    // a case must set it before comparing.
    static Vec3 start;
    return {
        {"Cave",
         "page5",
         "0",
         "Caves page",
         {"Narrator: Welcome to the cave! Listen... drip, drip, drip.",
          "Narrator: Look! The drips are falling from their tips."},
         {{22.0, StalactitesGrown}, {23.0, DropsFalling}}},
        {"Safari",
         "page5",
         "0",
         "Caves page",
         {"Narrator: Welcome to the savanna! Look at an animal to meet it."},
         {{7.0, [] { Performing("Lion"); }}, {15.0, [] { Performing("Zebra"); }}}},
        {"Mars",
         "page6",
         "1",
         "Mars page",
         {"Narrator: Welcome to Mars, the red planet!", "Narrator: the rover sets off",
          "Narrator: This rover is a robot explorer. It drives over the rocks, looking for water."},
         {{1.0, [] { start = At("Rover"); }},
          {18.0, [] { EXPECT_GT(glm::distance(At("Rover"), start), 5.0f) << "the rover drove"; }}}},
        {"Moon",
         "page6",
         "1",
         "Mars page",
         {"Narrator: Hello from the Moon!", "Narrator: Look down at the arrow to go back to your book."},
         {{4.5, [] { start = At("Toss"); }},
          {8.0, [] { EXPECT_GT(glm::distance(At("Toss"), start), 0.3f) << "the stone flies"; }}}},
        {"Launch",
         "page7",
         "2",
         "Space page",
         {"Narrator: Welcome to the launch pad! This rocket is going to space.",
          "Narrator: Lift-off! The rocket pushes hot gas down, and that push lifts it up, up, up!"},
         {{1.0, [] { start = All<FutureRocketLaunch>().at(0)->transform()->position(); }},
          {36.0,
           [] {
               // Only height counts, measured from the position stored at 1 s, so sideways drift
               // cannot pass for a climb.
               EXPECT_GT(All<FutureRocketLaunch>().at(0)->transform()->position().y - start.y, 4.0f)
                   << "the rocket climbed";
           }}}},
        {"Descent",
         "page7",
         "2",
         "Space page",
         {},
         {{16.0,
           [] {
               auto managers = All<ParachuteManager>();
               ASSERT_EQ(managers.size(), 1u);
               ASSERT_TRUE(managers[0]->interior && managers[0]->exterior);
               EXPECT_FALSE(managers[0]->interior->activeSelf()) << "out of the cabin";
               EXPECT_TRUE(managers[0]->exterior->activeSelf()) << "under the parachute";
           }}}},
        {"NightSky",
         "page8",
         "3",
         "Sky page",
         {"Narrator: Look up at the stars! Look at a group of stars to hear its name."},
         {{11.0, [] { Revealed("GreatBear"); }}, {19.0, [] { Revealed("Orion"); }}}},
        {"Starburst",
         "page8",
         "3",
         "Sky page",
         {"Narrator: Boom! A starburst! New stars light up the cloud."},
         {{19.0,
           [] {
               SceneObject* burst = Named("Burst");
               ASSERT_NE(burst, nullptr);
               ASSERT_NE(burst->GetComponent<ParticleSystem>(), nullptr);
               EXPECT_GT(burst->GetComponent<ParticleSystem>()->particleCount(), 50);
           }}}},
        {"Gallery",
         "page8",
         "3",
         "Sky page",
         {"Gallery: photo 1 flies", "Gallery: photo 2 flies", "Gallery: photo 3 flies",
          "Gallery: photo 4 flies", "Gallery: photo 5 flies", "Gallery: photo 6 flies"},
         {{24.0,
           [] {
               auto photos = All<PolaroidSlide>();
               EXPECT_EQ(photos.size(), 6u);
               for (auto* p : photos) {
                   EXPECT_TRUE(p->arrived()) << p->sceneObject()->name();
                   // PhotoN on PlaceN: each flew to its own place on the walls.
                   ASSERT_TRUE(p->target);
                   // "Photo" and "Place" are both five letters long, so cutting five leaves the
                   // number: Photo3 and Place3 both give "3". Renaming either kind of object to
                   // another length would break the comparison.
                   EXPECT_EQ(p->target->sceneObject()->name().substr(5), p->sceneObject()->name().substr(5));
                   EXPECT_LT(glm::distance(p->transform()->position(), p->target->position()), 0.05f)
                       << p->sceneObject()->name();
               }
           }}}},
    };
}

// Through the headset's two eyes as well as with the phone's one camera: the same gaze, the same
// trip.
INSTANTIATE_TEST_SUITE_P(DemoBook, DemoTrip,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(DisplayMode::Mono, DisplayMode::Headset)),
                         [](const auto& info) {
                             return std::get<0>(info.param).trip + "_" +
                                    std::string(ModeName(std::get<1>(info.param)));
                         });

}  // namespace
