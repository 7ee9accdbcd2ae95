#pragma once
// The 32 named layers of the open book (project.json "layers").

#include <array>
#include <initializer_list>
#include <string>

namespace arbook {

class Layers {
public:
    static constexpr int Count = 32;
    // -1 when no layer has that name.
    static int NameToLayer(const std::string& name);
    static const std::string& LayerToName(int layer);  // empty for unnamed or out of range
    static int GetMask(std::initializer_list<std::string> names);
    static void Set(const std::array<std::string, Count>& names) { names_ = names; }
    static const std::array<std::string, Count>& names() { return names_; }
    static std::array<std::string, Count> Defaults();
    static void Reset() { names_ = Defaults(); }

private:
    static inline std::array<std::string, Count> names_ = Defaults();
};

}  // namespace arbook
