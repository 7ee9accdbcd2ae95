#pragma once

#include <memory>
#include <nlohmann/json.hpp>

namespace arbook {

class Object;

// What a field writer needs: how an object reference and an asset are written. Saving writes ids
// and paths; cloning writes tokens that map back to the clones or to the originals.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual nlohmann::json WriteObject(const Object* object) = 0;
    virtual nlohmann::json WriteAsset(const std::shared_ptr<Object>& asset) = 0;
};

}  // namespace arbook
