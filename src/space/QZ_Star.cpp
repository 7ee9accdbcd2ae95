/*
 * Builds a star from generated children (corona quads, prominence streams, jets, flare, particles,
 * accretion disk) and drives their shader values. OnEnable finds or makes the holders and, the
 * first time, BuildFromValues pushes the authored fields through the setters that later callers
 * use. A setter drops an unchanged value unless forceUpdate is set, then writes to the material,
 * particle system or child concerned. Generated children are found again by name, so a renamed
 * child counts as missing. FixedUpdate starts prominences at random, each stream run by its own
 * routine, and Update passes the star's axes to the shaders.
 */
#include "space/QZ_Star.h"

#include <algorithm>
#include <cmath>

#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/routines/RoutineRunner.h"
#include "space/AccretionDisk.h"
#include "space/ShaderField.h"

namespace arbook {

ARBOOK_REGISTER_RECORD(CoronaSegment, [](auto& t) {
    t.Field("point", &CoronaSegment::point);
    t.Field("coronaObj", &CoronaSegment::coronaObj);
    t.Field("rend", &CoronaSegment::rend);
});

ARBOOK_REGISTER_COMPONENT(QZ_Star, [](auto& t) {
    t.Field("starShader", &QZ_Star::starShader);
    t.Field("coronaShader", &QZ_Star::coronaShader);
    t.Field("simpleCoronaShader", &QZ_Star::simpleCoronaShader);
    t.Field("jetShader", &QZ_Star::jetShader);
    t.Field("accretionShader", &QZ_Star::accretionShader);
    t.Field("forceUpdate", &QZ_Star::forceUpdate);
    t.Field("accretionDisk", &QZ_Star::accretionDisk);
    t.Field("accretionSegments", &QZ_Star::accretionSegments);
    t.Field("accretionColor2", &QZ_Star::accretionColor2);
    t.Field("accretionColor1", &QZ_Star::accretionColor1);
    t.Field("accretionSpeed", &QZ_Star::accretionSpeed);
    t.Field("accretionSize", &QZ_Star::accretionSize);
    t.Field("accretionTwist", &QZ_Star::accretionTwist);
    t.Field("accretionInnerRadus", &QZ_Star::accretionInnerRadus);
    t.Field("starMaterial", &QZ_Star::starMaterial);
    t.Field("coronaMateral", &QZ_Star::coronaMateral);
    t.Field("jets", &QZ_Star::jets);
    t.Field("jetHeight", &QZ_Star::jetHeight);
    t.Field("jetSmear", &QZ_Star::jetSmear);
    t.Field("jetWidth", &QZ_Star::jetWidth);
    t.Field("jetSpread", &QZ_Star::jetSpread);
    t.Field("jetSpeed", &QZ_Star::jetSpeed);
    t.Field("jetDensity", &QZ_Star::jetDensity);
    t.Field("size", &QZ_Star::size);
    t.Field("color", &QZ_Star::color);
    t.Field("singleColor", &QZ_Star::singleColor);
    t.Field("color2", &QZ_Star::color2);
    t.Field("rim", &QZ_Star::rim);
    t.Field("flowSpeed", &QZ_Star::flowSpeed);
    t.Field("spots", &QZ_Star::spots);
    t.Field("flareShader", &QZ_Star::flareShader);
    t.Field("flareObj", &QZ_Star::flareObj);
    t.Field("flare", &QZ_Star::flare);
    t.Field("flareContrast", &QZ_Star::flareContrast);
    t.Field("flareSize", &QZ_Star::flareSize);
    t.Field("coronaSprites", &QZ_Star::coronaSprites);
    t.Field("simpleCoronaSprites", &QZ_Star::simpleCoronaSprites);
    t.Field("coronaParticles", &QZ_Star::coronaParticles);
    t.Field("coronaTrails", &QZ_Star::coronaTrails);
    t.Field("trailsResolution", &QZ_Star::trailsResolution);
    t.Field("particlesDensity", &QZ_Star::particlesDensity);
    t.Field("particleSpread", &QZ_Star::particleSpread);
    t.Field("particleWavesAmplitude", &QZ_Star::particleWavesAmplitude);
    t.Field("particleWavesFreq", &QZ_Star::particleWavesFreq);
    t.Field("coronaParticlesSize", &QZ_Star::coronaParticlesSize);
    t.Field("coronaDensity", &QZ_Star::coronaDensity);
    t.Field("coronaBrightness", &QZ_Star::coronaBrightness);
    t.Field("coronaSize", &QZ_Star::coronaSize);
    t.Field("coronaWaves", &QZ_Star::coronaWaves);
    t.Field("coronaRipple", &QZ_Star::coronaRipple);
    t.Field("coronaSpeed", &QZ_Star::coronaSpeed);
    t.Field("prominenceAmount", &QZ_Star::prominenceAmount);
    t.Field("prominenceSize", &QZ_Star::prominenceSize);
    t.Field("coronaParticlesTemplate", &QZ_Star::coronaParticlesTemplate);
    t.Field("coronaParticlesComp", &QZ_Star::coronaParticlesComp);
    t.Field("prominence", &QZ_Star::prominence);
    t.Field("accretionComp", &QZ_Star::accretionComp);
    t.Field("coronaSegments", &QZ_Star::coronaSegments);
    t.Field("coronaParent", &QZ_Star::coronaParent);
    t.Field("prominenceParent", &QZ_Star::prominenceParent);
    t.Method("GenerateCorona", &QZ_Star::GenerateCorona);
    t.Method("DeleteCorona", &QZ_Star::DeleteCorona);
    t.Method("CreateJets", &QZ_Star::CreateJets);
    // CreateFlare returns a Material*; the lambda drops it, so this entry is a plain call like the
    // others.
    t.Method("CreateFlare", [](QZ_Star& s) { s.CreateFlare(); });
    t.Method("CreateProminence", &QZ_Star::CreateProminence);
    t.Method("MakeUniqueRunTime", &QZ_Star::MakeUniqueRunTime);
    t.Method("ForceUpdate", &QZ_Star::ForceUpdate);
    t.Check([](const QZ_Star& s, std::vector<std::string>& problems) {
        if (!s.starMaterial)
            problems.push_back("starMaterial is not set: the star keeps its renderer's material");
        if (s.coronaSprites && !s.coronaMateral)
            problems.push_back("coronaMateral is not set: the corona draws nothing");
        if (s.coronaSprites && !s.coronaShader) problems.push_back("coronaShader is not set");
        if (s.coronaSprites && s.simpleCoronaSprites && !s.simpleCoronaShader)
            problems.push_back("simpleCoronaShader is not set");
        if (s.flare && !s.flareShader) problems.push_back("flareShader is not set: the star has no flare");
        if (!s.coronaParticlesTemplate)
            problems.push_back("coronaParticlesTemplate is not set: no particle corona");
        if (s.prominenceAmount > 0 && !s.prominence)
            problems.push_back("prominence is not set: no prominences");
        if (s.jets && s.jetDensity <= 0)
            problems.push_back("jetDensity is not positive: the jets have no quads");
    });
});

namespace {

bool SameColor(const Color& a, const Color& b) {
    // The engine's colour equality: equal within a rounding error.
    const Vec4 d = a - b;
    // Compares the squared distance, so the limit is a distance of about 0.00001 over all four
    // components. One step of an 8-bit channel, about 0.004, is well above it and counts as a
    // change.
    return glm::dot(d, d) < 9.99999944e-11f;
}

// Slices of a sphere of equal height have equal area, so an even z and an even angle give evenly
// spread directions. Normalising a random point of a cube would crowd them toward its corners.
Vec3 OnUnitSphere() {
    const float z = Random::Range(-1.0f, 1.0f);
    const float phi = Random::Range(0.0f, 2.0f * Mathf::PI);
    // The max catches a rounding error that takes 1 − z² just below zero, whose root would be NaN.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vec3(r * std::cos(phi), r * std::sin(phi), z);
}

// Pure-white and the like stay; divides every component.
Color Over(const Color& c, float d) { return d != 0 ? c / d : c; }

void NoCollider(SceneObject* o) {
    for (Collider* c : o->GetComponents<Collider>()) DestroyImmediate(c);
}

void NoShadows(Renderer* r) {
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->receiveShadows = false;
}

}  // namespace

QZ_Star::~QZ_Star() = default;

// The gate of the plain-value setters: true means the value was stored and has to be passed on.
// While forceUpdate is set an equal value passes too, which lets ApplyValues hand each field to
// its own setter and still have it written to the material.
template <class T>
bool QZ_Star::Accept(T& field, const T& value) {
    if (field == value && !forceUpdate) return false;
    field = value;
    return true;
}

// A non-template match wins over the template, so Color fields come here and a rounding error does
// not count as a new colour.
bool QZ_Star::Accept(Color& field, const Color& value) {
    if (SameColor(field, value) && !forceUpdate) return false;
    field = value;
    return true;
}

// Reports once for each field name, whatever the message: after "prominence is not set", a later
// "prominence could not be instantiated" stays silent. FixedUpdate can reach CreateProminence many
// times a second, so without this a missing template would flood the log.
void QZ_Star::Problem(const std::string& field, const std::string& what) {
    if (std::find(reported_.begin(), reported_.end(), field) != reported_.end()) return;
    reported_.push_back(field);
    Log::Error("QZ_Star on '" + TypeRegistry::DisplayName(*this) + "': " + field + " " + what);
}

// Searches direct children only and returns the first match, or null.
SceneObject* QZ_Star::Child(const std::string& name) const {
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        SceneObject* c = t->GetChild(i)->sceneObject();
        // One already on its way out (destroyed at the end of this frame) no longer counts.
        if (c->name() == name && !c->lifetime()->destroyPending) return c;
    }
    return nullptr;
}

