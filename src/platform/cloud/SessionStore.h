#pragma once
// Where one sign-in is kept between runs: a file on the device for the app, a row of its session
// table for a server that signs in many parents at once.

#include <nlohmann/json.hpp>
#include <optional>

namespace arbook {

class SessionStore {
public:
    virtual ~SessionStore() = default;

    // None when nothing is kept (or what is kept cannot be read).
    virtual std::optional<nlohmann::json> Load() const = 0;
    // Returns false (and logs why) when it cannot be kept.
    virtual bool Save(const nlohmann::json& session) const = 0;
    virtual void Clear() const = 0;
};

}  // namespace arbook
