#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/content/ContentError.h"

namespace arbook {

class Object;

// What a field reader needs from the load it is part of: where it is (for errors), how object
// references resolve and how assets load. Scene loading, templates, cloning and data assets each
// bring their own.
class ReadContext {
public:
    explicit ReadContext(std::string file) : file_(std::move(file)) {}
    virtual ~ReadContext() = default;

    const std::string& file() const { return file_; }
    // "$.objects[2].components[0].fields.speed"
    std::string jsonPath() const;
    [[noreturn]] void Fail(const std::string& problem) const;

    // A reference value (`"#id"`, `{"ref": "id"}`, null) to the object it names; null for null.
    // Fails when it names nothing.
    virtual Object* ResolveObject(const nlohmann::json& value) = 0;
    // An asset value (a path, or null) to the asset, loaded as `type`; null for null.
    virtual std::shared_ptr<Object> ResolveAsset(const nlohmann::json& value, std::type_index type,
                                                 const std::string& typeName) = 0;

    // Keys are views: of the JSON document being read (alive while it is read) or of literals.
    struct PathSegment {
        std::string_view key;
        size_t index = 0;
        bool isIndex = false;
    };

    class Scope {
    public:
        Scope(ReadContext& ctx, std::string_view key) : ctx_(ctx) { ctx_.path_.push_back({key, 0, false}); }
        Scope(ReadContext& ctx, size_t index) : ctx_(ctx) { ctx_.path_.push_back({{}, index, true}); }
        ~Scope() { ctx_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& ctx_;
    };

    // The path read so far, to re-enter the same place later (deferred field reads).
    const std::vector<PathSegment>& pathSegments() const { return path_; }
    void set_pathSegments(std::vector<PathSegment> p) { path_ = std::move(p); }
    void ClearPath() { path_.clear(); }  // keeps the room, for the next read

private:
    std::string file_;
    std::vector<PathSegment> path_;
};

// Text form of a JSON value's kind for "expected ..., got ..." messages.
const char* JsonKindName(const nlohmann::json& value);
const char* JsonKindName(nlohmann::json::value_t kind);

}  // namespace arbook