// Only a new child is put at the star's centre; one that is already there keeps its pose.
Transform* QZ_Star::EnsureChild(const std::string& name) {
    if (SceneObject* c = Child(name)) return c->transform();
    SceneObject* o = SceneObject::Create(name, transform());
    o->transform()->set_localPosition(Vec3(0));
    return o->transform();
}

// The replaced material goes to retired_ instead of being freed, because renderers may still point
// at it. The slot keeps ownership of the new one, and callers get a plain pointer that they must
// not delete.
Material* QZ_Star::Own(std::unique_ptr<Material>& slot, std::unique_ptr<Material> made) {
    if (slot) retired_.push_back(std::move(slot));
    slot = std::move(made);
    return slot.get();
}

// ---- accretion disk ----

void QZ_Star::MakeDisk() {
    // A shader found by name is kept in the field, so later builds need no search.
    if (!accretionShader) accretionShader = Shader::Find("Star/Accresion Disk");
    if (!accretionShader) {
        Problem("accretionShader",
                "is not set and no shader is called \"Star/Accresion Disk\"; the disk draws nothing");
        accretionMaterial = nullptr;
    } else {
        accretionMaterial =
            Own(ownedAccretion_, std::make_unique<Material>(accretionShader.get(), "Accretion Disk"));
    }
    SceneObject* o = SceneObject::Create("Accretion Disk", transform());
    o->transform()->set_localPosition(Vec3(0));
    AccretionDisk* disk = o->AddComponent<AccretionDisk>();
    accretionComp = disk;
    // Has to come before the setters below: each writes straight to the material, and a write
    // without one is lost.
    disk->material = accretionMaterial.get();
    disk->set_speed(accretionSpeed);
    disk->set_size(accretionSize);
    disk->set_color(accretionColor1);
    disk->set_color2(accretionColor2);
    disk->set_twist(accretionTwist);
    // Comes last because it settles two things at once. The disk still has 0 segments when
    // set_color runs above, so its alpha is infinite until this call works it out again from the
    // real count; and the quads are built here, once.
    disk->set_segments(accretionSegments);
}

