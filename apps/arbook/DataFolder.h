#pragma once
// The one folder where `arbook play` keeps the app's data (preferences, the copied tracker data,
// the kept sign-in and the local cloud store, in cloud/store.sqlite3) and where `arbook family`
// finds that store: --data DIR, else $ARBOOK_DATA, else $XDG_DATA_HOME/arbook, else
// ~/.local/share/arbook.

#include <string>

namespace arbook::cli {

std::string DefaultDataFolder();
// How --help words the default.
std::string DataFolderDefaultText();

}  // namespace arbook::cli
