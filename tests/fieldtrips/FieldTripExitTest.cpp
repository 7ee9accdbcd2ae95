// Trips missing one of their authored parts: each says what is missing, naming the object and
// the field, and the back button still takes the child back to the book. And `arbook validate`
// names the same parts in the book's files.

#include <gtest/gtest.h>

#include <algorithm>

#include "TripScene.h"
#include "fieldtrips/CaveVRExperience.h"
#include "fieldtrips/MarsPathWaypoint.h"
#include "fieldtrips/MarsRoverControl.h"
#include "fieldtrips/MarsRoverVehicle.h"
#include "fieldtrips/PolaroidVRExperience.h"
#include "fieldtrips/SafariVRExperience.h"
#include "fieldtrips/SeuratZone.h"
#include "platform/content/BookValidator.h"
#include "support/BookFiles.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Builds trips that each lack one needed part and checks that the lack is reported and the way
// back still works. Every Missing case pairs a function that fills a TripScene with a fragment of
// the warning it must cause; the shared test body runs the scene, counts matching warnings and
// clicks back. The last test writes similar gaps into a book on disk and expects the validator to
// list them with file, object and field, without running any scene.
struct Missing {
    const char* name;
    std::function<void(TripScene&)> build;
    const char* says;
};

void PrintTo(const Missing& c, std::ostream* os) { *os << c.name; }

class MissingPart : public ::testing::TestWithParam<Missing> {};

TEST_P(MissingPart, TheTripSaysWhatIsMissingAndTheBackButtonStillReturnsToTheBook) {
    TripScene s;
    GetParam().build(s);
    // Several frames, so that a warning repeated on every frame would be counted more than once
    // and fail the check below.
    s.Step(3);
    const auto warnings = s.log.Messages(LogLevel::Warning);
    // Matches a fragment, so the rest of the wording may change. Other warnings in the same scene
    // are ignored, which lets a case have more than one gap.
    const auto said = std::count_if(warnings.begin(), warnings.end(), [](const std::string& w) {
        return w.find(GetParam().says) != std::string::npos;
    });
    EXPECT_EQ(said, 1) << ::testing::PrintToString(s.log.Messages());
    s.ClickBack();
    // A positive time means the book became active within the limit of 8 s, in spite of the
    // missing part.
    EXPECT_GT(s.StepUntilActive("AR_Main", 8), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Trips, MissingPart,
    ::testing::Values(Missing{"CaveWithoutStalactites",
                              [](TripScene& s) {
                                  s.Add<CaveVRExperience>("Cave", [&](CaveVRExperience& c) {
                                      // The narration is supplied here, so that the list of
                                      // stalactites is the part this case leaves out.
                                      c.director = s.Timeline(c.sceneObject(), 30);
                                  });
                              },
                              "CaveVRExperience on 'Cave': caveVRStalactites"},
                      Missing{"SafariWithoutAnimals",
                              [](TripScene& s) { s.Add<SafariVRExperience>("Safari", [](auto&) {}); },
                              "SafariVRExperience on 'Safari': the scene has no SafariVRAnimal"},
                      Missing{"MarsWithoutARoute",
                              [](TripScene& s) {
                                  // The control is present, which leaves the marker without its
                                  // path as the gap under test.
                                  s.Add<MarsRoverControl>("Mars", [](auto&) {});
                                  s.Add<MarsPathWaypoint>("Marker", [](auto&) {});
                              },
                              "MarsPathWaypoint on 'Marker': path"},
                      Missing{"MarsRoverWithoutItsMarker",
                              [](TripScene& s) {
                                  s.Add<MarsRoverControl>("Mars", [](auto&) {});
                                  s.Add<MarsRoverVehicle>("Rover", [](auto&) {});
                              },
                              "MarsRoverVehicle on 'Rover': target"},
                      Missing{"EmptyGallery",
                              [](TripScene& s) { s.Add<PolaroidVRExperience>("Gallery", [](auto&) {}); },
                              "PolaroidVRExperience on 'Gallery': the gallery is empty"},
                      Missing{"GalleryRoomNotFound",
                              [](TripScene& s) {
                                  s.Add<PolaroidVRExperience>("Gallery", [](auto&) {});
                                  s.Add<SeuratZone>("Room", [](SeuratZone& z) {
                                      // The field is filled but leads to no room, so this covers a
                                      // reference that cannot be resolved and not an empty one.
                                      // The gallery beside it has no photos either and gives its
                                      // own warning, which the count leaves out.
                                      z.seuratAssetReference.address = "rooms/none";
                                  });
                              },
                              "SeuratZone on 'Room': seuratAssetReference"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TripChecks, ValidateNamesTheMissingPartsWithTheirFileObjectAndField) {
    Log::SetStderr(false);
    Engine engine;
    BookFiles book;
    // Without a second argument the component gets an empty `fields` object, so every field it
    // needs is absent from the file.
    auto comp = [](const char* type, nlohmann::json fields = nlohmann::json::object()) {
        return nlohmann::json{{"type", type}, {"fields", fields}};
    };
    // All the gaps go into one scene, so the validator has to carry on after the first problem.
    // The cave and the rover are each expected to yield two.
    book.WriteBook(nlohmann::json::array(
        {{{"name", "Cave"}, {"components", {comp("CaveVRExperience")}}},
         {{"name", "Rover"}, {"components", {comp("MarsRoverVehicle")}}},
         {{"name", "Marker"}, {"components", {comp("MarsPathWaypoint")}}},
         {{"name", "Room"},
          {"components", {comp("SeuratZone", {{"seuratAssetReference", "rooms/none"}})}}}}));
    const ValidationReport report = BookValidator::Validate(book.root());
    for (const char* line :
         {"'Cave', CaveVRExperience: caveVRStalactites", "'Cave', CaveVRExperience: director",
          "'Rover', MarsRoverVehicle: target", "'Rover', MarsRoverVehicle: layerMask",
          "'Marker', MarsPathWaypoint: path", "'Room', SeuratZone: seuratAssetReference \"rooms/none\""}) {
        const bool found =
            std::any_of(report.problems.begin(), report.problems.end(), [&](const std::string& p) {
                // A result of 0 means the problem starts with this text: file first, then object,
                // component and field. Whatever explanation follows is free to change.
                return p.find(std::string("scenes/Main.scene.json: ") + line) == 0;
            });
        EXPECT_TRUE(found) << line << "\n" << ::testing::PrintToString(report.problems);
    }
    Log::SetStderr(true);
}

}  // namespace
