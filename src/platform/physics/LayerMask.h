#pragma once
// The 32 scene-object layers and masks of them. Layer names belong to the book's project (the
// content module's Layers, filled from project.json); the built-in names are there from the start.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace arbook {

struct LayerMask {
    static constexpr int LayerCount = 32;
    static constexpr int Everything = ~0;
    static constexpr int Nothing = 0;
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);

    int value = Everything;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < LayerCount && (value & (1 << layer));
    }

    // -1 for a name no layer carries.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Unknown names contribute nothing.
    static int GetMask(std::initializer_list<std::string_view> names);

    static void SetLayerName(int layer, std::string name);
    // Back to the engine's built-in names only.
    static void ResetNames();
};

}  // namespace arbook
