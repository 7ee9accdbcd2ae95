#pragma once
// Reading an authored JSON asset with its place kept, so a bad value fails with one ContentError
// naming the file and the JSON path ("$.tracks[2].clips[0].start").

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/content/MethodArg.h"

namespace arbook {

class JsonCursor {
public:
    JsonCursor(const nlohmann::json& value, std::string file, std::string path = "$")
        : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

    const nlohmann::json& value() const { return *value_; }
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    bool Has(std::string_view key) const { return value_->is_object() && value_->contains(key); }

    // A member (failing when absent) or an element.
    JsonCursor operator[](std::string_view key) const;
    JsonCursor operator[](size_t index) const;
    size_t size() const { return value_->size(); }

    [[noreturn]] void Fail(const std::string& problem) const { throw ContentError(file_, path_, problem); }

    const JsonCursor& ExpectObject() const;
    const JsonCursor& ExpectArray() const;
    // Only these keys may appear, so a misspelt key fails instead of being ignored.
    const JsonCursor& AllowKeys(std::initializer_list<std::string_view> keys) const;

    double Number() const;
    double Number(std::string_view key, double fallback) const { return Has(key) ? (*this)[key].Number() : fallback; }
    bool Bool() const;
    bool Bool(std::string_view key, bool fallback) const { return Has(key) ? (*this)[key].Bool() : fallback; }
    std::string String() const;
    std::string String(std::string_view key, std::string fallback) const {
        return Has(key) ? (*this)[key].String() : std::move(fallback);
    }
    // An argument of an invoked operation: null, bool, integer, number or string.
    MethodArg Arg() const;

private:
    const nlohmann::json* value_;
    std::string file_;
    std::string path_;
};

}  // namespace arbook