void QZ_Star::_accretionDisk(bool value) {
    if (!Accept(accretionDisk, value)) return;
    if (value) {
        MakeDisk();
    } else if (SceneObject* d = Child("Accretion Disk")) {
        DestroyImmediate(d);
    }
}

// The count is stored even while there is no disk, and MakeDisk reads it when one is made.
void QZ_Star::_accretionSegments(int32_t value) {
    if (Accept(accretionSegments, value) && accretionComp) accretionComp->set_segments(value);
}

void QZ_Star::_accretionColor2(const Color& value) {
    if (Accept(accretionColor2, value) && accretionComp) accretionComp->set_color2(value);
}

void QZ_Star::_accretionColor1(const Color& value) {
    if (!Accept(accretionColor1, value) || !accretionComp) return;
    // The disk sets the alpha from its segment count, so the stored colour takes that over: with
    // 30 segments, a colour given with alpha 1 is kept with 0.5.
    accretionColor1.w = accretionComp->color().w;
    accretionComp->set_color(accretionColor1);
}

void QZ_Star::_accretionSpeed(float value) {
    if (Accept(accretionSpeed, value) && accretionComp) accretionComp->set_speed(value);
}

void QZ_Star::_accretionSize(float value) {
    if (Accept(accretionSize, value) && accretionComp) accretionComp->set_size(value);
}

void QZ_Star::_accretionTwist(float value) {
    if (Accept(accretionTwist, value) && accretionComp) accretionComp->set_twist(value);
}

void QZ_Star::_accretionInnerRadius(float value) {
    if (Accept(accretionInnerRadus, value) && accretionComp) accretionComp->set_innerRadius(value);
}

// ---- materials ----

void QZ_Star::_starMaterial(Material* value) {
    Material* current = starMaterial.get();
    if (current == value && !forceUpdate) return;
    if (current != value) starMaterial = value;
    // OnEnable fills starRend; a call that comes earlier looks the renderer up itself.
    Renderer* r = starRend ? starRend.get() : GetComponent<Renderer>();
    if (r) r->set_sharedMaterial(value);
}

void QZ_Star::_coronaMateral(Material* value) {
    Material* current = coronaMateral.get();
    if (current == value && !forceUpdate) return;
    if (current != value) coronaMateral = value;
    // The quads were each given the old material when they were made, so the corona is rebuilt to
    // move them to the new one.
    GenerateCorona();
}

// ---- jets ----

Vec2 QZ_Star::jetMatScale() const { return Vec2(1, jetHeight / ((jetSmear * 2 + 1) * 2)); }

void QZ_Star::SetJetQuadScales() {
    SceneObject* j = Child("Jets");
    if (!j) return;
    for (int i = 0; i < j->transform()->childCount(); ++i)
        j->transform()->GetChild(i)->set_localScale(Vec3(jetWidth, jetHeight, 1));
}

void QZ_Star::_jets(bool value) {
    if (!Accept(jets, value)) return;
    if (value) {
        CreateJets();
        return;
    }
    // The quads go first, so none is left pointing at the material freed below.
    if (SceneObject* j = Child("Jets")) DestroyImmediate(j);
    if (ownedJet_) {
        ownedJet_.reset();
        _jetMaterial = nullptr;
    }
}

void QZ_Star::_jetHeight(float value) {
    // Without jets the height is only stored, and CreateJets reads it when they are made.
    if (!Accept(jetHeight, value) || !Child("Jets")) return;
    // With jetHeight 6 and jetSmear 1 the scale is 6 / ((1 × 2 + 1) × 2) = 1. Doubling the height
    // doubles it, so the texture repeats along a taller quad instead of stretching.
    if (_jetMaterial) _jetMaterial->SetTextureScale("_Main", jetMatScale());
    SetJetQuadScales();
}

void QZ_Star::_jetSmear(float value) {
    if (Accept(jetSmear, value) && _jetMaterial) _jetMaterial->SetTextureScale("_Main", jetMatScale());
}

void QZ_Star::_jetWidth(float value) {
    if (Accept(jetWidth, value)) SetJetQuadScales();
}

// Rebuilt only while the jets are on: a rebuild would otherwise show jets the star has switched off.
void QZ_Star::_jetSpread(float value) {
    if (Accept(jetSpread, value) && jets) CreateJets();
}

