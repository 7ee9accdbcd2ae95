/*
 * Provides what the content tests share: throwaway book directories, writers for project and scene
 * files, and registrations that tie JSON names to the members of the fixture types. TempBook
 * creates its directory on construction and removes it on destruction, and the other writers go
 * through the same root.
 */
#include "ContentFixtures.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace fs = std::filesystem;

namespace arbook::testing {

// Not owned. While it is null, Note records nothing.
std::vector<std::string>* Probe::globalJournal = nullptr;

// Adds "object.hook": hook "Start" on an object named "Door" gives "Door.Start".
void Probe::Note(const char* hook) {
    if (globalJournal) globalJournal->push_back(sceneObject()->name() + "." + hook);
}

TempBook::TempBook() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test runs apart, and the counter separates books within one
    // process.
    root_ = (fs::temp_directory_path() /
             ("arbook-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                .string();
    fs::remove_all(root_);
    fs::create_directories(root_);
}

TempBook::~TempBook() {
    // The error_code overload does not throw on a filesystem error, which would end the program if
    // it escaped a destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void TempBook::Write(const std::string& relative, const std::string& text) const {
    fs::path p = fs::path(root_) / relative;
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // test loads it.
    std::ofstream(p, std::ios::binary) << text;
}

void TempBook::WriteProject(const std::vector<std::string>& scenes) const {
    // An explicit array, so an empty scene list is written as [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (auto& s : scenes) list.push_back("scenes/" + s + ".scene.json");
    // Empty names hold their places in the layer list, which puts Pages at index 8.
    WriteJson(
        "project.json",
        {{"scenes", list},
         {"layers", {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Pages"}}});
}

void TempBook::WriteScene(const std::string& name, const nlohmann::json& objects) const {
    WriteJson("scenes/" + name + ".scene.json", {{"objects", objects}});
}

}  // namespace arbook::testing

using namespace arbook;
using namespace arbook::testing;

ARBOOK_REGISTER_ENUM(Mood, {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}, {"Sleepy", Mood::Sleepy}});
ARBOOK_REGISTER_RECORD(Stop, [](auto& t) {
    t.Field("label", &Stop::label);
    t.Field("at", &Stop::at);
});
ARBOOK_REGISTER_COMPONENT(Probe, [](auto& t) {
    t.Field("flag", &Probe::flag);
    t.Field("count", &Probe::count);
    t.Field("big", &Probe::big);
    t.Field("small", &Probe::small);
    t.Field("speed", &Probe::speed);
    t.Field("precise", &Probe::precise);
    t.Field("label", &Probe::label);
    t.Field("mood", &Probe::mood);
    t.Field("size", &Probe::size);
    t.Field("offset", &Probe::offset);
    t.Field("plane", &Probe::plane);
    t.Field("tint", &Probe::tint);
    t.Field("turn", &Probe::turn);
    t.Field("target", &Probe::target);
    t.Field("anchor", &Probe::anchor);
    t.Field("peer", &Probe::peer);
    t.Field("text", &Probe::text);
    t.Field("weights", &Probe::weights);
    t.Field("targets", &Probe::targets);
    t.Field("texts", &Probe::texts);
    t.Field("moods", &Probe::moods);
    t.Field("onPoke", &Probe::onPoke);
    t.Field("stop", &Probe::stop);
    t.Field("stops", &Probe::stops);
    t.Method("Poke", &Probe::Poke);
    t.Method("Say", &Probe::Say);
    t.Method("Fire", &Probe::Fire);
});
ARBOOK_REGISTER_COMPONENT(Gauge, [](auto& t) {
    t.Field("level", &Gauge::level);
    t.Method("Reset", &Gauge::Reset);
});
ARBOOK_REGISTER_COMPONENT(FuelGauge, [](auto& t) {
    // Links to Gauge's registration, so level and Reset are not listed again.
    t.Base(typeOf<Gauge>);
    t.Field("capacity", &FuelGauge::capacity);
});
