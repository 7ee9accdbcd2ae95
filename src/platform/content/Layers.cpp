/*
 * Looks layers up by name or index and packs names into bit masks, all against one shared static
 * table.
 */
#include "platform/content/Layers.h"

namespace arbook {

int Layers::NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < Count; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < Count ? names_[layer] : none;
}

int Layers::GetMask(std::initializer_list<std::string> names) {
    int mask = 0;
    for (auto& n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
    // Unknown names add no bit.
    return mask;
}

std::array<std::string, Layers::Count> Layers::Defaults() {
    std::array<std::string, Count> d{};
    d[0] = "Default";
    d[1] = "TransparentFX";
    d[2] = "Ignore Raycast";
    d[4] = "Water";
    d[5] = "UI";
    return d;
}

}  // namespace arbook
