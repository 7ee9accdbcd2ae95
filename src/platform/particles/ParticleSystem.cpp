/*
 * Emits, ages, moves, collides and packs the particles of one system for drawing. Warm clamps the
 * settings and makes room, Restart seeds the generator and resets the clocks, and Advance cuts the
 * frame's time into short steps. In a step the live particles move first, then new ones are added
 * with the age and motion they would have gained since birth. PrepareBatch turns the buffer into
 * instances that cameras share within a frame, and sorts them for the camera given. `state_` says
 * whether the system runs, `emitting_` whether it still adds particles; the last ones may outlive
 * both.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/particles/IParticleCollisionReceiver.h"
#include "platform/particles/ParticleNoise.h"
#include "platform/particles/ParticleShape.h"
#include "platform/particles/ParticleWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(ParticleSystemSimulationSpace, {{"Local", ParticleSystemSimulationSpace::Local},
                                                     {"World", ParticleSystemSimulationSpace::World}});
ARBOOK_REGISTER_ENUM(ParticleSystemScalingMode, {{"Local", ParticleSystemScalingMode::Local},
                                                 {"Hierarchy", ParticleSystemScalingMode::Hierarchy},
                                                 {"Shape", ParticleSystemScalingMode::Shape}});
ARBOOK_REGISTER_ENUM(ParticleSystemStopBehavior,
                     {{"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
                      {"StopEmitting", ParticleSystemStopBehavior::StopEmitting}});
ARBOOK_REGISTER_ENUM(ParticleSystemShapeType, {{"Sphere", ParticleSystemShapeType::Sphere},
                                               {"Hemisphere", ParticleSystemShapeType::Hemisphere},
                                               {"Cone", ParticleSystemShapeType::Cone},
                                               {"Circle", ParticleSystemShapeType::Circle},
                                               {"Box", ParticleSystemShapeType::Box},
                                               {"Edge", ParticleSystemShapeType::Edge}});
ARBOOK_REGISTER_ENUM(ParticleSystemRenderMode,
                     {{"Billboard", ParticleSystemRenderMode::Billboard},
                      {"Stretch", ParticleSystemRenderMode::Stretch},
                      {"HorizontalBillboard", ParticleSystemRenderMode::HorizontalBillboard},
                      {"VerticalBillboard", ParticleSystemRenderMode::VerticalBillboard}});
ARBOOK_REGISTER_ENUM(ParticleSystemSortMode, {{"None", ParticleSystemSortMode::None},
                                              {"Distance", ParticleSystemSortMode::Distance},
                                              {"OldestInFront", ParticleSystemSortMode::OldestInFront},
                                              {"YoungestInFront", ParticleSystemSortMode::YoungestInFront}});
ARBOOK_REGISTER_ENUM(ParticleSystemBlendMode, {{"Material", ParticleSystemBlendMode::Material},
                                               {"Alpha", ParticleSystemBlendMode::Alpha},
                                               {"Additive", ParticleSystemBlendMode::Additive}});
ARBOOK_REGISTER_ENUM(ParticleSystemCollisionType, {{"Planes", ParticleSystemCollisionType::Planes},
                                                   {"World", ParticleSystemCollisionType::World}});

// Ties the keys of a module's JSON object to its members. A setting added to a module needs its
// Field line here to be reachable from content.
ARBOOK_REGISTER_RECORD(ParticleMainModule, [](auto& t) {
    t.Field("duration", &ParticleMainModule::duration);
    t.Field("loop", &ParticleMainModule::loop);
    t.Field("prewarm", &ParticleMainModule::prewarm);
    t.Field("startDelay", &ParticleMainModule::startDelay);
    t.Field("startLifetime", &ParticleMainModule::startLifetime);
    t.Field("startSpeed", &ParticleMainModule::startSpeed);
    t.Field("startSize", &ParticleMainModule::startSize);
    t.Field("startRotation", &ParticleMainModule::startRotation);
    t.Field("startColor", &ParticleMainModule::startColor);
    t.Field("gravityModifier", &ParticleMainModule::gravityModifier);
    t.Field("simulationSpace", &ParticleMainModule::simulationSpace);
    t.Field("simulationSpeed", &ParticleMainModule::simulationSpeed);
    t.Field("useUnscaledTime", &ParticleMainModule::useUnscaledTime);
    t.Field("scalingMode", &ParticleMainModule::scalingMode);
    t.Field("playOnAwake", &ParticleMainModule::playOnAwake);
    t.Field("maxParticles", &ParticleMainModule::maxParticles);
    t.Field("autoRandomSeed", &ParticleMainModule::autoRandomSeed);
    t.Field("randomSeed", &ParticleMainModule::randomSeed);
});
ARBOOK_REGISTER_RECORD(ParticleBurst, [](auto& t) {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
    t.Field("cycleCount", &ParticleBurst::cycleCount);
    t.Field("repeatInterval", &ParticleBurst::repeatInterval);
    t.Field("probability", &ParticleBurst::probability);
});
ARBOOK_REGISTER_RECORD(ParticleEmissionModule, [](auto& t) {
    t.Field("enabled", &ParticleEmissionModule::enabled);
    t.Field("rateOverTime", &ParticleEmissionModule::rateOverTime);
    t.Field("rateOverDistance", &ParticleEmissionModule::rateOverDistance);
    t.Field("bursts", &ParticleEmissionModule::bursts);
});
ARBOOK_REGISTER_RECORD(ParticleShapeModule, [](auto& t) {
    t.Field("enabled", &ParticleShapeModule::enabled);
    t.Field("shapeType", &ParticleShapeModule::shapeType);
    t.Field("radius", &ParticleShapeModule::radius);
    t.Field("radiusThickness", &ParticleShapeModule::radiusThickness);
    t.Field("angle", &ParticleShapeModule::angle);
    t.Field("arc", &ParticleShapeModule::arc);
    t.Field("position", &ParticleShapeModule::position);
    t.Field("rotation", &ParticleShapeModule::rotation);
    t.Field("scale", &ParticleShapeModule::scale);
    t.Field("randomDirectionAmount", &ParticleShapeModule::randomDirectionAmount);
});
ARBOOK_REGISTER_RECORD(ParticleVelocityOverLifetimeModule, [](auto& t) {
    t.Field("enabled", &ParticleVelocityOverLifetimeModule::enabled);
    t.Field("x", &ParticleVelocityOverLifetimeModule::x);
    t.Field("y", &ParticleVelocityOverLifetimeModule::y);
    t.Field("z", &ParticleVelocityOverLifetimeModule::z);
    t.Field("space", &ParticleVelocityOverLifetimeModule::space);
});
ARBOOK_REGISTER_RECORD(ParticleColorOverLifetimeModule, [](auto& t) {
    t.Field("enabled", &ParticleColorOverLifetimeModule::enabled);
    t.Field("color", &ParticleColorOverLifetimeModule::color);
});
ARBOOK_REGISTER_RECORD(ParticleSizeOverLifetimeModule, [](auto& t) {
    t.Field("enabled", &ParticleSizeOverLifetimeModule::enabled);
    t.Field("size", &ParticleSizeOverLifetimeModule::size);
});
ARBOOK_REGISTER_RECORD(ParticleRotationOverLifetimeModule, [](auto& t) {
    t.Field("enabled", &ParticleRotationOverLifetimeModule::enabled);
    t.Field("angularVelocity", &ParticleRotationOverLifetimeModule::angularVelocity);
});
ARBOOK_REGISTER_RECORD(ParticleNoiseModule, [](auto& t) {
    t.Field("enabled", &ParticleNoiseModule::enabled);
    t.Field("strength", &ParticleNoiseModule::strength);
    t.Field("frequency", &ParticleNoiseModule::frequency);
    t.Field("scrollSpeed", &ParticleNoiseModule::scrollSpeed);
    t.Field("octaveCount", &ParticleNoiseModule::octaveCount);
});
ARBOOK_REGISTER_RECORD(ParticleCollisionModule, [](auto& t) {
    t.Field("enabled", &ParticleCollisionModule::enabled);
    t.Field("type", &ParticleCollisionModule::type);
    t.Field("planes", &ParticleCollisionModule::planes);
    t.Field("dampen", &ParticleCollisionModule::dampen);
    t.Field("bounce", &ParticleCollisionModule::bounce);
    t.Field("lifetimeLoss", &ParticleCollisionModule::lifetimeLoss);
    t.Field("minKillSpeed", &ParticleCollisionModule::minKillSpeed);
    t.Field("radiusScale", &ParticleCollisionModule::radiusScale);
    t.Field("collidesWith", &ParticleCollisionModule::collidesWith);
    t.Field("sendCollisionMessages", &ParticleCollisionModule::sendCollisionMessages);
});
ARBOOK_REGISTER_RECORD(ParticleTextureSheetAnimationModule, [](auto& t) {
    t.Field("enabled", &ParticleTextureSheetAnimationModule::enabled);
    t.Field("numTilesX", &ParticleTextureSheetAnimationModule::numTilesX);
    t.Field("numTilesY", &ParticleTextureSheetAnimationModule::numTilesY);
    t.Field("frameOverTime", &ParticleTextureSheetAnimationModule::frameOverTime);
    t.Field("startFrame", &ParticleTextureSheetAnimationModule::startFrame);
    t.Field("cycleCount", &ParticleTextureSheetAnimationModule::cycleCount);
});
ARBOOK_REGISTER_RECORD(ParticleTrailModule, [](auto& t) {
    t.Field("enabled", &ParticleTrailModule::enabled);
    t.Field("ratio", &ParticleTrailModule::ratio);
    t.Field("lifetime", &ParticleTrailModule::lifetime);
    t.Field("widthOverTrail", &ParticleTrailModule::widthOverTrail);
    t.Field("minVertexDistance", &ParticleTrailModule::minVertexDistance);
    t.Field("sizeAffectsWidth", &ParticleTrailModule::sizeAffectsWidth);
});
ARBOOK_REGISTER_RECORD(ParticleRendererModule, [](auto& t) {
    t.Field("material", &ParticleRendererModule::material);
    t.Field("texture", &ParticleRendererModule::texture);
    t.Field("renderMode", &ParticleRendererModule::renderMode);
    t.Field("blendMode", &ParticleRendererModule::blendMode);
    t.Field("sortMode", &ParticleRendererModule::sortMode);
    t.Field("velocityScale", &ParticleRendererModule::velocityScale);
    t.Field("lengthScale", &ParticleRendererModule::lengthScale);
});

ARBOOK_REGISTER_COMPONENT(ParticleSystem, [](auto& t) {
    t.Field("main", &ParticleSystem::main);
    t.Field("emission", &ParticleSystem::emission);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("velocityOverLifetime", &ParticleSystem::velocityOverLifetime);
    t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    t.Field("rotationOverLifetime", &ParticleSystem::rotationOverLifetime);
    t.Field("noise", &ParticleSystem::noise);
    t.Field("collision", &ParticleSystem::collision);
    t.Field("textureSheetAnimation", &ParticleSystem::textureSheetAnimation);
    t.Field("trails", &ParticleSystem::trails);
    t.Field("renderer", &ParticleSystem::renderer);
    // Wrapped in lambdas because a pointer to a member function drops default arguments, and Play,
    // Stop, Pause and Clear take some; Emit takes the count alone and can be bound directly.
    t.Method("Play", [](ParticleSystem& p) { p.Play(); });
    t.Method("Stop", [](ParticleSystem& p) { p.Stop(); });
    t.Method("Pause", [](ParticleSystem& p) { p.Pause(); });
    t.Method("Clear", [](ParticleSystem& p) { p.Clear(); });
    t.Method("Emit", &ParticleSystem::Emit);
    t.Check([](const ParticleSystem& p, std::vector<std::string>& problems) {
        for (auto& line : p.Problems()) problems.push_back(line);
    });
});

namespace {

constexpr float kGravity = -9.81f;
// Long steps are cut into these, so prewarm and Simulate move particles as a frame would.
constexpr float kLongestStep = 1.0f / 30.0f;
// Collision events kept a step; more collisions in one step still bounce, unreported.
constexpr int kMaxCollisionEvents = 256;
// The clock is divided by the duration throughout, and Step's loop uses up one duration a turn, so
// it has to stay above 0.
constexpr float kMinDuration = 0.05f;

// Packs to 8 bits a channel with red in the lowest byte: opaque red gives 0xFF0000FF. Values
// outside 0..1 are clamped, so colours brighter than 1 lose the excess here. Adding 0.5 rounds to
// the nearest step: 0.5 becomes 128.
uint32_t Pack(const Color& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.x) | (byte(c.y) << 8) | (byte(c.z) << 16) | (byte(c.w) << 24);
}

std::string Number(float v) {
    std::string s = std::to_string(v);
    // std::to_string gives six decimals: "0.050000" is cut to "0.05", and "100.000000" to "100."
    // and then "100". The zeros before the point are kept because the point stops the cut.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string ObjectPath(const Component& c) {
    std::string path;
    for (Transform* t = c.transform(); t; t = t->parent())
        path = t->sceneObject()->name() + (path.empty() ? "" : "/" + path);
    return path;
}

// Each rule reports a problem and, when `fix` is set, clamps the setting into range.
template <class PS>
void CheckSettings(PS& ps, bool fix, std::vector<std::string>& problems) {
    // One set of rules serves Problems, which passes a const system, and ClampSettings, which may
    // write. With a const `PS` the assignments below would not compile, so `if constexpr` drops
    // them.
    constexpr bool kMutable = !std::is_const_v<PS>;
    auto report = [&](const std::string& line) { problems.push_back(line); };
    auto floatRange = [&](const char* name, auto& value, float lo, float hi) {
        if (value >= lo && value <= hi) return;
        report(std::string(name) + " is " + Number(value) + "; it must be between " + Number(lo) + " and " +
               Number(hi));
        if constexpr (kMutable)
            if (fix) value = std::clamp(value, lo, hi);
    };
    auto notNegative = [&](const char* name, auto& curve) {
        if (curve.minValue() >= 0) return;
        report(std::string(name) + " is negative (" + Number(curve.minValue()) + ")");
        if constexpr (kMutable)
            if (fix) curve.Clamp(0, INFINITY);
    };
    auto& main = ps.main;
    // Written as a negated test so that NaN, which fails the comparison, is reported and replaced
    // too.
    if (!(main.duration >= kMinDuration)) {
        report("main.duration is " + Number(main.duration) + "; it must be at least " + Number(kMinDuration));
        if constexpr (kMutable)
            if (fix) main.duration = kMinDuration;
    }
    notNegative("main.startDelay", main.startDelay);
    notNegative("main.startLifetime", main.startLifetime);
    if (main.startLifetime.minValue() >= 0 && main.startLifetime.maxValue() <= 0)
        report("main.startLifetime is 0: every particle dies as it is born");
    notNegative("main.startSize", main.startSize);
    floatRange("main.simulationSpeed", main.simulationSpeed, 0.0f, 100.0f);
    if (main.maxParticles < 1 || main.maxParticles > ParticleSystem::kMaxParticlesLimit) {
        report("main.maxParticles is " + std::to_string(main.maxParticles) + "; it must be between 1 and " +
               std::to_string(ParticleSystem::kMaxParticlesLimit));
        if constexpr (kMutable)
            if (fix) main.maxParticles = std::clamp(main.maxParticles, 1, ParticleSystem::kMaxParticlesLimit);
    }
    notNegative("emission.rateOverTime", ps.emission.rateOverTime);
    notNegative("emission.rateOverDistance", ps.emission.rateOverDistance);
    for (size_t i = 0; i < ps.emission.bursts.size(); ++i) {
        auto& b = ps.emission.bursts[i];
        const std::string at = "emission.bursts[" + std::to_string(i) + "].";
        floatRange((at + "time").c_str(), b.time, 0.0f, INFINITY);
        notNegative((at + "count").c_str(), b.count);
        if (b.cycleCount < 0) {
            report(at + "cycleCount is " + std::to_string(b.cycleCount) + "; it must be 0 (forever) or more");
            if constexpr (kMutable)
                if (fix) b.cycleCount = 0;
        }
        // A burst that goes off once has no use for the interval. For a repeating one it must be
        // above 0: in an endless burst, 0 could keep set_time counting cycles at the same moment
        // without end.
        if (b.cycleCount != 1)
            floatRange((at + "repeatInterval").c_str(), b.repeatInterval, 0.001f, INFINITY);
        floatRange((at + "probability").c_str(), b.probability, 0.0f, 1.0f);
    }
    floatRange("shape.radius", ps.shape.radius, 0.0f, INFINITY);
    floatRange("shape.radiusThickness", ps.shape.radiusThickness, 0.0f, 1.0f);
    floatRange("shape.angle", ps.shape.angle, 0.0f, 90.0f);
    floatRange("shape.arc", ps.shape.arc, 0.0f, 360.0f);
    floatRange("shape.randomDirectionAmount", ps.shape.randomDirectionAmount, 0.0f, 1.0f);
    if (ps.sizeOverLifetime.enabled) notNegative("sizeOverLifetime.size", ps.sizeOverLifetime.size);
    floatRange("noise.frequency", ps.noise.frequency, 0.0f, INFINITY);
    // MoveParticles divides by the summed octave weights, which would be 0 without an octave. An
    // octave costs three noise samples a particle in each step.
    if (ps.noise.octaveCount < 1 || ps.noise.octaveCount > 4) {
        report("noise.octaveCount is " + std::to_string(ps.noise.octaveCount) +
               "; it must be between 1 and 4");
        if constexpr (kMutable)
            if (fix) ps.noise.octaveCount = std::clamp(ps.noise.octaveCount, 1, 4);
    }
    floatRange("collision.dampen", ps.collision.dampen, 0.0f, 1.0f);
    floatRange("collision.bounce", ps.collision.bounce, 0.0f, 2.0f);
    floatRange("collision.lifetimeLoss", ps.collision.lifetimeLoss, 0.0f, 1.0f);
    floatRange("collision.minKillSpeed", ps.collision.minKillSpeed, 0.0f, INFINITY);
    floatRange("collision.radiusScale", ps.collision.radiusScale, 0.0f, INFINITY);
    auto& sheet = ps.textureSheetAnimation;
    for (auto [name, tiles] : {std::pair{"textureSheetAnimation.numTilesX", &sheet.numTilesX},
                               std::pair{"textureSheetAnimation.numTilesY", &sheet.numTilesY}}) {
        if (*tiles >= 1 && *tiles <= 64) continue;
        report(std::string(name) + " is " + std::to_string(*tiles) + "; it must be between 1 and 64");
        if constexpr (kMutable)
            if (fix) *tiles = std::clamp(*tiles, 1, 64);
    }
    floatRange("trails.ratio", ps.trails.ratio, 0.0f, 1.0f);
    floatRange("trails.minVertexDistance", ps.trails.minVertexDistance, 0.0f, INFINITY);
    const Material* m = ps.renderer.material.get();
    // ClampSettings recognises this problem by its opening words, so the two texts must be changed
    // together.
    if (!ps.renderer.texture && !(m && m->mainTexture()))
        report(
            "renderer has no texture: set renderer.texture, or a material with a main texture "
            "(the particles are drawn as plain soft dots)");
}

bool IsAdditive(const Material* m) {
    return m && m->shader() && m->shader()->name().find("Additive") != std::string::npos;
}

}  // namespace

ParticleSystem::~ParticleSystem() {
    // OnDisable and OnDestroy clear `registered_` when they leave the world, so this is for a
    // system that goes without either. The world itself may already be gone.
    if (registered_)
        if (auto* world = ParticleWorld::Current()) world->Remove(this);
}

std::vector<std::string> ParticleSystem::Problems() const {
    std::vector<std::string> problems;
    CheckSettings(*this, false, problems);
    return problems;
}

void ParticleSystem::ClampSettings() {
    std::vector<std::string> problems;
    CheckSettings(*this, true, problems);
    for (auto& p : problems) {
        // Without a texture the particles still draw; said once, when first drawn.
        if (p.rfind("renderer has no texture", 0) == 0) continue;
        Log::Warning("ParticleSystem on '" + ObjectPath(*this) + "': " + p + "; clamped into range");
    }
}

// Clamps the settings and sizes the arrays to maxParticles ahead of the first step. Restart calls
// it again when maxParticles or the number of bursts has changed.
void ParticleSystem::Warm() {
    // Settings may have changed since content set them (code tweaking a template): check again
    // whenever the room is made.
    ClampSettings();
    const int capacity = main.maxParticles;
    if (particles_.capacity() != capacity) particles_.Reserve(capacity);
    instances_.resize(static_cast<size_t>(capacity));
    if (renderer.sortMode != ParticleSystemSortMode::None) {
        order_.resize(static_cast<size_t>(capacity));
        depth_.resize(static_cast<size_t>(capacity));
    }
    burstCycles_.assign(emission.bursts.size(), 0);
    events_.reserve(kMaxCollisionEvents);
    hitObjects_.reserve(kMaxCollisionEvents);
    warm_ = true;
}

void ParticleSystem::Awake() { Warm(); }

void ParticleSystem::OnEnable() {
    if (auto* world = ParticleWorld::Current()) {
        world->Add(this);
        registered_ = true;
    }
    if (main.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    // An inactive system neither moves nor draws; it starts afresh when next played.
    state_ = State::Stopped;
    emitting_ = false;
    particles_.Clear();
    if (registered_)
        if (auto* world = ParticleWorld::Current()) world->Remove(this);
    // Cleared so that OnDestroy and the destructor do not remove the system a second time.
    registered_ = false;
}

void ParticleSystem::OnDestroy() {
    if (registered_)
        if (auto* world = ParticleWorld::Current()) world->Remove(this);
    registered_ = false;
}

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    // Play, Stop, Pause, Clear and Simulate act on this list and nothing else. Without
    // `withChildren`, or without an object to search from, it is this system alone.
    if (!withChildren || !sceneObject()) return {this};
    return GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (auto* p : Family(withChildren)) p->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior) {
    for (auto* p : Family(withChildren)) p->StopSelf(stopBehavior);
}

void ParticleSystem::Pause(bool withChildren) {
    for (auto* p : Family(withChildren)) p->state_ = State::Paused;
}

void ParticleSystem::Clear(bool withChildren) {
    for (auto* p : Family(withChildren)) p->particles_.Clear();
}

// Does nothing while playing, so repeated calls do not restart the effect, and resumes a paused
// system where it was. A stopped one starts over, but Restart leaves the buffer alone: particles
// still alive after StopEmitting go on beside the new ones.
void ParticleSystem::PlaySelf() {
    if (state_ == State::Playing) return;
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    Restart();
}

void ParticleSystem::Restart() {
    if (!warm_ || particles_.capacity() != main.maxParticles || burstCycles_.size() != emission.bursts.size())
        Warm();
    uint64_t seed = main.randomSeed;
    // The engine's pick fills the low 32 bits and the authored seed the high 32, so two systems
    // with different authored seeds differ even when the pick is the same.
    if (main.autoRandomSeed) seed = static_cast<uint64_t>(Random::value() * 4294967295.0f) ^ (seed << 32);
    random_.Seed(seed);
    state_ = State::Playing;
    emitting_ = true;
    time_ = 0;
    // The stream's first particle leaves at once, so a system shows from its first frame.
    rateCarry_ = 1;
    distanceCarry_ = 0;
    haveLastPosition_ = false;
    std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
    // One pick serves the whole loop, so a rate between two constants holds steady through it and
    // changes at the next. It is drawn before the delay; swapping the two would change what a
    // fixed seed produces.
    loopRandom_ = random_.value();
    delay_ = std::max(0.0f, main.startDelay.Evaluate(0, random_.value()));
    // The delay is set aside, or it would eat into the run, and is put back afterwards, so it
    // holds up new particles while the prewarmed ones are already moving. A duration of 5 takes
    // about 150 steps, the last cut short to end at the duration.
    if (main.prewarm && main.loop) {
        // As if one whole duration had run already: the stream is full from the first frame.
        const float delay = delay_;
        delay_ = 0;
        for (float t = 0; t < main.duration; t += kLongestStep)
            Step(std::min(kLongestStep, main.duration - t));
        delay_ = delay;
    }
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.Clear();
    state_ = State::Stopped;
    emitting_ = false;
}

// Works in any state and ignores the rate, the delay and the enabled flag of the emission module.
// The particles are born at age 0 with settings taken at the current clock; those beyond
// maxParticles are dropped by EmitOne.
void ParticleSystem::Emit(int count) {
    if (!warm_) Warm();
    const float tn = time_ / main.duration;
    for (int i = 0; i < count; ++i) EmitOne(0, tn);
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    for (auto* p : Family(withChildren)) {
        if (restart) {
            p->particles_.Clear();
            p->state_ = State::Stopped;
            p->Restart();
        }
        // `t` is simulation time, so simulationSpeed does not apply: 0.05 s is one step of 0.0333
        // and one of 0.0167. The system is left paused, so Advance does not carry it on until it
        // is played.
        for (float done = 0; done < t; done += kLongestStep) p->Step(std::min(kLongestStep, t - done));
        p->state_ = State::Paused;
    }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& p) { return p.particles_.count() > 0 || p.isEmitting(); };
    if (alive(*this)) return true;
    if (!withChildren || !sceneObject()) return false;
    for (auto* p : GetComponentsInChildren<ParticleSystem>(true))
        if (alive(*p)) return true;
    return false;
}

// Moves the clock without touching live particles, and marks the bursts before the new time as
// done so they do not go off together. For an endless burst from 0 at intervals of 0.5 s, moving
// to 1.2 counts those at 0, 0.5 and 1, and the next is at 1.5. One exactly at the new time is
// still to come.
void ParticleSystem::set_time(float t) {
    time_ = std::clamp(t, 0.0f, main.duration);
    for (size_t i = 0; i < burstCycles_.size() && i < emission.bursts.size(); ++i) {
        const auto& b = emission.bursts[i];
        int done = 0;
        while ((b.cycleCount == 0 || done < b.cycleCount) && b.time + done * b.repeatInterval < time_) ++done;
        burstCycles_[i] = done;
    }
}

// Appends to `out` without clearing it and returns how many were added; a null `other` matches all
// of them. The events are those of the latest step, since Step empties the list as it starts.
int ParticleSystem::GetCollisionEvents(const SceneObject* other,
                                       std::vector<ParticleCollisionEvent>& out) const {
    int n = 0;
    for (auto& e : events_)
        if (!other || e.other.get() == other) {
            out.push_back(e);
            ++n;
        }
    return n;
}

// Scales first, then turns, then moves. Without `withScale` the result has the position and
// rotation alone, which is what drawing and collisions use for a local-space system in Shape mode,
// where the scale is already in the particle positions.
Mat4 ParticleSystem::EmitterMatrix(bool withScale) const {
    const Transform* t = transform();
    Mat4 m = glm::translate(Mat4(1), t->position()) * glm::mat4_cast(t->rotation());
    if (!withScale) return m;
    const Vec3 s = main.scalingMode == ParticleSystemScalingMode::Local ? t->localScale() : t->lossyScale();
    return glm::scale(m, s);
}

Vec3 ParticleSystem::SimGravity() const {
    const Vec3 g(0, kGravity * main.gravityModifier, 0);
    if (main.simulationSpace == ParticleSystemSimulationSpace::World || g == Vec3(0)) return g;
    // In the system's own space: turned, and stretched back by the scale it is drawn with.
    Vec3 local = glm::inverse(transform()->rotation()) * g;
    if (main.scalingMode != ParticleSystemScalingMode::Shape) {
        const Vec3 s = main.scalingMode == ParticleSystemScalingMode::Local ? transform()->localScale()
                                                                            : transform()->lossyScale();
        // Dividing by the scale cancels the one applied when drawing: at scale 2, -9.81 becomes
        // -4.905 here and is -9.81 again in the world. An axis with almost no scale gets no
        // gravity, in place of a division by 0.
        for (int k = 0; k < 3; ++k) local[k] = std::abs(s[k]) > 1e-6f ? local[k] / s[k] : 0.0f;
    }
    return local;
}

// A particle's size is one number, so an uneven scale is averaged: (1, 2, 3) gives 2. Mirrored
// axes count as positive. In Shape mode the scale is left to the emitter shape.
float ParticleSystem::SizeScale() const {
    if (main.scalingMode == ParticleSystemScalingMode::Shape) return 1;
    const Vec3 s = main.scalingMode == ParticleSystemScalingMode::Local ? transform()->localScale()
                                                                        : transform()->lossyScale();
    return (std::abs(s.x) + std::abs(s.y) + std::abs(s.z)) / 3.0f;
}

void ParticleSystem::Advance(float deltaTime, float unscaledDeltaTime) {
    if (state_ == State::Paused) return;
    // A stopped system is still moved on until its last particle has died.
    if (state_ == State::Stopped && particles_.count() == 0) return;
    const float dt = (main.useUnscaledTime ? unscaledDeltaTime : deltaTime) * main.simulationSpeed;
    if (!(dt > 0)) return;
    for (float done = 0; done < dt; done += kLongestStep) Step(std::min(kLongestStep, dt - done));
    // Receivers run once the stepping is over, so no loop over the particles is under way when
    // they change or destroy things.
    if (collision.enabled && collision.sendCollisionMessages && !hitObjects_.empty()) SendCollisionMessages();
}

// Live particles are moved before new ones are added because EmitOne already brings a newcomer to
// the end of the step; the other order would move it twice.
void ParticleSystem::Step(float dt) {
    events_.clear();
    hitObjects_.clear();
    MoveParticles(dt);
    if (state_ == State::Playing && emitting_ && emission.enabled) {
        float remaining = dt;
        if (delay_ > 0) {
            // The delay may end inside a step, and the rest then goes to emission: 0.01 s of delay
            // leaves 0.0233 of a 0.0333 step.
            const float used = std::min(delay_, remaining);
            delay_ -= used;
            remaining -= used;
        }
        if (remaining > 0) {
            // Distance emission spreads over the step by the share of the way the emitter moved.
            const Vec3 here = transform()->position();
            if (haveLastPosition_ && emission.rateOverDistance.maxValue() > 0) {
                const float rate = emission.rateOverDistance.Evaluate(time_ / main.duration, loopRandom_);
                // The carry holds the fraction of a particle still owed. At 0.5, with a rate of 10
                // and a move of 0.2, it reaches 2.5: two particles, at shares 0.25 and 0.75 of the
                // way, aged 0.75 and 0.25 of the time, and 0.5 is kept for the next step.
                const float before = distanceCarry_;
                distanceCarry_ += rate * glm::length(here - lastEmitterPosition_);
                const int n = static_cast<int>(distanceCarry_);
                for (int k = 1; k <= n; ++k) {
                    const float share = (k - before) / (distanceCarry_ - before);
                    EmitOne(remaining * (1 - share), time_ / main.duration);
                }
                distanceCarry_ -= n;
            }
            lastEmitterPosition_ = here;
            haveLastPosition_ = true;
            float t0 = time_;
            float left = remaining;
            // Splits the step where the clock passes the duration. With a duration of 1, a clock
            // at 0.99 and 0.03 left, the first turn emits for 0.99 to 1 with 0.02 still to follow,
            // and the second for 0 to 0.02 of the new loop.
            while (left > 0) {
                const float t1 = t0 + left;
                if (t1 < main.duration) {
                    EmitBetween(t0, t1, 0, left);
                    time_ = t1;
                    break;
                }
                const float chunk = main.duration - t0;
                left -= chunk;
                EmitBetween(t0, main.duration, left, chunk);
                if (!main.loop) {
                    time_ = main.duration;
                    emitting_ = false;
                    break;
                }
                // Next loop: bursts again, a new random pick for the loop's settings.
                t0 = 0;
                time_ = 0;
                std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
                loopRandom_ = random_.value();
            }
        }
    } else if (state_ == State::Playing && emitting_) {
        // Emission switched off: the clock still runs, and a system that does not loop ends.
        time_ += dt;
        if (time_ >= main.duration) {
            if (main.loop)
                time_ = std::fmod(time_, main.duration);
            else
                time_ = main.duration, emitting_ = false;
        }
    }
    // A system that has finished emitting counts as playing until its last particle has died; from
    // then on Play starts it over.
    if (state_ == State::Playing && !emitting_ && particles_.count() == 0) state_ = State::Stopped;
    // Looping and Restart leave this clock alone, so the noise field scrolls on without a jump.
    totalTime_ += dt;
}

// `after` is the part of the step that follows t1, so a particle emitted at clock time te is
// (t1 - te) + after old when the step ends.
void ParticleSystem::EmitBetween(float t0, float t1, float after, float span) {
    if (span <= 0) return;
    const float rate = emission.rateOverTime.Evaluate((t0 + t1) * 0.5f / main.duration, loopRandom_);
    if (rate > 0) {
        // The carry turns a rate into whole particles. At 40 a second over 1/30 s a carry of 0.5
        // grows to 1.833: one particle leaves, 0.5 / 40 = 0.0125 s after t0, and 0.833 is kept.
        // Restart sets the carry to 1, which puts the first particle exactly at t0.
        const float before = rateCarry_;
        rateCarry_ += rate * span;
        const int n = static_cast<int>(rateCarry_);
        for (int k = 1; k <= n; ++k) {
            const float te = t0 + (k - before) / rate;
            EmitOne(std::max(0.0f, t1 - te) + after, te / main.duration);
        }
        rateCarry_ -= n;
    }
    EmitBursts(t0, t1, after);
}

// Fires the cycles that fall from t0 up to but not including t1; one at t1 belongs to the next
// stretch. With cycles 0.5 s apart from 0 and one done, the stretch 0.48 to 0.52 fires the one at
// 0.5, already 0.02 old plus `after`, and stops at the one due at 1.
void ParticleSystem::EmitBursts(float t0, float t1, float after) {
    for (size_t i = 0; i < emission.bursts.size() && i < burstCycles_.size(); ++i) {
        const ParticleBurst& b = emission.bursts[i];
        int& done = burstCycles_[i];
        while (b.cycleCount == 0 || done < b.cycleCount) {
            const float at = b.time + done * b.repeatInterval;
            if (at >= t1 || at >= main.duration) break;
            // Counted before the tests below, so a cycle that was skipped or lost its roll is used
            // up and not tried again.
            ++done;
            if (at < t0) continue;  // a clock moved past it by set_time
            if (b.probability < 1 && random_.value() >= b.probability) continue;
            const int n = static_cast<int>(
                std::lround(std::max(0.0f, b.count.Evaluate(at / main.duration, random_.value()))));
            for (int k = 0; k < n; ++k) EmitOne(t1 - at + after, at / main.duration);
            if (b.repeatInterval <= 0) break;
        }
    }
}

// Adds one particle that is already `age` seconds old when the step ends, with its settings read
// at `tn`, the share of the duration at its birth. When the buffer is full it is left out before a
// random number is drawn.
void ParticleSystem::EmitOne(float age, float tn) {
    const int i = particles_.Add();
    if (i < 0) return;
    const ParticleShape::Spawn s = ParticleShape::Sample(shape, random_);
    const float speed = main.startSpeed.Evaluate(tn, random_.value());
    Vec3 position = s.position;
    Vec3 velocity = s.direction * speed;
    const Vec3 gravity = SimGravity();
    // In world space the position takes the emitter's whole matrix, but the velocity is turned and
    // not scaled, so startSpeed is in world units whatever the scale.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        position = Vec3(EmitterMatrix(true) * Vec4(position, 1));
        velocity = transform()->rotation() * velocity;
    } else if (main.scalingMode == ParticleSystemScalingMode::Shape) {
        // Drawing leaves the scale out in this mode, so the shape is scaled here, once. In the
        // other modes a local particle gets its scale from the matrix it is drawn with.
        position *= transform()->lossyScale();
    }
    const float lifetime = std::max(0.0f, main.startLifetime.Evaluate(tn, random_.value()));
    // It would be born and die within the step, or its lifetime is 0. The slot is the last one, so
    // giving it back moves no other particle. What remains has a lifetime above its age, so later
    // code can divide by it.
    if (age >= lifetime) {
        particles_.Kill(i);
        return;
    }
    // Catches up on the flight since birth; 0.02 s at speed 5 is 0.1 units. The position must come
    // first, as it uses the velocity from before gravity is added.
    position += velocity * age + gravity * (0.5f * age * age);
    velocity += gravity * age;
    particles_.set_position(i, position);
    particles_.set_velocity(i, velocity);
    particles_.age[i] = age;
    particles_.lifetime[i] = lifetime;
    particles_.startSize[i] = std::max(0.0f, main.startSize.Evaluate(tn, random_.value()));
    particles_.rotation[i] = main.startRotation.Evaluate(tn, random_.value()) * Mathf::Deg2Rad;
    particles_.startColor[i] = main.startColor.Evaluate(tn, random_.value());
    particles_.random[i] = random_.value();
}

// Ages the particles and drops the dead, then applies gravity, added velocity, noise and spin in
// passes over the arrays, and collides last. The pointers taken from the arrays stay good
// throughout because killing does not resize them.
void ParticleSystem::MoveParticles(float dt) {
    ParticleBuffer& p = particles_;
    // Ages first, so the dead leave before anything moves them.
    {
        float* age = p.age.data();
        const int n = p.count();
        for (int i = 0; i < n; ++i) age[i] += dt;
        const float* life = p.lifetime.data();
        for (int i = 0; i < p.count();) {
            // After a kill `i` stays put: the last particle now sits in this slot and still has to
            // be looked at. The count is read afresh on each turn because a kill lowers it.
            if (age[i] >= life[i])
                p.Kill(i);
            else
                ++i;
        }
    }
    const int n = p.count();
    if (n == 0) return;
    // Collide tests the way from here to the new position. The copy is made after the dead have
    // left, so the indices of both arrays agree.
    if (collision.enabled) {
        prev_.resize(static_cast<size_t>(p.capacity()));
        for (int i = 0; i < n; ++i) prev_[i] = p.position(i);
    }
    const Vec3 g = SimGravity();
    float* px = p.px.data();
    float* py = p.py.data();
    float* pz = p.pz.data();
    float* vx = p.vx.data();
    float* vy = p.vy.data();
    float* vz = p.vz.data();
    if (g == Vec3(0)) {
        for (int i = 0; i < n; ++i) px[i] += vx[i] * dt;
        for (int i = 0; i < n; ++i) py[i] += vy[i] * dt;
        for (int i = 0; i < n; ++i) pz[i] += vz[i] * dt;
    } else {
        // Exact for constant acceleration, whatever the step.
        const Vec3 h = g * (0.5f * dt * dt), dv = g * dt;
        // The position takes the velocity from before this step's gravity, and `h` adds what
        // gravity contributes within the step, so the two updates must stay in this order.
        for (int i = 0; i < n; ++i) px[i] += vx[i] * dt + h.x, vx[i] += dv.x;
        for (int i = 0; i < n; ++i) py[i] += vy[i] * dt + h.y, vy[i] += dv.y;
        for (int i = 0; i < n; ++i) pz[i] += vz[i] * dt + h.z, vz[i] += dv.z;
    }
    const float* age = p.age.data();
    const float* life = p.lifetime.data();
    const float* rnd = p.random.data();
    if (velocityOverLifetime.enabled) {
        const auto& m = velocityOverLifetime;
        const bool convert = m.space != main.simulationSpace;
        const Quaternion toSim = m.space == ParticleSystemSimulationSpace::Local
                                     ? transform()->rotation()
                                     : glm::inverse(transform()->rotation());
        for (int i = 0; i < n; ++i) {
            const float t = age[i] / life[i];
            Vec3 add(m.x.Evaluate(t, rnd[i]), m.y.Evaluate(t, rnd[i]), m.z.Evaluate(t, rnd[i]));
            if (convert) add = toSim * add;
            px[i] += add.x * dt, py[i] += add.y * dt, pz[i] += add.z * dt;
        }
    }
    if (noise.enabled && noise.strength != 0) {
        const Vec3 scroll(static_cast<float>(totalTime_ * noise.scrollSpeed));
        for (int i = 0; i < n; ++i) {
            Vec3 q = Vec3(px[i], py[i], pz[i]) * noise.frequency + scroll;
            Vec3 push(0);
            float amplitude = 1, total = 0;
            // Each octave is twice as fine and half as strong as the one before. Dividing by the
            // summed weights, 1.75 for three octaves, keeps the whole push within about the
            // strength of one.
            for (int o = 0; o < noise.octaveCount; ++o) {
                push += ParticleNoise::Field(q) * amplitude;
                total += amplitude;
                q *= 2.0f;
                amplitude *= 0.5f;
            }
            push *= noise.strength * dt / total;
            px[i] += push.x, py[i] += push.y, pz[i] += push.z;
        }
    }
    if (rotationOverLifetime.enabled) {
        float* rot = p.rotation.data();
        const auto& w = rotationOverLifetime.angularVelocity;
        for (int i = 0; i < n; ++i) rot[i] += w.Evaluate(age[i] / life[i], rnd[i]) * Mathf::Deg2Rad * dt;
    }
    if (collision.enabled) Collide(dt);
}

void ParticleSystem::Collide(float) {
    ParticleBuffer& p = particles_;
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Mat4 toWorld =
        local ? EmitterMatrix(main.scalingMode != ParticleSystemScalingMode::Shape) : Mat4(1);
    const Mat4 toSim = local ? glm::inverse(toWorld) : Mat4(1);
    // Splits the velocity at the surface: the part along it keeps 1 - dampen, the part into it is
    // turned round and scaled by `bounce`. With both at 0.5, (3, -4, 0) on a floor becomes (1.5,
    // 2, 0). The loss is a share of the lifetime as it stands, so two hits at 0.5 take 4 s to 1 s.
    auto bounceOff = [&](int i, const Vec3& n) {
        Vec3 v = p.velocity(i);
        const Vec3 vn = n * glm::dot(v, n);
        v = (v - vn) * (1 - collision.dampen) - vn * collision.bounce;
        p.set_velocity(i, v);
        p.lifetime[i] -= collision.lifetimeLoss * p.lifetime[i];
        return v;
    };
    auto record = [&](const Vec3& at, const Vec3& normal, const Vec3& velocity, Component* hit) {
        if (static_cast<int>(events_.size()) >= kMaxCollisionEvents) return;
        ParticleCollisionEvent e;
        e.intersection = at;
        e.normal = normal;
        e.velocity = velocity;
        e.colliderComponent = hit;
        e.other = hit ? hit->sceneObject() : nullptr;
        events_.push_back(e);
        // Listed once however many particles hit it, so SendCollisionMessages does not repeat
        // itself for an object.
        if (e.other && std::find(hitObjects_.begin(), hitObjects_.end(), e.other) == hitObjects_.end())
            hitObjects_.push_back(e.other);
    };
    // `prev_` has to follow the same swap as the buffer, or the particle moved into slot `i` would
    // be tested from another one's old position. The last index is taken before Kill lowers the
    // count.
    auto kill = [&](int i) {
        const int last = p.count() - 1;
        prev_[i] = prev_[last];
        p.Kill(i);
    };
    for (int i = 0; i < p.count();) {
        const float radius = p.startSize[i] * 0.5f * collision.radiusScale;
        bool hitSomething = false;
        if (collision.type == ParticleSystemCollisionType::Planes) {
            for (auto& planeRef : collision.planes) {
                Transform* plane = planeRef.get();
                if (!plane) continue;
                const Vec3 worldNormal = plane->up();
                const Vec3 q = Vec3(toSim * Vec4(plane->position(), 1));
                // A normal goes from world to simulation space by the transpose of the opposite
                // matrix, which keeps it square to the surface under uneven scale; its length may
                // change, so it is normalised again.
                const Vec3 n = glm::normalize(Vec3(glm::transpose(toWorld) * Vec4(worldNormal, 0)));
                const Vec3 pos = p.position(i);
                // A hit is a crossing: outside by at least the radius before, closer than that
                // now. Particles that began behind the plane are left alone. The small margin lets
                // one pushed out to exactly the radius last step count as outside.
                const float before = glm::dot(n, prev_[i] - q), after = glm::dot(n, pos - q);
                if (!(before >= radius - 1e-5f && after < radius)) continue;
                const Vec3 velocity = p.velocity(i);
                p.set_position(i, pos + n * (radius - after));
                bounceOff(i, n);
                record(Vec3(toWorld * Vec4(p.position(i) - n * radius, 1)), worldNormal,
                       Vec3(toWorld * Vec4(velocity, 0)), plane);
                hitSomething = true;
                break;
            }
        } else {
            const Vec3 a = Vec3(toWorld * Vec4(prev_[i], 1)), b = Vec3(toWorld * Vec4(p.position(i), 1));
            const Vec3 seg = b - a;
            const float len = glm::length(seg);
            RaycastHit hit;
            // The ray reaches a radius past the new position, so the particle's edge meets the
            // surface and not its centre. A particle that has hardly moved has no direction to
            // cast along and is not tested.
            if (len > 1e-7f && Physics::Raycast(a, seg / len, hit, len + radius, collision.collidesWith,
                                                QueryTriggerInteraction::Ignore)) {
                const Vec3 velocity = Vec3(toWorld * Vec4(p.velocity(i), 0));
                p.set_position(i, Vec3(toSim * Vec4(hit.point + hit.normal * radius, 1)));
                const Vec3 n = glm::normalize(Vec3(glm::transpose(toWorld) * Vec4(hit.normal, 0)));
                bounceOff(i, n);
                record(hit.point, hit.normal, velocity, hit.collider);
                hitSomething = true;
            }
        }
        // A hit may have cut the lifetime below the age, which would otherwise leave an age share
        // above 1 for drawing. minKillSpeed counts after a hit alone, so slow particles in flight
        // live on.
        if (hitSomething &&
            (p.age[i] >= p.lifetime[i] || glm::length(p.velocity(i)) < collision.minKillSpeed)) {
            kill(i);
            // No step forward: the slot now holds the last particle, which has not been tested.
            continue;
        }
        ++i;
    }
}

void ParticleSystem::SendCollisionMessages() {
    // Receivers may destroy or move things: work from handles taken before any of them runs.
    std::vector<Ref<SceneObject>> hits = hitObjects_;
    Ref<SceneObject> self(sceneObject());
    auto tell = [](SceneObject* on, SceneObject* other) {
        for (Component* c : on->GetComponents<Component>()) {
            auto* receiver = dynamic_cast<IParticleCollisionReceiver*>(c);
            if (!receiver || !c->isActiveAndEnabled()) continue;
            Ref<Component> alive(c);
            Engine::Guard("OnParticleCollision", c, [&] {
                if (alive) receiver->OnParticleCollision(other);
            });
        }
    };
    for (auto& other : hits) {
        // Checked on each turn, since a receiver told earlier may have destroyed this system's
        // object or the next one hit.
        if (!self || !other) continue;
        tell(self.get(), other.get());
        if (other && self && other.get() != self.get()) tell(other.get(), self.get());
    }
}

const Material* ParticleSystem::drawMaterial() const {
    if (const Material* m = renderer.material.get()) return m;
    auto* world = ParticleWorld::Current();
    return world ? &world->defaultMaterial() : nullptr;
}

// Returns the system's own batch, or null when there is nothing to draw. The next call overwrites
// it, so it must be used before the system is prepared for another camera.
const ParticleBatch* ParticleSystem::PrepareBatch(const Camera& camera) {
    const int n = particles_.count();
    if (n == 0) return nullptr;
    if (static_cast<int>(instances_.size()) < n)
        instances_.resize(static_cast<size_t>(particles_.capacity()));
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Mat4 toWorld =
        local ? EmitterMatrix(main.scalingMode != ParticleSystemScalingMode::Shape) : Mat4(1);
    // Nothing in the instances depends on the camera, so they are built once a frame and shared. A
    // changed count, as after Emit between two cameras, forces a rebuild.
    if (preparedFrame_ != Time::frameCount() || preparedCount_ != n) {
        preparedFrame_ = Time::frameCount();
        preparedCount_ = n;
        const ParticleBuffer& p = particles_;
        const float sizeScale = SizeScale();
        const bool stretch = renderer.renderMode == ParticleSystemRenderMode::Stretch;
        const auto& sheet = textureSheetAnimation;
        const int cells = sheet.enabled ? sheet.numTilesX * sheet.numTilesY : 1;
        Vec3 lo(INFINITY), hi(-INFINITY);
        float reach = 0;
        for (int i = 0; i < n; ++i) {
            const float t = p.age[i] / p.lifetime[i];
            const float r = p.random[i];
            float size = p.startSize[i];
            if (sizeOverLifetime.enabled) size *= std::max(0.0f, sizeOverLifetime.size.Evaluate(t, r));
            Color color = p.startColor[i];
            if (colorOverLifetime.enabled) color *= colorOverLifetime.color.Evaluate(t, r);
            ParticleInstance& out = instances_[i];
            out.position[0] = p.px[i], out.position[1] = p.py[i], out.position[2] = p.pz[i];
            out.rotation = p.rotation[i];
            out.color = Pack(color);
            out.frame = 0;
            if (sheet.enabled && cells > 1) {
                // Runs through the cells `cycleCount` times: with 16 cells, one cycle and the
                // default curve, half the life gives cell 8.
                const float f = sheet.startFrame.Evaluate(t, r) +
                                sheet.frameOverTime.Evaluate(t, r) *
                                    static_cast<float>(cells * std::max(1, sheet.cycleCount));
                int cell = static_cast<int>(std::floor(f)) % cells;
                // The remainder of a negative number is negative in C++: -1 of 16 cells wraps to
                // 15.
                if (cell < 0) cell += cells;
                out.frame = static_cast<float>(std::min(cell, cells - 1));
            }
            Vec3 along(0);
            const Vec3 v = p.velocity(i);
            // The pick is fixed for life, so a particle does not gain and lose its streak from
            // frame to frame.
            if (trails.enabled && r < trails.ratio) {
                // Points back along the flight over the way covered in that share of its life:
                // speed 2, a trail lifetime of 0.2 and a life of 5 s give a streak of 2 units.
                along = -v * (std::max(0.0f, trails.lifetime.Evaluate(t, r)) * p.lifetime[i]);
                if (const float step = trails.minVertexDistance; step > 0) {
                    const float length = glm::length(along);
                    along = length > 0 ? along * (std::floor(length / step) * step / length) : along;
                }
                const float width = std::max(0.0f, trails.widthOverTrail.Evaluate(t, r));
                size = trails.sizeAffectsWidth ? size * width : width;
            } else if (stretch) {
                // Size 0.1, lengthScale 2, speed 3 and velocityScale 0.1 give 0.2 + 0.3 = 0.5. A
                // particle at rest has no direction, so it gets no stretch.
                const float speed = glm::length(v);
                if (speed > 1e-6f)
                    along = -(v / speed * (size * renderer.lengthScale) + v * renderer.velocityScale);
            }
            out.stretch[0] = along.x, out.stretch[1] = along.y, out.stretch[2] = along.z;
            out.size = size * sizeScale;
            const Vec3 pos = p.position(i);
            lo = glm::min(lo, glm::min(pos, pos + along));
            hi = glm::max(hi, glm::max(pos, pos + along));
            reach = std::max(reach, out.size);
        }
        Bounds b;
        b.SetMinMax(lo, hi);
        if (local) b = b.Transformed(toWorld);
        // So far the box holds centres and streak ends. Three quarters of the largest size is a
        // little over half the diagonal of a square that wide (0.707), so its corners fit at
        // whatever angle.
        b.extents += Vec3(reach * 0.75f);
        bounds_ = b;
    }
    batch_.instances = instances_.data();
    if (renderer.sortMode != ParticleSystemSortMode::None) {
        if (order_.size() < static_cast<size_t>(n)) order_.resize(static_cast<size_t>(particles_.capacity()));
        if (depth_.size() < static_cast<size_t>(n)) depth_.resize(static_cast<size_t>(particles_.capacity()));
        if (sorted_.size() < static_cast<size_t>(n))
            sorted_.resize(static_cast<size_t>(particles_.capacity()));
        const Vec3 eye =
            Vec3((local ? glm::inverse(toWorld) : Mat4(1)) * Vec4(camera.transform()->position(), 1));
        for (int i = 0; i < n; ++i) {
            order_[i] = static_cast<uint32_t>(i);
            switch (renderer.sortMode) {
                case ParticleSystemSortMode::Distance: {
                    const Vec3 d = particles_.position(i) - eye;
                    // Smaller values are drawn first, so the negated distance leaves the nearest
                    // particle on top. The square will do for ordering.
                    depth_[i] = -glm::dot(d, d);  // far first
                    break;
                }
                case ParticleSystemSortMode::OldestInFront:
                    depth_[i] = particles_.age[i];
                    break;
                default:
                    depth_[i] = -particles_.age[i];
                    break;
            }
        }
        // The index breaks ties, because std::sort does not keep the order of equals and particles
        // of one burst share an age; without it they could swap places and flicker.
        std::sort(order_.begin(), order_.begin() + n, [&](uint32_t a, uint32_t b) {
            return depth_[a] != depth_[b] ? depth_[a] < depth_[b] : a < b;
        });
        // Copied in order and not sorted in place, since the next camera reuses `instances_` in
        // this frame.
        for (int i = 0; i < n; ++i) sorted_[i] = instances_[order_[i]];
        batch_.instances = sorted_.data();
    }
    batch_.count = n;
    batch_.localToWorld = toWorld;
    const Material* m = drawMaterial();
    Texture* texture = renderer.texture.get();
    // Asks the renderer's own material, not the fallback from drawMaterial, so a system without
    // either texture is drawn as soft dots and warned about once.
    if (!texture && renderer.material) texture = renderer.material->mainTexture();
    if (texture) texture->PrepareForDraw();
    if (!texture && !textureWarned_) {
        textureWarned_ = true;
        Log::Warning("ParticleSystem on '" + ObjectPath(*this) +
                     "' has no texture (renderer.texture or its material's); drawn as soft dots");
    }
    batch_.texture = texture;
    batch_.tint = renderer.material ? renderer.material->color() : Color(1);
    const bool additive = renderer.blendMode == ParticleSystemBlendMode::Additive ||
                          (renderer.blendMode == ParticleSystemBlendMode::Material && IsAdditive(m));
    batch_.blend = additive ? ParticleBlend::Additive : ParticleBlend::Alpha;
    switch (renderer.renderMode) {
        case ParticleSystemRenderMode::Billboard:
            batch_.facing = ParticleFacing::Billboard;
            break;
        case ParticleSystemRenderMode::Stretch:
            batch_.facing = ParticleFacing::Stretched;
            break;
        case ParticleSystemRenderMode::HorizontalBillboard:
            batch_.facing = ParticleFacing::Horizontal;
            break;
        case ParticleSystemRenderMode::VerticalBillboard:
            batch_.facing = ParticleFacing::Vertical;
            break;
    }
    // The streak is in `stretch`, so trails take the stretched facing whatever the render mode.
    if (trails.enabled) batch_.facing = ParticleFacing::Stretched;
    batch_.tilesX = textureSheetAnimation.enabled ? textureSheetAnimation.numTilesX : 1;
    batch_.tilesY = textureSheetAnimation.enabled ? textureSheetAnimation.numTilesY : 1;
    return &batch_;
}

}  // namespace arbook
