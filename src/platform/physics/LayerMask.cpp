#include "platform/physics/LayerMask.h"

namespace arbook {

namespace {

std::array<std::string, LayerMask::LayerCount> BuiltInNames() {
    std::array<std::string, LayerMask::LayerCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
}

std::array<std::string, LayerMask::LayerCount>& Names() {
    static auto names = BuiltInNames();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < LayerCount; ++i)
        if (Names()[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LayerCount) return {};
    return Names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= LayerCount) return;
    Names()[layer] = std::move(name);
}

void LayerMask::ResetNames() { Names() = BuiltInNames(); }

}  // namespace arbook
