#pragma once
// A stored scene-object hierarchy (templates/*.template.json), instantiated with Instantiate.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Object.h"

namespace arbook {

class ObjectTemplate : public Object {
public:
    ObjectTemplate(std::string name, std::string path, std::shared_ptr<const nlohmann::json> root)
        : Object(std::move(name)), path_(std::move(path)), root_(std::move(root)) {}
    // Relative to the book, as content names it; the file errors name.
    const std::string& path() const { return path_; }
    // The root object's JSON ("$.root" of the file).
    const nlohmann::json& root() const { return *root_; }
    const std::shared_ptr<const nlohmann::json>& rootShared() const { return root_; }

private:
    std::string path_;
    std::shared_ptr<const nlohmann::json> root_;
};

}  // namespace arbook
