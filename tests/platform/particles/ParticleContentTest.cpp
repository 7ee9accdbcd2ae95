// Particle systems as content authors write them: the forms of curves and colours, and what
// `arbook validate` says about values out of range and malformed ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/content/Book.h"
#include "platform/content/BookValidator.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/particles/ParticleSystem.h"
#include "support/BookFiles.h"

namespace arbook {
namespace {

using nlohmann::json;
using testing::BookFiles;

// Nests `fields` in the smallest object tree that holds a particle system, under "Page" and its
// child "Sparks". The error path `$.objects[0].children[0].components[0].fields` and the
// 'Page/Sparks' prefix expected below both come from this shape, so changing the nesting or the
// names breaks those tests.
json Sparks(const json& fields) {
    return json::array(
        {{{"name", "Page"},
          {"children", json::array({{{"name", "Sparks"},
                                     {"active", false},
                                     {"components",
                                      json::array({{{"type", "ParticleSystem"}, {"fields", fields}}})}}})}}});
}

class ParticleContent : public ::testing::Test {
protected:
    // Writes the book to disk, opens it from there and loads its scene, so the fields take the
    // same way in as authored content. A failed load is only an EXPECT and execution goes on: the
    // result is null when "Page" or the component is not found, so callers must assert on it
    // first. The `true` widens the search to inactive objects, which "Sparks" is.
    ParticleSystem* Load(const json& fields) {
        book.WriteBook(Sparks(fields));
        SceneManager::OpenBook(Book::Open(book.root()));
        EXPECT_TRUE(SceneManager::LoadScene("Main"));
        SceneObject* page = engine.Find("Page");
        return page ? page->GetComponentInChildren<ParticleSystem>(true) : nullptr;
    }
    Engine engine;
    BookFiles book;
};

TEST_F(ParticleContent, CurvesAndColoursReadInEveryForm) {
    auto* ps = Load(json::parse(R"({
        "main": {"startLifetime": 2, "startSpeed": [1, 3],
                 "startSize": {"curve": [[0, 1], [1, 3]], "multiplier": 2},
                 "startColor": {"min": [1, 0, 0, 1], "max": [0, 0, 1, 1]}},
        "sizeOverLifetime": {"enabled": true,
                             "size": {"min": {"keys": [[0, 0], [1, 1]], "interpolation": "smooth"},
                                      "max": [[0, 2], [1, 2]]}},
        "colorOverLifetime": {"enabled": true, "color": {"gradient": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]]}},
        "shape": {"shapeType": "Hemisphere", "radius": 0.25},
        "emission": {"bursts": [{"time": 0.5, "count": [10, 20], "cycleCount": 0}]},
        "renderer": {"blendMode": "Additive", "renderMode": "Stretch"}})"));
    ASSERT_NE(ps, nullptr);
    // Evaluate takes the time first and the blend between minimum and maximum second. A plain
    // number ignores both.
    EXPECT_FLOAT_EQ(ps->main.startLifetime.Evaluate(0.3f, 0.9f), 2);
    EXPECT_FLOAT_EQ(ps->main.startSpeed.Evaluate(0, 0.5f), 2);
    // The curve runs from 1 to 3, so it is 2 at time 0.5, and the multiplier of 2 makes that 4.
    EXPECT_FLOAT_EQ(ps->main.startSize.Evaluate(0.5f, 0), 4);
    EXPECT_EQ(ps->main.startColor.Evaluate(0, 0.5f), Color(0.5f, 0, 0.5f, 1));
    // At time 1 the minimum curve has reached 1 and the maximum stays at 2, so a blend of 0.5
    // gives 1.5.
    EXPECT_FLOAT_EQ(ps->sizeOverLifetime.size.Evaluate(1, 0.5f), 1.5f);
    EXPECT_NEAR(ps->sizeOverLifetime.size.Evaluate(0.5f, 0), 0.5f, 1e-5);
    // A gradient key is its time followed by four channels. Alpha falls from 1 to 0, which leaves
    // 0.75 a quarter of the way.
    EXPECT_FLOAT_EQ(ps->colorOverLifetime.color.Evaluate(0.25f, 0).w, 0.75f);
    EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Hemisphere);
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->emission.bursts[0].cycleCount, 0);
    EXPECT_FLOAT_EQ(ps->emission.bursts[0].count.maxValue(), 20);
    EXPECT_EQ(ps->renderer.blendMode, ParticleSystemBlendMode::Additive);
    EXPECT_EQ(ps->main.maxParticles, 1000) << "absent settings keep their defaults";
}

TEST_F(ParticleContent, ValidateNamesEveryValueOutOfRangeWithItsFileAndObject) {
    book.WriteBook(Sparks({{"main", {{"maxParticles", 0}, {"startLifetime", -1}}},
                           {"emission", {{"rateOverTime", -3}}},
                           {"renderer", {{"blendMode", "Alpha"}}}}));
    const ValidationReport report = BookValidator::Validate(book.root());
    const std::string at = "scenes/Main.scene.json: 'Page/Sparks', ParticleSystem: ";
    for (const char* line :
         {"main.maxParticles is 0; it must be between 1 and 1000000", "main.startLifetime is negative (-1)",
          "emission.rateOverTime is negative (-3)", "renderer has no texture"}) {
        // `rfind(..., 0) == 0` matches only at the start of a problem, so a message may go on
        // after the expected text.
        const bool found = std::any_of(report.problems.begin(), report.problems.end(),
                                       [&](const std::string& p) { return p.rfind(at + line, 0) == 0; });
        EXPECT_TRUE(found) << at + line;
    }
    // The four expected beginnings differ, so with each found, a count of four rules out any
    // further problem.
    EXPECT_EQ(report.problems.size(), 4u);
}

// `name` becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. `error` need only occur somewhere in the reported problem.
struct MalformedCase {
    const char* name;
    json fields;
    const char* error;
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, SettingsFailTheSceneWithTheirPath) {
    Engine engine;
    BookFiles book;
    book.WriteBook(Sparks(GetParam().fields));
    const ValidationReport report = BookValidator::Validate(book.root());
    // Stops here unless there is exactly one problem, since the next line indexes the first.
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find(GetParam().error), std::string::npos) << report.problems[0];
}

// In nlohmann's brace lists, a list made up of pairs that each start with a string becomes an
// object, and other lists become arrays. So `{{1, 0}, {0, 1}}` is two curve keys, and the second,
// at time 0 after time 1, is the one reported as `curve[1]`.
INSTANTIATE_TEST_SUITE_P(
    Forms, Malformed,
    ::testing::Values(
        MalformedCase{"KeysOutOfOrder",
                      {{"main", {{"startSize", {{"curve", {{1, 0}, {0, 1}}}}}}}},
                      "$.objects[0].children[0].components[0].fields.main.startSize.curve[1]: keys must be "
                      "in time order"},
        MalformedCase{
            "CurveOfText", {{"main", {{"startSpeed", "fast"}}}}, "fields.main.startSpeed: expected a number"},
        MalformedCase{"UnknownCurveKey",
                      {{"main", {{"startSpeed", {{"curv", {{0, 1}}}}}}}},
                      "startSpeed.curv: unknown key"},
        MalformedCase{
            "ColourOfThree", {{"main", {{"startColor", {1, 0, 0}}}}}, "startColor: expected an array of 4"},
        MalformedCase{"UnknownShape",
                      {{"shape", {{"shapeType", "Donut"}}}},
                      "'Donut' is not a ParticleSystemShapeType"},
        MalformedCase{
            "MissingTextureFile", {{"renderer", {{"texture", "assets/nowhere.png"}}}}, "nowhere.png"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace arbook