void QZ_Star::_jetSpeed(float value) {
    if (Accept(jetSpeed, value) && _jetMaterial) _jetMaterial->SetFloat("_Speed", value);
}

void QZ_Star::_jetDensity(int32_t value) {
    if (Accept(jetDensity, value) && jets) CreateJets();
}

void QZ_Star::CreateJets() {
    if (SceneObject* old = Child("Jets")) DestroyImmediate(old);
    SceneObject* jetsObj = SceneObject::Create("Jets", transform());
    jetsObj->transform()->set_localPosition(Vec3(0));
    jetsObj->transform()->set_localScale(Vec3(1));
    if (ownedJet_) {
        // Freed directly rather than retired through Own, since the quads that used it were
        // destroyed at the top.
        ownedJet_.reset();
        _jetMaterial = nullptr;
    }
    if (!jetShader) jetShader = Shader::Find("Star/Jet");
    if (!jetShader) {
        Problem("jetShader", "is not set and no shader is called \"Star/Jet\"; the jets draw nothing");
        return;
    }
    ownedJet_ = std::make_unique<Material>(jetShader.get(), "Jets");
    _jetMaterial = ownedJet_.get();
    _jetMaterial->SetFloat("_Speed", jetSpeed);
    // Each quad takes an equal share of the glow, an eighth with 8 quads, so the shares add up to
    // the same total at another density. ApplyGlow and _color divide in the same way and have to
    // stay in step with this.
    _jetMaterial->SetColor("_Color", Over(glow(), static_cast<float>(jetDensity)));
    _jetMaterial->SetTextureScale("_Main", jetMatScale());
    for (int32_t i = 0; i < jetDensity; ++i) {
        SceneObject* quad = Primitives::CreatePrimitive(PrimitiveType::Quad, jetsObj->transform());
        Transform* q = quad->transform();
        NoShadows(quad->GetComponent<Renderer>());
        quad->GetComponent<Renderer>()->set_sharedMaterial(_jetMaterial.get());
        q->set_localPosition(Vec3(0));
        // In whole degrees, as the books' jets were laid out.
        q->Rotate(Vec3(0, static_cast<float>(i * 360 / jetDensity), 0));
        // The lean follows the turn, so each quad tips about its own X axis; jetSpread 1 allows up
        // to 9 degrees.
        q->Rotate(Vec3(Random::value() * jetSpread * 9.0f, 0, 0));
        q->set_localScale(Vec3(jetWidth, jetHeight, 1));
    }
}

// ---- star surface ----

void QZ_Star::_size(float value) {
    if (Accept(size, value) && starMaterial) starMaterial->SetFloat("_Size", value);
}

// Hands the glow to the corona, particles, flare and jets. The surface is left out because it
// shows the plain colour, which _color writes. Unlike _color, this does not build a missing flare.
void QZ_Star::ApplyGlow() {
    const Color g = glow();
    if (coronaMateral) coronaMateral->SetColor("_Color", g);
    if (ParticleSystem* ps = coronaParticlesComp.get()) ps->main.startColor = MinMaxGradient(Over(g, 3));
    if (flare && flareMaterial) flareMaterial->SetColor("_Color", g);
    if (jets && _jetMaterial) _jetMaterial->SetColor("_Color", Over(g, static_cast<float>(jetDensity)));
}

void QZ_Star::_color(const Color& value) {
    // Alpha is set to 1 before the comparison, so a colour that differs from the stored one only
    // in alpha changes nothing.
    if (!Accept(color, Color(value.x, value.y, value.z, 1))) return;
    if (starMaterial) starMaterial->SetColor("_Color", color);
    if (coronaMateral) coronaMateral->SetColor("_Color", glow());
    if (jets && _jetMaterial) _jetMaterial->SetColor("_Color", Over(glow(), static_cast<float>(jetDensity)));
    if (flare) {
        // A flare that is switched on but has no material yet is built here. CreateFlare gives
        // none when the shader is missing, hence the second test.
        if (!flareMaterial) CreateFlare();
        if (flareMaterial) flareMaterial->SetColor("_Color", glow());
    }
    if (ParticleSystem* ps = coronaParticlesComp.get()) ps->main.startColor = MinMaxGradient(Over(glow(), 3));
}

void QZ_Star::_singleColor(bool value) {
    if (Accept(singleColor, value) && starMaterial) starMaterial->SetInt("_SingleColor", value ? 1 : 0);
}

void QZ_Star::_color2(const Color& value) {
    if (Accept(color2, value) && starMaterial) starMaterial->SetColor("_Color2", value);
}

void QZ_Star::_rim(float value) {
    if (Accept(rim, value) && starMaterial) starMaterial->SetFloat("_Rim", value);
}

void QZ_Star::_flowSpeed(float value) {
    if (Accept(flowSpeed, value) && starMaterial) starMaterial->SetFloat("_FlowSpeed", value);
}

void QZ_Star::_spots(float value) {
    if (Accept(spots, value) && starMaterial) starMaterial->SetFloat("_Spots", value);
}

// ---- flare ----

