#include "DataFolder.h"

#include <cstdlib>

namespace arbook::cli {

namespace {
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}
}  // namespace

std::string DefaultDataFolder() {
    if (const char* data = Env("ARBOOK_DATA")) return data;
    if (const char* xdg = Env("XDG_DATA_HOME")) return std::string(xdg) + "/arbook";
    if (const char* home = Env("HOME")) return std::string(home) + "/.local/share/arbook";
    return "arbook-data";  // no home: beside the caller, still one place for both commands
}

std::string DataFolderDefaultText() {
    return "$ARBOOK_DATA, else $XDG_DATA_HOME/arbook, else ~/.local/share/arbook";
}

}  // namespace arbook::cli
