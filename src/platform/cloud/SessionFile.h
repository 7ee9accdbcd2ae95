#pragma once
// The persisted sign-in of one app instance on this device: a small JSON file readable only by
// its owner (it may hold a refresh token). Writes replace the file atomically.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/cloud/SessionStore.h"

namespace arbook {

class SessionFile : public SessionStore {
public:
    SessionFile(const std::string& folder, const std::string& appName);

    // None when there is no file; a file that cannot be read is reported once and treated as none.
    std::optional<nlohmann::json> Load() const override;
    // Returns false (and logs an error naming the file) when it cannot be written.
    bool Save(const nlohmann::json& session) const override;
    void Clear() const override;

    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

}  // namespace arbook
