/*
 * Changes the static state of the running application; quit and URL requests are recorded and
 * logged here, not carried out.
 */
#include "platform/core/Application.h"

#include <filesystem>

#include "platform/core/Log.h"

namespace arbook {

void Application::set_persistentDataPath(std::string path) {
    persistent_ = std::move(path);
    std::error_code ec;
    // The error code keeps a failed creation from throwing; the path stays set.
    if (!persistent_.empty()) std::filesystem::create_directories(persistent_, ec);
}

void Application::Quit() {
    quitRequested_ = true;
    Log::Info("Application quit requested");
}

void Application::OpenURL(const std::string& url) {
    openedUrls_.push_back(url);
    Log::Info("Open URL: " + url);
}

// Both folder paths survive a reset.
void Application::Reset() {
    quitRequested_ = false;
    focused_ = true;
    paused_ = false;
    targetFrameRate_ = -1;
    openedUrls_.clear();
}

}  // namespace arbook