Material* QZ_Star::CreateFlare() {
    // Can be called again without harm to what exists: a flare child already there is used instead
    // of a second quad, and the material is made only when there is none. Size and material are
    // applied on each call that gets that far.
    if (SceneObject* existing = Child("Flare")) {
        if (!flareObj) flareObj = existing;
    } else {
        SceneObject* quad = Primitives::CreatePrimitive(PrimitiveType::Quad, transform());
        quad->set_name("Flare");
        quad->transform()->set_localPosition(Vec3(0));
        flareObj = quad;
    }
    if (!flareMaterial) {
        if (!flareShader) {
            Problem("flareShader", "is not set; the star has no flare");
            return nullptr;
        }
        flareMaterial = Own(ownedFlare_, std::make_unique<Material>(flareShader.get(), "Flare"));
        flareMaterial->SetColor("_Color", glow());
        flareMaterial->SetFloat("_Contrast", flareContrast);
    }
    if (SceneObject* f = flareObj.get()) {
        // The scale never starts from nothing: flareSize 0 gives 1, 1 gives 4 and 2 gives 7.
        // _flareSize uses the same formula.
        f->transform()->set_localScale(Vec3(3 * flareSize + 1));
        if (Renderer* r = f->GetComponent<Renderer>()) r->set_sharedMaterial(flareMaterial.get());
    }
    return flareMaterial.get();
}

void QZ_Star::_flare(bool value) {
    if (!Accept(flare, value)) return;
    if (value) {
        CreateFlare();
        return;
    }
    if (SceneObject* f = Child("Flare")) DestroyImmediate(f);
    // Frees the material only if it is the one made here; one set from elsewhere is let go without
    // being destroyed.
    if (ownedFlare_ && flareMaterial.get() == ownedFlare_.get()) ownedFlare_.reset();
    flareMaterial = nullptr;
}

void QZ_Star::_flareContrast(float value) {
    // While the flare is off the contrast is only stored, and CreateFlare reads it when it makes
    // the material.
    if (!Accept(flareContrast, value) || !flare) return;
    if (!flareMaterial) CreateFlare();
    if (flareMaterial) flareMaterial->SetFloat("_Contrast", value);
}

void QZ_Star::_flareSize(float value) {
    if (!Accept(flareSize, value) || !flare) return;
    if (!flareMaterial) CreateFlare();
    if (SceneObject* f = flareObj.get()) f->transform()->set_localScale(Vec3(3 * value + 1));
}

// ---- corona ----

void QZ_Star::DeleteCorona() {
    if (SceneObject* c = Child("Corona")) DestroyImmediate(c);
    coronaSegments.clear();
    // A new holder replaces the old one even when no quads follow, so coronaParent does not keep
    // pointing at the destroyed object.
    coronaParent = EnsureChild("Corona");
}

void QZ_Star::GenerateCorona() {
    // Clears before the test below, so switching the sprites off removes the quads that are there.
    DeleteCorona();
    if (!coronaSprites) return;
    // The simple look uses a tenth of the quads: a density of 200 gives 20, and one below 10 gives
    // none.
    const int32_t n = simpleCoronaSprites ? coronaDensity / 10 : coronaDensity;
    if (!coronaMateral) Problem("coronaMateral", "is not set; the corona quads draw nothing");
    std::vector<CoronaSegment> segments;
    segments.reserve(static_cast<size_t>(std::max(0, n)));
    // A quad facing d and one facing −d lie in the same plane, so directions must be neither
    // nearly equal nor nearly opposite. If the minimum were 10 degrees, an angle below 10 or above
    // 170 would be refused.
    const float lo = CoronaMinDegrees, hi = 180.0f - CoronaMinDegrees;
    for (int32_t i = 0; i < n; ++i) {
        Vec3 d(0);
        bool placed = false;
        // Draws directions until one keeps its distance from each quad placed so far. The limit on
        // draws ends the search when the sphere is too full; without it a high density could loop
        // for ever.
        for (int draw = 0; draw < CoronaDrawsPerQuad && !placed; ++draw) {
            d = OnUnitSphere();
            placed = std::none_of(segments.begin(), segments.end(), [&](const CoronaSegment& s) {
                const float a = Vectors::Angle(d, s.point);
                return a < lo || a > hi;
            });
        }
        if (!placed) {
            Log::Warning("QZ_Star on '" + TypeRegistry::DisplayName(*this) + "': coronaDensity " +
                         std::to_string(n) + " cannot be placed " + std::to_string(int(CoronaMinDegrees)) +
                         " degrees apart; the corona has " + std::to_string(segments.size()) + " quads");
            // Stops altogether instead of trying the next quad, since the room left does not grow.
            break;
        }
        SceneObject* quad = Primitives::CreatePrimitive(PrimitiveType::Quad);
        NoCollider(quad);
        auto* r = quad->GetComponent<Renderer>();
        NoShadows(r);
        Transform* q = quad->transform();
        // The second random direction serves as the up, which gives each quad a random roll about
        // d.
        q->set_rotation(Quat::LookRotation(d, OnUnitSphere()));
        // Keeps the world rotation just set, so d counts as a world direction. Scale and position
        // are set after this in the holder's frame, replacing whatever the parenting worked out
        // for them.
        q->SetParent(coronaParent.get(), true);
        q->set_localScale(Vec3(CoronaQuadScale));
        q->set_localPosition(Vec3(0));
        r->set_sharedMaterial(coronaMateral.get());
        segments.push_back(CoronaSegment{d, quad, r});
    }
    coronaSegments = std::move(segments);
    // The holder is new on each rebuild, so it needs the corona's size again.
    coronaParent->set_localScale(Vec3(coronaSize));
}

void QZ_Star::_coronaSprites(bool value) {
    if (Accept(coronaSprites, value)) GenerateCorona();
}

