/*
 * Reads a packaged file in binary mode, appending the path to the assets folder unchanged, hence
 * its leading slash.
 */
#include "platform/device/PackagedFiles.h"

#include <fstream>
#include <sstream>

#include "platform/core/Application.h"

namespace arbook {

std::optional<std::string> PackagedFiles::ReadAll(const std::string& path) {
    std::ifstream in(Application::streamingAssetsPath() + path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file marks only the output stream as failed, so it yields an empty string, not
    // nullopt.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace arbook
