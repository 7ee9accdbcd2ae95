/*
 * Turns the path kept during a read into text such as "$.objects[2]", throws it with the problem
 * as a ContentError, and words JSON kinds for such messages.
 */
#include "platform/content/ReadContext.h"

#include <cctype>

namespace arbook {

namespace {

// Keys of letters, digits and '_' are added as ".speed"; an empty key or one such as "my key" is
// quoted as ["my key"], so that dots or brackets in it can't be taken for path steps.
void AppendKey(std::string& s, std::string_view key) {
    bool plain = !key.empty();
    // isalnum is undefined for negative char values, so each byte goes through unsigned char
    // first.
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) plain = false;
    // Appended piecewise: g++ 12 at -O3 warns falsely on short literal + string concatenations.
    if (plain) {
        s += '.';
        s.append(key);
        return;
    }
    s += '[';
    s += nlohmann::json(std::string(key)).dump();
    s += ']';
}

}  // namespace

std::string ReadContext::jsonPath() const {
    std::string s = "$";
    for (auto& p : path_) {
        if (p.isIndex) {
            s += '[';
            s += std::to_string(p.index);
            s += ']';
        } else {
            AppendKey(s, p.key);
        }
    }
    return s;
}

void ReadContext::Fail(const std::string& problem) const { throw ContentError(file_, jsonPath(), problem); }

const char* JsonKindName(const nlohmann::json& value) { return JsonKindName(value.type()); }

const char* JsonKindName(nlohmann::json::value_t kind) {
    switch (kind) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "a value";
    }
}

}  // namespace arbook