void QZ_Star::_simpleCoronaSprites(bool value) {
    if (!Accept(simpleCoronaSprites, value)) return;
    const Ref<Shader>& shader = value ? simpleCoronaShader : coronaShader;
    if (!shader)
        Problem(value ? "simpleCoronaShader" : "coronaShader",
                "is not set; the corona keeps the shader it has");
    else if (coronaMateral)
        coronaMateral->set_shader(shader.get());
    // The two looks use different numbers of quads, so changing the shader alone is not enough.
    if (coronaSprites) GenerateCorona();
}

void QZ_Star::_coronaDensity(int32_t value) {
    if (Accept(coronaDensity, value)) GenerateCorona();
}

void QZ_Star::_coronaBrightness(float value) {
    if (Accept(coronaBrightness, value)) ApplyGlow();
}

void QZ_Star::_coronaSize(float value) {
    if (!Accept(coronaSize, value)) return;
    // The size sits on the holder, so the quads follow without a rebuild.
    if (SceneObject* c = Child("Corona")) c->transform()->set_localScale(Vec3(value));
}

void QZ_Star::_coronaWaves(float value) {
    if (Accept(coronaWaves, value) && coronaMateral) coronaMateral->SetFloat("_Waves", value);
}

void QZ_Star::_coronaRipple(float value) {
    if (Accept(coronaRipple, value) && coronaMateral) coronaMateral->SetFloat("_Ripple", value);
}

void QZ_Star::_coronaSpeed(float value) {
    if (!Accept(coronaSpeed, value)) return;
    if (coronaMateral) coronaMateral->SetFloat("_Speed", value);
    if (ParticleSystem* ps = coronaParticlesComp.get()) ps->main.simulationSpeed = value * 1.5f;
}

// ---- particle corona ----

void QZ_Star::_coronaParticles(bool value) {
    if (Accept(coronaParticles, value) && coronaParticlesComp)
        coronaParticlesComp->sceneObject()->SetActive(value);
}

void QZ_Star::_coronaTrails(bool value) {
    if (!Accept(coronaTrails, value)) return;
    ParticleSystem* ps = coronaParticlesComp.get();
    if (!ps) return;
    ps->trails.enabled = value;
    // With trails on, the particles themselves shrink to nothing and only their trails show.
    // Switching trails off brings back the size kept in coronaParticlesSize.
    ps->main.startSize.multiplier = value ? 0.0f : coronaParticlesSize;
    ps->shape.radius = value ? 0.4f : 0.5f;
}

void QZ_Star::_trailsResolution(float value) {
    // A higher resolution means trail points closer together: 0.3 gives a distance of 0.7, and 1
    // is held at 0.01 instead of reaching 0. Exactly 0 is a case of its own, with points 50 apart.
    if (!Accept(trailsResolution, value)) return;
    if (ParticleSystem* ps = coronaParticlesComp.get())
        ps->trails.minVertexDistance = value == 0 ? 50.0f : std::max(1.0f - value, 0.01f);
}

void QZ_Star::_particleDensity(float value) {
    if (!Accept(particlesDensity, value)) return;
    if (ParticleSystem* ps = coronaParticlesComp.get())
        ps->emission.rateOverTime = MinMaxCurve(value * 100.0f);
}

void QZ_Star::_particleSpread(float value) {
    if (!Accept(particleSpread, value)) return;
    if (ParticleSystem* ps = coronaParticlesComp.get()) ps->main.startSpeed = MinMaxCurve(value * 0.05f);
}

void QZ_Star::_particleWavesAmplitude(float value) {
    if (!Accept(particleWavesAmplitude, value)) return;
    if (ParticleSystem* ps = coronaParticlesComp.get()) {
        ps->noise.strength = value * 0.15f;
        // An amplitude of 0 switches the noise off altogether; any other value switches it back
        // on.
        ps->noise.enabled = value != 0;
    }
}

void QZ_Star::_particleWavesFreq(float value) {
    if (!Accept(particleWavesFreq, value)) return;
    if (ParticleSystem* ps = coronaParticlesComp.get()) ps->noise.frequency = value * 5.0f;
}

void QZ_Star::_coronaParticlesSize(float value) {
    if (!Accept(coronaParticlesSize, value)) return;
    ParticleSystem* ps = coronaParticlesComp.get();
    if (!ps) return;
    ps->trails.widthOverTrail.multiplier = value;
    // With trails on, the start size has to stay at the zero that _coronaTrails gave it, so the
    // new size is only stored until they go off.
    if (!coronaTrails) ps->main.startSize.multiplier = value;
}

// ---- prominences ----

Vec3 QZ_Star::GetPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, float t) {
    // A quadratic Bézier curve: t = 0 gives p0 and t = 1 gives p2, while p1 only pulls the curve
    // toward itself. At t = 0.5 the weights are 1/4, 1/2 and 1/4. Clamping keeps t from running
    // past the ends.
    t = Mathf::Clamp01(t);
    const float u = 1 - t;
    return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}

