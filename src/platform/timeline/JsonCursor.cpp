/*
 * Walks a JSON document while tracking the path to each value, and turns a value of the wrong kind
 * into a failure that names that path. Indexing checks the container's kind and returns a child
 * cursor with a longer path; the readers check the kind before converting. Cursors point into the
 * document, so it must outlive them.
 */
#include "platform/timeline/JsonCursor.h"

#include "platform/content/ReadContext.h"

namespace arbook {

JsonCursor JsonCursor::operator[](std::string_view key) const {
    ExpectObject();
    auto it = value_->find(key);
    if (it == value_->end()) Fail("missing \"" + std::string(key) + "\"");
    // The key extends the path: "type" under "$.tracks[0]" becomes "$.tracks[0].type".
    return JsonCursor(*it, file_, path_ + "." + std::string(key));
}

// Just the array kind is checked here, so callers must keep index below size().
JsonCursor JsonCursor::operator[](size_t index) const {
    ExpectArray();
    return JsonCursor((*value_)[index], file_, path_ + "[" + std::to_string(index) + "]");
}

const JsonCursor& JsonCursor::ExpectObject() const {
    if (!value_->is_object()) Fail(std::string("expected an object, got ") + JsonKindName(*value_));
    return *this;
}

const JsonCursor& JsonCursor::ExpectArray() const {
    if (!value_->is_array()) Fail(std::string("expected an array, got ") + JsonKindName(*value_));
    return *this;
}

const JsonCursor& JsonCursor::AllowKeys(std::initializer_list<std::string_view> keys) const {
    ExpectObject();
    for (auto& [k, v] : value_->items()) {
        bool known = false;
        for (auto allowed : keys) known = known || allowed == k;
        // Fails through a cursor for the unknown member, so the error path ends in that key and
        // not in its parent.
        if (!known) JsonCursor(v, file_, path_ + "." + k).Fail("unknown key \"" + k + "\"");
    }
    return *this;
}

double JsonCursor::Number() const {
    if (!value_->is_number()) Fail(std::string("expected a number, got ") + JsonKindName(*value_));
    return value_->get<double>();
}

bool JsonCursor::Bool() const {
    if (!value_->is_boolean()) Fail(std::string("expected a boolean, got ") + JsonKindName(*value_));
    return value_->get<bool>();
}

std::string JsonCursor::String() const {
    if (!value_->is_string()) Fail(std::string("expected a string, got ") + JsonKindName(*value_));
    return value_->get<std::string>();
}

MethodArg JsonCursor::Arg() const {
    const auto& v = *value_;
    if (v.is_null()) return std::monostate{};
    if (v.is_boolean()) return v.get<bool>();
    // Integers are tested before numbers because is_number() accepts them too: 3 stays an int64_t,
    // 3.0 becomes a double.
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    Fail(std::string("expected null, a boolean, a number or a string, got ") + JsonKindName(v));
}

}  // namespace arbook
