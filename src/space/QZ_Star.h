#pragma once
// A procedural star on a sphere with a star material: an animated surface, a corona of many
// randomly oriented quads sharing one material, a particle corona, and optionally a flare quad,
// jets (crossed quads along the star's vertical axis), an accretion disk, and prominences:
// bundles of glowing streams between two points near the surface, spawned at random in physics
// steps, played once and removed.
//
// Its look is set through the properties below (named as the books author them, with a leading
// underscore), each of which writes shader values or rebuilds generated children ("Corona",
// "Jets", "Flare", "Accretion Disk", and "Prominence" and "ParticleCorona"). A write of the value
// a property already holds does nothing unless `forceUpdate` is set.
//
// A star that a book's scene gives without the generated children its switches ask for (written
// as JSON, with no editor to have run the property writes) builds them when it is first enabled,
// as the writes would, in its own frame, and gives its materials and particle corona its values.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/AssetRef.h"
#include "platform/routines/Routine.h"

namespace arbook {

class AccretionDisk;
class Material;
class ObjectTemplate;
class ParticleSystem;
class Renderer;
class SceneObject;
class Shader;
class Transform;

struct CoronaSegment {
    Vec3 point{0, 0, 1};  // the quad's facing direction from the star's centre, unit length
    Ref<SceneObject> coronaObj;
    Ref<Renderer> rend;
};

class QZ_Star : public Component {
public:
    static constexpr float CoronaQuadScale = 3.158702f;
    // Corona directions keep this far from each other and from each other's opposites.
    static constexpr float CoronaMinDegrees = 15.0f;
    // Draws of a direction before the corona gives up placing more quads: beyond about sixty
    // directions 15 degrees apart the sphere is full and no draw would ever fit.
    static constexpr int CoronaDrawsPerQuad = 2000;
    static constexpr float ProminenceRadius = 1.0f / 2.03f;

    // Fields, as books author them.
    Ref<Shader> starShader, coronaShader, simpleCoronaShader, jetShader, accretionShader;
    bool forceUpdate = false;
    Ref<Material> flareMaterial, accretionMaterial;  // made by the star
    bool accretionDisk = false;
    int32_t accretionSegments = 0;
    Color accretionColor2{1}, accretionColor1{1};
    float accretionSpeed = 0, accretionSize = 0, accretionTwist = 0, accretionInnerRadus = 0;
    AssetRef<Material> starMaterial;
    AssetRef<Material> coronaMateral;
    Ref<Material> _jetMaterial;  // made by the star
    bool jets = false;
    float jetHeight = 0, jetSmear = 0, jetWidth = 0, jetSpread = 0, jetSpeed = 0;
    int32_t jetDensity = 0;
    float size = 0;
    Color color{1};
    bool singleColor = false;
    Color color2{1};
    float rim = 0, flowSpeed = 0, spots = 0;
    Ref<Shader> flareShader;
    Ref<SceneObject> flareObj;
    bool flare = false;
    float flareContrast = 0, flareSize = 0;
    bool coronaSprites = false, simpleCoronaSprites = false, coronaParticles = false, coronaTrails = false;
    float trailsResolution = 0, particlesDensity = 0, particleSpread = 0, particleWavesAmplitude = 0,
          particleWavesFreq = 0, coronaParticlesSize = 0;
    int32_t coronaDensity = 0;
    float coronaBrightness = 0, coronaSize = 0, coronaWaves = 0, coronaRipple = 0, coronaSpeed = 0;
    float prominenceAmount = 0, prominenceSize = 0;
    std::shared_ptr<ObjectTemplate> coronaParticlesTemplate;
    Ref<ParticleSystem> coronaParticlesComp;
    std::shared_ptr<ObjectTemplate> prominence;
    Ref<AccretionDisk> accretionComp;
    std::vector<CoronaSegment> coronaSegments;
    Ref<Transform> coronaParent, prominenceParent;
    Ref<Renderer> starRend;

    ~QZ_Star() override;

