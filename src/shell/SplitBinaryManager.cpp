/*
 * Copies data files from the app's streaming assets to its persistent folder, then loads the next
 * scene. Copy takes the paths from RelativePaths one at a time, waits for each FileRequest across
 * frames and passes the bytes to WriteWhole. The first error ends the run: ReportFailure shows and
 * logs it, and the scene is not loaded.
 */
#include "shell/SplitBinaryManager.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/device/FileRequest.h"
#include "platform/render/TextMesh.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/ui/Text.h"
#include "shell/SceneLoader.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SplitBinaryManager, [](auto& t) {
    t.Field("sceneNamePool", &SplitBinaryManager::sceneNamePool);
    t.Field("sceneName", &SplitBinaryManager::sceneName);
    t.Field("dataFileName", &SplitBinaryManager::dataFileName);
    t.Field("sceneNameIndex", &SplitBinaryManager::sceneNameIndex);
    t.Field("uriText", &SplitBinaryManager::uriText);
    t.Field("targetFilePathText", &SplitBinaryManager::targetFilePathText);
    t.Field("errorText", &SplitBinaryManager::errorText);
});

namespace {

namespace fs = std::filesystem;

// The object may carry either kind of text component, so both are tried. It is activated last,
// with its text already set; a null object is skipped.
void ShowText(SceneObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->GetComponent<Text>()) t->set_text(text);
    if (auto* t = o->GetComponent<TextMesh>()) t->set_text(text);
    o->SetActive(true);
}

// Writes `bytes` to a temporary file beside `target`, flushed to the disk, then renames it over
// `target`: a reader sees the old file or the whole new one, never a part.
std::string WriteWhole(const fs::path& target, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return "cannot create the folder " + target.parent_path().string() + ": " + ec.message();
    // The suffix goes after the full name, so "a.dat" becomes "a.dat.part" and cannot collide with
    // "a.xml.part". Staying in the same folder keeps the rename within one file system.
    fs::path tmp = target;
    tmp += ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return "cannot write " + tmp.string() + ": " + std::strerror(errno);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Saved at once, because the calls below can overwrite errno.
    int err = ok ? 0 : errno;
    // The flush empties the C library's buffer and fsync then pushes the data to the disk, so the
    // order matters. Each call stands before "&& ok" so that it runs even after an earlier
    // failure; for fclose this also releases the file.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    if (!ok && !err) err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (ok) fs::rename(tmp, target, ec);
    if (!ok || ec) {
        // The reason is read before the removal below reuses ec. If only fclose failed, err is
        // still 0 and the general I/O error is reported.
        const std::string why = ec ? ec.message() : std::strerror(err ? err : EIO);
        fs::remove(tmp, ec);
        return "cannot write " + target.string() + ": " + why;
    }
    return {};
}

}  // namespace

std::vector<std::string> SplitBinaryManager::RelativePaths() const {
    std::vector<std::string> out;
    // Each name gives two files in a fixed order: "a" and "b" give a.dat, a.xml, b.dat, b.xml
    // under the same folder.
    for (const auto& name : dataFileName) {
        out.push_back("Vuforia/" + name + ".dat");
        out.push_back("Vuforia/" + name + ".xml");
    }
    return out;
}

void SplitBinaryManager::Start() { StartRoutine(this, Copy()); }

void SplitBinaryManager::ReportFailure(const std::string& source, const std::string& target,
                                       const std::string& error) {
    ShowText(uriText.get(), "uri: " + source);
    ShowText(targetFilePathText.get(), "targetFilePath: " + target);
    ShowText(errorText.get(), "error: " + error);
    Log::Info(source);
    Log::Info(target);
    Log::Error(error);
}

Routine SplitBinaryManager::Copy() {
    Log::Info("Application Persistent Data Path: " + Application::persistentDataPath());
    Log::Info("ANDROID");
    // The loop keeps the returned list alive across the waits inside it. With no names the list is
    // empty and the scene loads straight away.
    for (const std::string& p : RelativePaths()) {
        const std::string source = Application::streamingAssetsPath() + "/" + p;
        const std::string target = Application::persistentDataPath() + "/" + p;
        auto request = FileRequest::Get(source);
        while (!request->isDone()) co_await NextFrame{};
        if (!request->error().empty()) {
            ReportFailure(source, target, request->error());
            // Files copied in earlier passes stay in place; a later Start begins again from the
            // first one and replaces them.
            co_return;
        }
        if (std::string error = WriteWhole(target, request->bytes()); !error.empty()) {
            ReportFailure(source, target, error);
            co_return;
        }
    }
    if (SceneLoader::CheckInBuildList(sceneName)) SceneManager::LoadScene(sceneName, LoadSceneMode::Single);
}

}  // namespace arbook
