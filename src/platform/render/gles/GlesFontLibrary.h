#pragma once
// The fonts texts name ("Andika", "Quicksand:bold"), each baked once for the whole process: a
// TrueType file the open book carries in assets/fonts/ (Name.ttf, or Name-Bold.ttf for ":bold"),
// else the host's font of that family (fontconfig), else the default font. The unnamed default
// and "Arial" are the default font, so texts that name nothing look the same everywhere.

#include <string>

namespace arbook {

class GlesFont;

class GlesFontLibrary {
public:
    // Null only when not even the default font can be read (logged once).
    static const GlesFont* Get(const std::string& name);
    // Where `name` resolves to, without baking it (the default font's path when nothing matches).
    static std::string Resolve(const std::string& name);
};

}  // namespace arbook
