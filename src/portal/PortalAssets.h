#pragma once
// The portal's stylesheet, its one small script and its icon, served as they are written here:
// no build step.

#include <string_view>

namespace arbook::portal {

struct PortalAssets {
    static std::string_view Css();
    static std::string_view Script();
    static std::string_view Icon();
};

}  // namespace arbook::portal
