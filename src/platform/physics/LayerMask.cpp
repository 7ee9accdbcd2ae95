#include "platform/physics/LayerMask.h"

#include "platform/content/Layers.h"

namespace arbook {

// The names live with the open book's project; this is the physics view of them.

int LayerMask::NameToLayer(std::string_view name) { return Layers::NameToLayer(std::string(name)); }

std::string LayerMask::LayerToName(int layer) { return Layers::LayerToName(layer); }

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= LayerCount) return;
    auto names = Layers::names();
    names[size_t(layer)] = std::move(name);
    Layers::Set(names);
}

void LayerMask::ResetNames() { Layers::Reset(); }

}  // namespace arbook