    // Properties: read the field; a write stores it and applies its effect.
    bool _accretionDisk() const { return accretionDisk; }
    void _accretionDisk(bool value);
    int32_t _accretionSegments() const { return accretionSegments; }
    void _accretionSegments(int32_t value);
    Color _accretionColor2() const { return accretionColor2; }
    void _accretionColor2(const Color& value);
    Color _accretionColor1() const { return accretionColor1; }
    void _accretionColor1(const Color& value);
    float _accretionSpeed() const { return accretionSpeed; }
    void _accretionSpeed(float value);
    float _accretionSize() const { return accretionSize; }
    void _accretionSize(float value);
    float _accretionTwist() const { return accretionTwist; }
    void _accretionTwist(float value);
    float _accretionInnerRadius() const { return accretionInnerRadus; }
    void _accretionInnerRadius(float value);
    Material* _starMaterial() const { return starMaterial.get(); }
    void _starMaterial(Material* value);
    Material* _coronaMateral() const { return coronaMateral.get(); }
    void _coronaMateral(Material* value);
    bool _jets() const { return jets; }
    void _jets(bool value);
    float _jetHeight() const { return jetHeight; }
    void _jetHeight(float value);
    float _jetSmear() const { return jetSmear; }
    void _jetSmear(float value);
    // (1, jetHeight / ((jetSmear × 2 + 1) × 2)): the jet texture's repeat along the jet.
    Vec2 jetMatScale() const;
    float _jetWidth() const { return jetWidth; }
    void _jetWidth(float value);
    float _jetSpread() const { return jetSpread; }
    void _jetSpread(float value);
    float _jetSpeed() const { return jetSpeed; }
    void _jetSpeed(float value);
    int32_t _jetDensity() const { return jetDensity; }
    void _jetDensity(int32_t value);
    float _size() const { return size; }
    void _size(float value);
    Color _color() const { return color; }
    // The alpha is forced to 1.
    void _color(const Color& value);
    bool _singleColor() const { return singleColor; }
    void _singleColor(bool value);
    Color _color2() const { return color2; }
    void _color2(const Color& value);
    float _rim() const { return rim; }
    void _rim(float value);
    float _flowSpeed() const { return flowSpeed; }
    void _flowSpeed(float value);
    float _spots() const { return spots; }
    void _spots(float value);
    bool _flare() const { return flare; }
    void _flare(bool value);
    float _flareContrast() const { return flareContrast; }
    void _flareContrast(float value);
    float _flareSize() const { return flareSize; }
    void _flareSize(float value);
    bool _coronaSprites() const { return coronaSprites; }
    void _coronaSprites(bool value);
    bool _simpleCoronaSprites() const { return simpleCoronaSprites; }
    void _simpleCoronaSprites(bool value);
    bool _coronaParticles() const { return coronaParticles; }
    void _coronaParticles(bool value);
    bool _coronaTrails() const { return coronaTrails; }
    void _coronaTrails(bool value);
    float _trailsResolution() const { return trailsResolution; }
    void _trailsResolution(float value);
    float _particleDensity() const { return particlesDensity; }
    void _particleDensity(float value);
    float _particleSpread() const { return particleSpread; }
    void _particleSpread(float value);
    float _particleWavesAmplitude() const { return particleWavesAmplitude; }
    void _particleWavesAmplitude(float value);
    float _particleWavesFreq() const { return particleWavesFreq; }
    void _particleWavesFreq(float value);
    float _coronaParticlesSize() const { return coronaParticlesSize; }
    void _coronaParticlesSize(float value);
    int32_t _coronaDensity() const { return coronaDensity; }
    void _coronaDensity(int32_t value);
    float _coronaBrightness() const { return coronaBrightness; }
    void _coronaBrightness(float value);
    float _coronaSize() const { return coronaSize; }
    void _coronaSize(float value);
    float _coronaWaves() const { return coronaWaves; }
    void _coronaWaves(float value);
    float _coronaRipple() const { return coronaRipple; }
    void _coronaRipple(float value);
    float _coronaSpeed() const { return coronaSpeed; }
    void _coronaSpeed(float value);

    // `color` × `coronaBrightness`, on all four components.
    Color glow() const { return color * coronaBrightness; }

    void GenerateCorona();
    void DeleteCorona();
    void CreateJets();
    // Makes the flare quad and its material if missing; null without a flare shader.
    Material* CreateFlare();
    void CreateProminence();
    // The star and corona draw with copies of their materials from now on (and the flare, from
    // the next CreateFlare), so changing this star leaves others with the same materials alone.
    void MakeUniqueRunTime();
    // Property writes made until the next frame apply even when they change nothing.
    void ForceUpdate();
    // The quadratic Bézier curve through p0, p1, p2 at t (clamped to 0..1).
    static Vec3 GetPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, float t);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;

private:
    template <class T>
    bool Accept(T& field, const T& value);
    bool Accept(Color& field, const Color& value);
    SceneObject* Child(const std::string& name) const;
    Transform* EnsureChild(const std::string& name);
    void MakeDisk();
    void SetJetQuadScales();
    void ApplyGlow();
    void ApplyValues();
    void BuildFromValues();
    Material* Own(std::unique_ptr<Material>& slot, std::unique_ptr<Material> made);
    void Problem(const std::string& field, const std::string& what);
    Routine Stream(Ref<SceneObject> stream);
    Routine ClearForceUpdate();

    std::unique_ptr<Material> ownedFlare_, ownedAccretion_, ownedJet_, ownedStar_, ownedCorona_;
    // Made by earlier writes and still drawn with by children that have not been rebuilt yet.
    std::vector<std::unique_ptr<Material>> retired_;
    std::vector<std::string> reported_;
    bool built_ = false;
};

}  // namespace arbook
