#pragma once
// Shared by the content tests: a book written to a temporary folder, and a probe component with
// one field of every kind.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/content/AuthoredEvent.h"
#include "platform/content/TextAsset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace arbook::testing {

enum class Mood { Calm, Busy, Sleepy };

struct Stop {
    std::string label;
    float at = 0;
};

// Fields of every kind, each with a default that content may leave alone.
class Probe : public Component {
public:
    bool flag = true;
    int count = 7;
    int64_t big = 0;
    unsigned small = 3;
    float speed = 1.5f;
    double precise = 0.25;
    std::string label = "default";
    Mood mood = Mood::Calm;
    Vec2 size{1, 2};
    Vec3 offset{0};
    Vec4 plane{0};
    Color tint = Colors::white;
    Quaternion turn{1, 0, 0, 0};
    Ref<SceneObject> target;
    Ref<Transform> anchor;
    Ref<Probe> peer;
    std::shared_ptr<TextAsset> text;
    std::vector<float> weights;
    std::vector<Ref<SceneObject>> targets;
    std::vector<std::shared_ptr<TextAsset>> texts;
    std::vector<Mood> moods;
    AuthoredEvent onPoke;
    Stop stop;
    std::vector<Stop> stops;

    int pokes = 0;
    std::string heard;
    std::vector<std::string>* journal = nullptr;  // lifecycle entries, when a test listens

    void Poke() { ++pokes; }
    void Say(const std::string& s) { heard = s; }
    void Fire() { onPoke.Invoke(); }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    static std::vector<std::string>* globalJournal;

private:
    void Note(const char* hook);
};

// An abstract base and a subclass that inherits its registered fields.
class Gauge : public Component {
public:
    virtual ~Gauge() = default;
    float level = 0.5f;
    virtual void Reset() = 0;
};
class FuelGauge : public Gauge {
public:
    float capacity = 40;
    int resets = 0;
    void Reset() override { ++resets; }
};

// A book in a fresh temporary folder; removed with the fixture.
class TempBook {
public:
    TempBook();
    ~TempBook();
    const std::string& root() const { return root_; }
    void Write(const std::string& relative, const std::string& text) const;
    void WriteJson(const std::string& relative, const nlohmann::json& j) const { Write(relative, j.dump(2)); }
    // project.json listing `scenes` (names under scenes/, without .scene.json).
    void WriteProject(const std::vector<std::string>& scenes) const;
    void WriteScene(const std::string& name, const nlohmann::json& objects) const;

private:
    std::string root_;
};

}  // namespace arbook::testing
