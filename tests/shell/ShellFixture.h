/*
 * Gives shell tests a throwaway book on disk and an engine to run it. A test writes its scene
 * files, then the project file that lists them, and only then calls Open, which hands the whole
 * folder to the book loader. Time moves only when the test steps the engine, in fixed sixtieths of
 * a second, so results depend on frame counts and not on the clock.
 */
#pragma once
// A book in a temporary folder with scenes whose fade overlay and scene loader are authored in
// JSON, opened on a fresh engine.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace arbook::testing {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        // The process id keeps test processes running side by side out of one another's folders.
        // The test's name alone, without its suite, follows it, so two suites can share a path
        // within one process; clearing the folder first covers that.
        root = std::filesystem::temp_directory_path() /
               ("arbook-shell-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
    }
    void TearDown() override {
        std::filesystem::remove_all(root);
        Log::SetStderr(true);
    }

    void Write(const std::string& relative, const nlohmann::json& doc) {
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the caller goes on. It creates no folders: the parent of `relative` must exist already,
        // as "scenes" does from SetUp.
        std::ofstream(root / relative) << doc.dump(1);
    }

    // A scene with a fade overlay (an Image at `alpha`, active or not) and a ScreenFade.
    void WriteFadeScene(const std::string& name, bool fadeInOnStart, float timeBeforeFadeIn, float alpha,
                        bool overlayActive) {
        nlohmann::json overlay = {{"id", "overlay"}, {"name", "Overlay"}, {"active", overlayActive}};
        overlay["components"] = nlohmann::json::array(
            {{{"type", "Image"}, {"fields", {{"color", {0, 0, 0, alpha}}}}}});
        nlohmann::json fadeFields = {{"fadeInOnStart", fadeInOnStart}, {"fade", "#overlay"},
                                     {"timeBeforeFadeIn", timeBeforeFadeIn}};
        nlohmann::json fade = {{"name", "Fade"}};
        fade["components"] = nlohmann::json::array(
            {{{"type", "ScreenFade"}, {"fields", fadeFields}}, {{"type", "SimpleSceneLoad"}}});
        nlohmann::json objects = nlohmann::json::array({overlay, fade});
        Write("scenes/" + name + ".scene.json", {{"objects", objects}});
    }

    void WriteProject(const std::vector<std::string>& scenes, const nlohmann::json& addressables = nullptr) {
        nlohmann::json list = nlohmann::json::array();
        for (auto& s : scenes) list.push_back("scenes/" + s + ".scene.json");
        // The first scene in the list becomes the start scene, so `scenes` must not be empty.
        Write("project.json", {{"name", "Shell test"}, {"scenes", list}, {"startScene", scenes.front()}});
        // The default nullptr turns into a JSON null, which here means that no addressables file
        // is written.
        if (!addressables.is_null()) Write("addressables.json", addressables);
    }

    void Open() { SceneManager::OpenBook(Book::Open(root.string())); }

    void StepSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a product that lands just under a whole
        // number loses no step: 2.9 seconds gives 174 steps.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) engine.Step(1.0 / 60);
    }

    std::filesystem::path root;
    Engine engine;
};

}  // namespace arbook::testing