void QZ_Star::CreateProminence() {
    if (!prominence) {
        Problem("prominence", "is not set; the star has no prominences");
        return;
    }
    Transform* parent = prominenceParent.get();
    if (!parent) return;
    // s and e are the two feet of the arc, both at ProminenceRadius from the centre.
    const Vec3 s = OnUnitSphere() * ProminenceRadius;
    Vec3 e = OnUnitSphere() * ProminenceRadius;
    // Toward e by at most the random share of the largest reach, keeping its length.
    const float maxRadians = Random::value() * Mathf::PI * prominenceSize * 0.5f;
    const float between = Vectors::Angle(s, e) * Mathf::Deg2Rad;
    // With prominenceSize 1 and a random share of 0.5 the limit is 45 degrees; feet already closer
    // than that stay where they were drawn.
    if (between > maxRadians) {
        // Turning s about the common normal moves it toward e. Parallel or opposite feet have no
        // such normal, and normalising a zero vector would give NaN, so e is then left alone.
        const Vec3 axis = glm::cross(s, e);
        if (glm::dot(axis, axis) > 1e-12f)
            e = Quat::AngleAxis(maxRadians * Mathf::Rad2Deg, glm::normalize(axis)) * s;
    }
    const Vec3 m = (s + e) * 0.5f;
    const Vec3 chord = s - e;
    const float length = glm::length(chord);
    const int k = Random::Range(1, static_cast<int>(std::floor(prominenceAmount * 16)));
    // The up the books give, (s − e) × ((s − e) × m), lies along −m since s and e are equally
    // long, so it cannot roll the stream; the roll is taken instead so that the stream's X axis
    // runs along the chord, and the arc stands on its two feet.
    const Vec3 forward = Vectors::Normalized(m);
    // Stays in use only where no frame can be built from the feet: they coincide, or they lie
    // opposite each other and m is zero.
    Quaternion look = Quat::LookRotation(m, chord);
    if (length > 1e-6f && forward != Vec3(0)) {
        // Takes out the part of the chord along forward. Equally long s and e leave only a
        // rounding error there, but the axes must be truly perpendicular for the matrix below.
        Vec3 right = Vectors::Normalized(chord - forward * glm::dot(chord, forward));
        // The columns are the X, Y and Z axes, with Y = Z × X. The other order of the product
        // would give a mirrored frame, which no quaternion can express.
        if (right != Vec3(0))
            look = glm::normalize(glm::quat_cast(glm::mat3(right, glm::cross(forward, right), forward)));
    }
    // The streams of one prominence share both feet and differ in height and tilt, so they fan out
    // into a bundle.
    for (int i = 0; i < k; ++i) {
        SceneObject* stream = Instantiate(prominence, parent);
        if (!stream) {
            Problem("prominence", "could not be instantiated; the star has no prominences");
            return;
        }
        stream->set_name("Prominence stream " + std::to_string(i));
        Transform* st = stream->transform();
        // X spans the chord from foot to foot and Z is the height: a length of 0.8 with
        // prominenceSize 0.5 gives heights from 0.2 to 0.6. Y is almost flat but not zero, which
        // keeps the transform invertible.
        st->set_localScale(Vec3(length, 0.0001f, length * prominenceSize * Random::Range(0.5f, 1.5f)));
        st->set_localPosition(m);
        st->set_localRotation(look);
        // X runs along the chord, so this swings the arc sideways by up to 60 degrees while its
        // feet stay put.
        st->Rotate(Vec3(Random::Range(-60.0f, 60.0f), 0, 0));
        StartRoutine(this, Stream(stream));
    }
}

Routine QZ_Star::Stream(Ref<SceneObject> stream) {
    Renderer* r = stream ? stream->GetComponentInChildren<Renderer>(true) : nullptr;
    Material* m = r && r->sharedMaterial() ? r->material() : nullptr;
    if (m) {
        m->SetColor("_Color", glow());
        m->SetFloat("_Speed", coronaSpeed);
        m->SetFloat("_Width", Random::value() * prominenceSize);
        m->SetFloat("_Density", Random::value());
    }
    float t = 0;
    // Bigger arcs live longer. A scale of (0.6, 0, 0.8) has length 1 and so a life of 10; t gains
    // coronaSpeed / 2 a second, so at speed 1 that takes 20 seconds. At speed 0 the stream stands
    // still.
    const float life = 10.0f * glm::length(stream->transform()->localScale());
    while (t <= life) {
        // The stream can disappear while the routine waits, as when OnDisable destroys the holder,
        // so this is tested after each wait before the material is written.
        if (!stream) co_return;
        if (m) {
            m->SetFloat("_T", life > 0 ? t / life : 1.0f);
            // Speed and glow are written again each frame so that a running stream follows changes
            // to the star; width and density keep the random values it began with.
            m->SetFloat("_Speed", coronaSpeed);
            m->SetColor("_Color", glow());
        }
        t += Time::deltaTime() * coronaSpeed * 0.5f;
        co_await NextFrame{};
    }
    if (stream) Destroy(stream.get());
}

// ---- lifecycle ----

void QZ_Star::OnEnable() {
    if (flare) CreateFlare();
    coronaParent = EnsureChild("Corona");
    // OnDisable destroys this holder, so enabling makes a new one. Child passes over an object
    // waiting to be destroyed, so this works even within the same frame.
    prominenceParent = EnsureChild("Prominence");
    starRend = GetComponent<Renderer>();
    if (SceneObject* pc = Child("ParticleCorona")) {
        // The argument includes inactive objects: _coronaParticles may have switched the particles
        // off, and they still have to be found.
        coronaParticlesComp = pc->GetComponentInChildren<ParticleSystem>(true);
    } else if (coronaParticlesTemplate) {
        SceneObject* made = Instantiate(coronaParticlesTemplate, transform());
        if (made) {
            made->set_name("ParticleCorona");
            made->transform()->set_localPosition(Vec3(0));
            coronaParticlesComp = made->GetComponentInChildren<ParticleSystem>(true);
        }
        if (!coronaParticlesComp)
            Problem("coronaParticlesTemplate", "carries no particle system; no particle corona");
    } else {
        Problem("coronaParticlesTemplate", "is not set; the star has no particle corona");
    }
    // Last, because the build uses the holders, renderer and particle system found above. It runs
    // once, so enabling the star again keeps what the setters have changed since.
    if (!built_) BuildFromValues();
}

