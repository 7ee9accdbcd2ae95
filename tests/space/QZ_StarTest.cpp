/*
 * Builds a star on a sphere from a small temporary book and checks what its settings do to the
 * scene objects and materials under it. The tests fill plain fields while the sphere is inactive,
 * activate it for one frame so the parts get built, then write through the underscore methods,
 * which apply a change at once. Results are read back from child objects, material properties and
 * the log. The last two tests need no star: one checks the curve arithmetic, the other looks the
 * shaders up by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/content/AssetDatabase.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "space/AccretionDisk.h"
#include "space/QZ_Star.h"
#include "support/BookFiles.h"

namespace arbook {
namespace {

// A star as a book gives it: a sphere with the star material, the corona material, the shaders
// and the particle-corona and prominence templates from a small book.
class Star : public ::testing::Test {
protected:
    // The materials are declared after the engine, so they are constructed once it exists and
    // destroyed before it.
    Star() : surface("Star/Star", "surface"), corona("Star/Corona", "corona") {
        Log::SetStderr(false);
        // A fixed seed makes the random placement and stream counts the same from run to run, so
        // the bounds checked below do not pass or fail by luck.
        Random::InitState(7);
        // The files have to be on disk and the database root set before Template() loads them
        // further down. The prominence template names this material by its path inside the book.
        book.Write("assets/prominence.mat.json", {{"shader", "Star/Prominence"}});
        book.Write("templates/ParticleCorona.template.json",
                   {{"root",
                     {{"name", "Particles"},
                      {"components",
                       {{{"type", "ParticleSystem"},
                         {"fields", {{"shape", {{"shapeType", "Sphere"}, {"radius", 0.5}}}}}}}}}}});
        book.Write("templates/Prominence.template.json",
                   {{"root",
                     {{"name", "Stream"},
                      {"children",
                       {{{"name", "Arc"},
                         {"components",
                          {{{"type", "MeshFilter"}, {"fields", {{"primitive", "Quad"}}}},
                           {{"type", "MeshRenderer"},
                            {"fields", {{"sharedMaterials", {"assets/prominence.mat.json"}}}}}}}}}}}}});
        engine.Service<AssetDatabase>().set_root(book.root());
        engine.CreateScene("Space");
        sphere = Primitives::CreatePrimitive(PrimitiveType::Sphere);
        sphere->set_name("Star");
        // The sphere is switched off before the component is added, so a test can fill in the
        // star's fields before it is first shown. Enable() switches it on.
        sphere->SetActive(false);
        star = sphere->AddComponent<QZ_Star>();
        star->starMaterial = &surface;
        star->coronaMateral = &corona;
        star->coronaShader = Shader::Find("Star/Corona");
        star->simpleCoronaShader = Shader::Find("Star/Simple Corona");
        star->flareShader = Shader::Find("Star/Flare");
        star->coronaParticlesTemplate = Template("templates/ParticleCorona.template.json");
        star->prominence = Template("templates/Prominence.template.json");
        star->color = Color(1, 0.8f, 0.4f, 1);
        // With this brightness the glow is half the colour: red 0.5, green 0.4, blue 0.2.
        star->coronaBrightness = 0.5f;
        star->coronaSize = 1;
        star->coronaSpeed = 1;
    }
    ~Star() override { Log::SetStderr(true); }

    std::shared_ptr<ObjectTemplate> Template(const std::string& path) {
        return engine.Service<AssetDatabase>().Load<ObjectTemplate>(path);
    }
    // The frame after activation lets the star build its parts. Values meant to be in place at the
    // build must be written before this call; later ones go through the underscore methods.
    void Enable() {
        sphere->SetActive(true);
        engine.Step(1.0 / 60.0);
    }
    SceneObject* Child(const std::string& name) const {
        Transform* t = sphere->transform()->Find(name);
        return t ? t->sceneObject() : nullptr;
    }
    // Gives -1 when the child is missing, so a test that expects 0 also demands that the holder
    // object exists.
    int Children(const std::string& name) const {
        SceneObject* c = Child(name);
        return c ? c->transform()->childCount() : -1;
    }
    // Dereferences the component without a check, so it may be used only after Enable() and with
    // the particle template set.
    ParticleSystem& Particles() const { return *star->coronaParticlesComp; }

    LogCapture log;
    testing::BookFiles book;
    Engine engine;
    Material surface, corona;
    SceneObject* sphere = nullptr;
    QZ_Star* star = nullptr;
};

TEST_F(Star, CoronaQuadsKeepFifteenDegreesFromEachOtherAndTheirOppositesAndShareOneMaterial) {
    Enable();
    star->_coronaSize(1.4f);
    // A plain field write builds nothing by itself. The quads appear with the density call that
    // follows, so this has to come first.
    star->coronaSprites = true;
    star->_coronaDensity(40);
    ASSERT_EQ(star->coronaSegments.size(), 40u);
    EXPECT_EQ(Children("Corona"), 40);
    EXPECT_EQ(star->coronaParent->localScale(), Vec3(1.4f));
    for (size_t i = 0; i < star->coronaSegments.size(); ++i) {
        const CoronaSegment& s = star->coronaSegments[i];
        EXPECT_NEAR(glm::length(s.point), 1.0f, 1e-5);
        // The quads all sit at the star's centre and differ only in where they face: the point is
        // a unit direction, not a position.
        EXPECT_LT(Vectors::Angle(s.coronaObj->transform()->forward(), s.point), 0.05f);
        EXPECT_EQ(s.coronaObj->transform()->localScale(), Vec3(QZ_Star::CoronaQuadScale));
        EXPECT_EQ(s.coronaObj->transform()->localPosition(), Vec3(0));
        EXPECT_EQ(s.rend->sharedMaterial(), &corona);
        EXPECT_EQ(s.coronaObj->GetComponent<Collider>(), nullptr);
        // Compares each pair once, 780 pairs for 40 quads. The upper limit covers opposites: two
        // points 170 degrees apart are only 10 degrees from each other's opposite, so anything
        // above 165 is too close.
        for (size_t j = 0; j < i; ++j) {
            const float a = Vectors::Angle(s.point, star->coronaSegments[j].point);
            EXPECT_GE(a, 15.0f);
            EXPECT_LE(a, 165.0f);
        }
    }
}

// The tenth is rounded down: 25 quads become 2, not 3. Switching back must restore both the full
// count and the first shader, which shows the stored density was not overwritten.
TEST_F(Star, ASimpleCoronaTakesATenthOfTheQuadsAndItsOwnShader) {
    Enable();
    star->coronaSprites = true;
    star->coronaDensity = 25;
    star->_simpleCoronaSprites(true);
    EXPECT_EQ(star->coronaSegments.size(), 2u);
    EXPECT_EQ(corona.shader()->name(), "Star/Simple Corona");
    star->_simpleCoronaSprites(false);
    EXPECT_EQ(star->coronaSegments.size(), 25u);
    EXPECT_EQ(corona.shader()->name(), "Star/Corona");
}

// Each quad claims a cap of 7.5 degrees radius around its point and another around the opposite
// point. One cap covers about 0.43 % of the sphere, so fewer than 117 quads can ever fit and 400
// is out of reach. The lower bound makes sure the quads placed before giving up are kept.
TEST_F(Star, ACoronaTooDenseToPlaceStopsWithAWarningInsteadOfSearchingForever) {
    Enable();
    star->coronaSprites = true;
    star->_coronaDensity(400);
    EXPECT_LT(star->coronaSegments.size(), 120u);
    EXPECT_GT(star->coronaSegments.size(), 30u);
    EXPECT_TRUE(
        log.ContainsSubstring("QZ_Star on 'Star': coronaDensity 400 cannot be placed 15 degrees apart"));
}

TEST_F(Star, JetQuadsTurnInWholeDegreesAboutTheStarsAxis) {
    Enable();
    star->jetWidth = 0.3f;
    star->jetHeight = 4;
    star->jetSmear = 0.5f;
    // The width, height, smear and density are written as fields first because the jets are built
    // from them in the call that switches them on.
    star->jetDensity = 7;
    star->_jets(true);
    ASSERT_EQ(Children("Jets"), 7);
    // Multiples of 360 / 7 with the fraction cut off: 102.86 becomes 102 and 205.71 becomes 205,
    // where rounding would give 103 and 206.
    const float expected[] = {0, 51, 102, 154, 205, 257, 308};
    for (int i = 0; i < 7; ++i) {
        Transform* q = Child("Jets")->transform()->GetChild(i);
        EXPECT_NEAR(Quat::ToEuler(q->localRotation()).y, expected[i], 1e-3) << i;
        EXPECT_EQ(q->localScale(), Vec3(0.3f, 4, 1));
        EXPECT_EQ(q->GetComponent<MeshRenderer>()->sharedMaterial(), star->_jetMaterial.get());
    }
    EXPECT_EQ(star->_jetMaterial->shader()->name(), "Star/Jet");
    EXPECT_EQ(star->_jetMaterial->GetTextureScale("_Main"), Vec2(1, 1));  // 4 / ((0.5 × 2 + 1) × 2)
    // The glow is divided by the number of quads, here 7, so the total does not grow with the
    // density.
    EXPECT_EQ(star->_jetMaterial->GetColor("_Color"), star->glow() / 7.0f);
    star->_jetHeight(8);
    // Twice the height gives twice the tiling, 8 / (2 × 2) = 2, and the existing quads are
    // stretched to match.
    EXPECT_EQ(star->_jetMaterial->GetTextureScale("_Main"), Vec2(1, 2));
    EXPECT_EQ(Child("Jets")->transform()->GetChild(3)->localScale(), Vec3(0.3f, 8, 1));
    star->_jets(false);
    EXPECT_EQ(Child("Jets"), nullptr);
    // Switching the jets off releases their material as well as their object, so nothing may hold
    // on to that pointer afterwards.
    EXPECT_FALSE(star->_jetMaterial);
    star->_jetDensity(3);
    EXPECT_EQ(Child("Jets"), nullptr) << "switched off jets are not rebuilt";
}

TEST_F(Star, TheFlareQuadGrowsWithItsSizeAndTurningItOffWithoutAQuadOnlyDropsItsMaterial) {
    Enable();
    star->_flare(true);
    // The scale is 1 + 3 × size, so a flare of size 0 still has the quad's full unit size.
    for (auto [size, scale] : {std::pair{0.0f, 1.0f}, std::pair{1.0f, 4.0f}}) {
        star->_flareSize(size);
        EXPECT_EQ(Child("Flare")->transform()->localScale(), Vec3(scale)) << size;
    }
    EXPECT_EQ(star->flareMaterial->GetColor("_Color"), star->glow());
    // Takes the quad away behind the star's back. Switching off must then cope with a missing
    // child and still release the material.
    DestroyImmediate(Child("Flare"));
    star->_flare(false);
    EXPECT_FALSE(star->flareMaterial);
    EXPECT_EQ(Child("Flare"), nullptr);
}

TEST_F(Star, ParticleCoronaSettingsFollowTheirProperties) {
    Enable();
    ASSERT_TRUE(star->coronaParticlesComp);
    EXPECT_EQ(Child("ParticleCorona")->GetComponent<ParticleSystem>(), star->coronaParticlesComp.get());
    // The distance is 1 - value with a floor of 0.01: 0.3 gives 0.7, while 0.995 would give 0.005
    // and is held at 0.01. Zero is a case of its own and gives 50.
    for (auto [value, distance] : {std::pair{0.0f, 50.0f}, std::pair{0.995f, 0.01f}, std::pair{0.3f, 0.7f}}) {
        // Without the flag, a value equal to the one already held would be skipped and the
        // particle system left as it was.
        star->forceUpdate = true;
        star->_trailsResolution(value);
        EXPECT_NEAR(Particles().trails.minVertexDistance, distance, 1e-6) << value;
    }
    // From here on each write has to take effect because the value changed, not because it was
    // forced.
    star->forceUpdate = false;
    star->_particleDensity(0.4f);
    star->_particleSpread(2);
    star->_particleWavesAmplitude(2);
    star->_particleWavesFreq(0.2f);
    star->_coronaSpeed(2);
    // The rate is a hundred times the density: 0.4 gives 40 particles a second.
    EXPECT_FLOAT_EQ(Particles().emission.rateOverTime.Evaluate(0, 0), 40);
    EXPECT_FLOAT_EQ(Particles().main.startSpeed.Evaluate(0, 0), 0.1f);
    EXPECT_TRUE(Particles().noise.enabled);
    EXPECT_FLOAT_EQ(Particles().noise.strength, 0.3f);
    EXPECT_FLOAT_EQ(Particles().noise.frequency, 1);
    EXPECT_FLOAT_EQ(Particles().main.simulationSpeed, 3);
    star->_particleWavesAmplitude(0);
    // An amplitude of zero switches the noise module off instead of leaving it running at no
    // strength.
    EXPECT_FALSE(Particles().noise.enabled);
    star->_coronaParticlesSize(0.3f);
    // With trails on, the size moves from the particles to the trails: the particles shrink to 0,
    // the trail takes the width 0.3 and the emitting sphere draws in from 0.5 to 0.4. Switching
    // trails off must put the size and the radius back.
    star->_coronaTrails(true);
    EXPECT_TRUE(Particles().trails.enabled);
    EXPECT_FLOAT_EQ(Particles().main.startSize.multiplier, 0);
    EXPECT_FLOAT_EQ(Particles().shape.radius, 0.4f);
    EXPECT_FLOAT_EQ(Particles().trails.widthOverTrail.multiplier, 0.3f);
    star->_coronaTrails(false);
    EXPECT_FLOAT_EQ(Particles().main.startSize.multiplier, 0.3f);
    EXPECT_FLOAT_EQ(Particles().shape.radius, 0.5f);
    star->_coronaParticles(false);
    // The particle corona is only hidden when switched off, unlike the jets and the flare, whose
    // objects are removed.
    EXPECT_FALSE(Child("ParticleCorona")->activeSelf());
}

TEST_F(Star, TheColourTintsEveryPartAndTheGlowIsTheColourTimesTheBrightness) {
    Enable();
    // Set before the jets are switched on, since the number of quads divides their tint below.
    star->jetDensity = 4;
    star->_jets(true);
    star->_flare(true);
    star->_color(Color(0.2f, 0.6f, 1, 0.3f));
    EXPECT_EQ(star->color, Color(0.2f, 0.6f, 1, 1)) << "the alpha is forced to 1";
    EXPECT_EQ(surface.GetColor("_Color"), Color(0.2f, 0.6f, 1, 1));
    // The fixture's brightness is 0.5, so the glow is (0.1, 0.3, 0.5). The corona and the flare
    // take it whole, each jet quad a quarter and each particle a third, while the surface takes
    // the plain colour.
    const Color glow = Color(0.2f, 0.6f, 1, 1) * 0.5f;
    EXPECT_EQ(corona.GetColor("_Color"), glow);
    EXPECT_EQ(star->_jetMaterial->GetColor("_Color"), glow / 4.0f);
    EXPECT_EQ(star->flareMaterial->GetColor("_Color"), glow);
    EXPECT_EQ(Particles().main.startColor.Evaluate(0, 0), glow / 3.0f);
    star->_coronaBrightness(2);
    EXPECT_EQ(corona.GetColor("_Color"), Color(0.2f, 0.6f, 1, 1) * 2.0f);
    star->_singleColor(true);
    EXPECT_EQ(surface.GetFloat("_SingleColor"), 1);
}

// A property compares the new value with the one it holds and returns early when they match.
// ForceUpdate() lifts that check until the next frame has run.
TEST_F(Star, WritingTheValueAPropertyHoldsDoesNothingUnlessForced) {
    Enable();
    star->coronaSprites = true;
    star->_coronaDensity(10);
    // The reference turns false when its object is destroyed, which tells a rebuilt corona from
    // one left alone even though both have ten quads.
    const Ref<SceneObject> first = star->coronaSegments[0].coronaObj;
    star->_coronaDensity(10);
    EXPECT_TRUE(first) << "the same quads";
    // Changes the material without the star knowing. If the 9 survives the next call, the property
    // wrote nothing.
    surface.SetFloat("_Rim", 9);
    star->_rim(star->rim);
    EXPECT_EQ(surface.GetFloat("_Rim"), 9);
    star->ForceUpdate();
    star->_coronaDensity(10);
    EXPECT_FALSE(first) << "rebuilt";
    star->_rim(star->rim);
    EXPECT_EQ(surface.GetFloat("_Rim"), star->rim);
    engine.Step(1.0 / 60.0);
    EXPECT_FALSE(star->forceUpdate) << "forced for one frame";
}

TEST_F(Star, NoProminenceRisesWithoutAnAmountOrWithoutSpeed) {
    // One of the two is zero in each round, so either alone must be enough to stop the spawning.
    // The second round uses the same star, switched off and on again.
    for (auto [amount, speed] : {std::pair{0.0f, 1.0f}, std::pair{1.0f, 0.0f}}) {
        star->prominenceAmount = amount;
        star->coronaSpeed = speed;
        Enable();
        // Five seconds of frames, to give a wrongly spawned stream time to appear.
        for (int i = 0; i < 300; ++i) engine.Step(1.0 / 60.0);
        EXPECT_EQ(Children("Prominence"), 0) << amount << " " << speed;
        sphere->SetActive(false);
    }
}

TEST_F(Star, AProminenceIsABundleOfStreamsArchingBetweenTwoFeetThatPlaysOnceAndGoes) {
    star->prominenceAmount = 0.5f;
    star->prominenceSize = 0.8f;
    Enable();
    std::set<size_t> counts;
    for (int p = 0; p < 40; ++p) {
        // The star may have spawned streams of its own already, so only the difference made by
        // this call is counted.
        const int before = Children("Prominence");
        star->CreateProminence();
        counts.insert(size_t(Children("Prominence") - before));
    }
    // The set is ordered, so its first and last entries are the smallest and largest bundle seen
    // in the 40 calls.
    EXPECT_GE(*counts.begin(), 1u);
    EXPECT_LE(*counts.rbegin(), 7u);
    EXPECT_GT(counts.size(), 3u);
    star->prominenceAmount = 0;  // no spawns in the steps below: the ones made here play out
    Transform* stream = Child("Prominence")->transform()->GetChild(0);
    EXPECT_EQ(stream->sceneObject()->name(), "Prominence stream 0");
    // A new stream starts almost flat, so it is seen to rise from the surface instead of appearing
    // at full height.
    EXPECT_FLOAT_EQ(stream->localScale().y, 0.0001f);
    // Its two feet, at either end of its X axis, stand on the sphere the streams start from.
    const float half = stream->localScale().x * 0.5f;
    const Vec3 right = stream->localRotation() * Vec3(1, 0, 0);
    for (float side : {-1.0f, 1.0f})
        EXPECT_NEAR(glm::length(stream->localPosition() + right * half * side), QZ_Star::ProminenceRadius,
                    1e-4);
    Material* m = stream->GetComponentInChildren<MeshRenderer>()->sharedMaterial();
    // Each stream needs a material of its own because its progress is kept in the material's _T.
    // On a shared one, all streams would play in step.
    EXPECT_TRUE(stream->GetComponentInChildren<MeshRenderer>()->HasOwnMaterial(0));
    engine.Step(1.0 / 60.0);
    const float t1 = m->GetFloat("_T");
    engine.Step(1.0 / 60.0);
    EXPECT_GT(m->GetFloat("_T"), t1);
    // The limit of 2400 frames, 40 seconds, turns a stream that never ends into a failed test
    // instead of an endless loop.
    for (int i = 0; i < 60 * 40 && Children("Prominence") > 0; ++i) engine.Step(1.0 / 60.0);
    EXPECT_EQ(Children("Prominence"), 0) << "every stream ends";
}

TEST_F(Star, DisablingTheStarRemovesItsProminencesAtTheEndOfTheFrame) {
    star->prominenceAmount = 0.5f;
    star->prominenceSize = 0.5f;
    Enable();
    star->CreateProminence();
    SceneObject* bundle = Child("Prominence");
    ASSERT_GT(bundle->transform()->childCount(), 0);
    Ref<SceneObject> gone = bundle;
    sphere->SetActive(false);
    // Destruction is put off to the end of the frame, so the bundle is still alive right after the
    // star is disabled. The raw pointer must not be used after the next step.
    EXPECT_TRUE(gone);
    engine.Step(1.0 / 60.0);
    EXPECT_FALSE(gone);
    Enable();
    EXPECT_EQ(Children("Prominence"), 0) << "a new, empty one";
}

TEST_F(Star, TheAccretionDiskTakesTheStarsValues) {
    Enable();
    // These fields are read when the disk is switched on. Later changes go through the properties,
    // which reach the existing disk.
    star->accretionSegments = 30;
    star->accretionColor1 = Color(1, 0.5f, 0.1f, 1);
    star->accretionColor2 = Color(0.2f, 0.1f, 1, 1);
    star->accretionSize = 0.02f;
    star->accretionTwist = 1.5f;
    star->accretionSpeed = 0.7f;
    star->_accretionDisk(true);
    AccretionDisk* disk = star->accretionComp.get();
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->sceneObject()->name(), "Accretion Disk");
    EXPECT_EQ(disk->material.get(), star->accretionMaterial.get());
    EXPECT_EQ(star->accretionMaterial->shader()->name(), "Star/Accresion Disk");
    EXPECT_EQ(disk->transform()->childCount(), 30);
    // The disk takes the colour's red, green and blue but replaces its alpha of 1 with 0.5.
    EXPECT_EQ(disk->color(), Color(1, 0.5f, 0.1f, 0.5f));
    EXPECT_EQ(disk->transform()->localScale(), Vec3(0.02f));
    EXPECT_FLOAT_EQ(disk->twist(), 1.5f);
    star->_accretionColor1(Color(0, 1, 0, 1));
    EXPECT_EQ(disk->color(), Color(0, 1, 0, 0.5f));
    star->_accretionInnerRadius(0.35f);
    EXPECT_FLOAT_EQ(star->accretionMaterial->GetFloat("_InnerRadius"), 0.35f);
    star->_accretionDisk(false);
    EXPECT_EQ(Child("Accretion Disk"), nullptr);
}

TEST_F(Star, AStarGivenOnlyItsValuesBuildsEveryPartInItsOwnFrameWhenFirstShown) {
    sphere->transform()->set_eulerAngles(Vec3(-90, 30, 0));  // the page as the tracker holds it
    star->coronaSprites = true;
    star->coronaDensity = 20;
    star->jets = true;
    star->jetDensity = 3;
    star->jetHeight = 3;
    star->jetWidth = 0.4f;
    star->flare = true;
    star->flareSize = 0.5f;
    star->accretionDisk = true;
    star->accretionSegments = 12;
    star->accretionSize = 0.05f;
    // The field and its property are spelled differently: this one is accretionInnerRadus, the
    // method _accretionInnerRadius.
    star->accretionInnerRadus = 0.3f;
    star->size = 2;
    star->rim = 0.7f;
    star->coronaWaves = 3;
    star->particlesDensity = 0.5f;
    Enable();
    EXPECT_EQ(Children("Corona"), 20);
    EXPECT_EQ(Children("Jets"), 3);
    // 1 + 3 × 0.5 = 2.5.
    EXPECT_EQ(Child("Flare")->transform()->localScale(), Vec3(2.5f));
    EXPECT_EQ(Children("Accretion Disk"), 12);
    EXPECT_NE(Child("ParticleCorona"), nullptr);
    EXPECT_EQ(Children("Prominence"), 0);
    EXPECT_FLOAT_EQ(surface.GetFloat("_Size"), 2);
    EXPECT_FLOAT_EQ(surface.GetFloat("_Rim"), 0.7f);
    EXPECT_FLOAT_EQ(corona.GetFloat("_Waves"), 3);
    EXPECT_FLOAT_EQ(star->accretionMaterial->GetFloat("_InnerRadius"), 0.3f);
    EXPECT_FLOAT_EQ(Particles().emission.rateOverTime.Evaluate(0, 0), 50);
    // The expected angles take the same trip through a quaternion, because one rotation can be
    // written as several sets of angles. Building the parts must not turn the star itself.
    EXPECT_EQ(sphere->transform()->eulerAngles(), Quat::ToEuler(Quat::Euler(-90, 30, 0)));
    // The disk lies in the star's equator, not in the world's floor.
    Transform* segment = Child("Accretion Disk")->transform()->GetChild(0);
    EXPECT_LE(Vectors::Angle(segment->forward(), -sphere->transform()->up()),
              AccretionDisk::MaxTiltDegrees + 1e-3f);
    // Built once: showing the star again keeps its parts.
    const Ref<SceneObject> quad = star->coronaSegments[0].coronaObj;
    sphere->SetActive(false);
    Enable();
    EXPECT_TRUE(quad);
}

TEST_F(Star, MissingTemplatesAndShadersAreNamedOnceAndTheStarStillShows) {
    // The fields are cleared before the star is first shown, so it meets the gaps while building.
    star->coronaParticlesTemplate = nullptr;
    star->prominence = nullptr;
    star->flareShader = nullptr;
    star->flare = true;
    star->prominenceAmount = 1;
    star->coronaSprites = true;
    star->coronaDensity = 12;
    Enable();
    // Two seconds of frames would pile up repeated warnings if the star complained each time it
    // wanted a missing part.
    for (int i = 0; i < 120; ++i) engine.Step(1.0 / 60.0);
    EXPECT_EQ(
        log.Count("QZ_Star on 'Star': coronaParticlesTemplate is not set; the star has no particle corona"),
        1);
    EXPECT_EQ(log.Count("QZ_Star on 'Star': prominence is not set; the star has no prominences"), 1);
    EXPECT_EQ(log.Count("QZ_Star on 'Star': flareShader is not set; the star has no flare"), 1);
    EXPECT_EQ(sphere->GetComponent<MeshRenderer>()->sharedMaterial(), &surface);
    EXPECT_EQ(Children("Corona"), 12);
}

// The copies keep the shader but are separate materials, so a later property write reaches this
// star alone and leaves the material it was given unchanged.
TEST_F(Star, MakeUniqueRunTimeGivesTheStarItsOwnCopies) {
    star->coronaSprites = true;
    star->coronaDensity = 5;
    Enable();
    // Called after the build, so the corona quads already exist and must be handed the copy too.
    star->MakeUniqueRunTime();
    Material* own = sphere->GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_NE(own, &surface);
    EXPECT_EQ(own->shader(), surface.shader());
    EXPECT_NE(star->coronaSegments[0].rend->sharedMaterial(), &corona);
    star->_rim(5);
    EXPECT_FLOAT_EQ(own->GetFloat("_Rim"), 5);
    EXPECT_NE(surface.GetFloat("_Rim"), 5);
}

TEST(QZ_StarMath, GetPointFollowsTheQuadraticBezierAndClampsItsParameter) {
    const Vec3 p0(0, 0, 0), p1(1, 2, 0), p2(2, 0, 1);
    // The curve is (1-t)²·p0 + 2t(1-t)·p1 + t²·p2. At t = 0.25 the weights of p1 and p2 are 0.375
    // and 0.0625, which gives (0.5, 0.75, 0.0625). Parameters below 0 or above 1 give the nearer
    // end point.
    const std::pair<float, Vec3> cases[] = {{0.0f, p0},  {1.0f, p2}, {0.5f, Vec3(1, 1, 0.25f)},
                                            {-3.0f, p0}, {7.0f, p2}, {0.25f, Vec3(0.5f, 0.75f, 0.0625f)}};
    for (auto [t, expected] : cases) {
        const Vec3 got = QZ_Star::GetPoint(p0, p1, p2, t);
        EXPECT_LT(glm::length(got - expected), 1e-6f) << t;
    }
}

// No engine is created here, so the names and properties must be known without one. The names are
// lookup keys and must match to the letter, including "Accresion".
TEST(QZ_StarShaders, EveryStarShaderIsKnownByNameOnAnyDevice) {
    for (const char* name : {"Star/Star", "Star/Corona", "Star/Simple Corona", "Star/Flare", "Star/Jet",
                             "Star/Accresion Disk", "Star/Prominence", "Planet/Day Night", "Planet/Ring"}) {
        Material m(name);
        ASSERT_NE(m.shader(), nullptr) << name;
        EXPECT_EQ(m.shader()->name(), name);
        EXPECT_TRUE(m.HasProperty("_Color")) << name;
    }
}

}  // namespace
}  // namespace arbook