void QZ_Star::OnDisable() {
    // Takes the running streams with it; their routines end when they find their stream gone.
    if (SceneObject* p = Child("Prominence")) Destroy(p);
}

void QZ_Star::OnDestroy() {
    ownedFlare_.reset();
    ownedAccretion_.reset();
    ownedJet_.reset();
    flareMaterial = nullptr;
    accretionMaterial = nullptr;
    _jetMaterial = nullptr;
}

void QZ_Star::Update() {
    // The star can turn at any time, so its axes are sent each frame: up for the corona, right for
    // the jets. The 0 in w marks a direction, not a point.
    if (coronaMateral) coronaMateral->SetVector("_ParentRotation", Vec4(transform()->up(), 0));
    if (_jetMaterial) _jetMaterial->SetVector("_ParentRotation", Vec4(transform()->right(), 0));
}

void QZ_Star::FixedUpdate() {
    // The chance in each physics step is prominenceAmount × coronaSpeed / 10: an amount of 0.5 at
    // speed 1 gives 5 steps in 100. An amount of 0 gives none, because the comparison is strict.
    if (Random::value() * 10.0f < prominenceAmount * coronaSpeed) CreateProminence();
}

void QZ_Star::MakeUniqueRunTime() {
    // The copy keeps later changes away from other stars that share the material. Going through
    // the setter also moves the renderer to the copy, and the corona's setter below does the same
    // for its quads.
    if (Material* s = starMaterial.get()) _starMaterial(Own(ownedStar_, Material::Copy(*s)));
    if (Material* c = coronaMateral.get()) _coronaMateral(Own(ownedCorona_, Material::Copy(*c)));
    if (flare && flareMaterial) flareMaterial = Own(ownedFlare_, Material::Copy(*flareMaterial));
}

void QZ_Star::ForceUpdate() {
    // Writes nothing itself: until the next frame, the setters accept values equal to those they
    // hold and pass them on again.
    forceUpdate = true;
    StartRoutine(this, ClearForceUpdate());
}

Routine QZ_Star::ClearForceUpdate() {
    co_await NextFrame{};
    forceUpdate = false;
}

// ---- built from the authored values ----

void QZ_Star::ApplyValues() {
    // Each field goes back through its own setter, which would drop it as unchanged, so the caller
    // has to set forceUpdate first.
    _starMaterial(starMaterial.get());
    _size(size);
    _color(color);
    _singleColor(singleColor);
    _color2(color2);
    _rim(rim);
    _flowSpeed(flowSpeed);
    _spots(spots);
    // Sets the shader directly, because a forced _simpleCoronaSprites would rebuild the corona and
    // throw away quads that came with the scene. BuildFromValues decides on rebuilding.
    const Ref<Shader>& coronaLook = simpleCoronaSprites ? simpleCoronaShader : coronaShader;
    if (coronaMateral && coronaLook) coronaMateral->set_shader(coronaLook.get());
    _coronaBrightness(coronaBrightness);
    _coronaWaves(coronaWaves);
    _coronaRipple(coronaRipple);
    _coronaSpeed(coronaSpeed);
    _coronaSize(coronaSize);
    _coronaParticles(coronaParticles);
    _coronaTrails(coronaTrails);
    _trailsResolution(trailsResolution);
    _particleDensity(particlesDensity);
    _particleSpread(particleSpread);
    _particleWavesAmplitude(particleWavesAmplitude);
    _particleWavesFreq(particleWavesFreq);
    _coronaParticlesSize(coronaParticlesSize);
    if (flare) {
        _flareContrast(flareContrast);
        _flareSize(flareSize);
    }
}

void QZ_Star::BuildFromValues() {
    built_ = true;
    // A part is built only if it is switched on and not there yet, so children that came with the
    // scene are kept. OnEnable has already made the corona's holder, so an empty one counts as
    // missing.
    const bool wantsCorona = coronaSprites && (!coronaParent || coronaParent->childCount() == 0);
    const bool wantsJets = jets && !Child("Jets");
    const bool wantsDisk = accretionDisk && !Child("Accretion Disk");
    // Built as an editor would: the generated children are laid out in the star's own frame,
    // whatever pose the page is tracked in at this moment.
    Transform* t = transform();
    const Quaternion pose = t->rotation();
    t->set_rotation(Quat::identity);
    // Remembered and put back, so a ForceUpdate still waiting for its next frame is not ended
    // early.
    const bool wasForced = forceUpdate;
    forceUpdate = true;
    ApplyValues();
    if (wantsCorona) GenerateCorona();
    if (wantsJets) CreateJets();
    if (wantsDisk) {
        MakeDisk();
        if (accretionComp) accretionComp->set_innerRadius(accretionInnerRadus);
    }
    forceUpdate = wasForced;
    // The generated quads are children by now, so they turn with the star back into its pose.
    t->set_rotation(pose);
}

}  // namespace arbook
