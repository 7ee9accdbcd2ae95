/*
 * Converts text, typed cloud values and JSON numbers to 32-bit integers, giving none rather than a
 * clipped or wrapped value. The work is done in 64 bits and compared with the 32-bit limits before
 * narrowing. Strings inside a cloud value take the same path as plain text.
 */
#include "family/Int32Text.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "platform/cloud/FieldValue.h"

namespace arbook {

namespace {

constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

// The cast matters because std::isspace is undefined for negative values, which a plain char can
// hold.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<int32_t> ParseInt32Text(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // Admits one more than the maximum so that "-2147483648" can pass before its sign is
        // applied; the range check below then refuses "2147483648". Stopping here also keeps long
        // digit strings from overflowing `v`.
        if (v > kMax + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v < kMin || v > kMax) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<int32_t> ConvertToInt32(const FieldValue& value) {
    switch (value.type()) {
        case FieldValue::Type::Integer: {
            int64_t v = value.integerValue();
            if (v < kMin || v > kMax) return std::nullopt;
            return static_cast<int32_t>(v);
        }
        case FieldValue::Type::Double: {
            double d = value.doubleValue();
            // NaN and infinities go first, because NaN would pass both range comparisons and the
            // cast would be undefined.
            if (!std::isfinite(d)) return std::nullopt;
            double r = std::nearbyint(d);
            if (r < static_cast<double>(kMin) || r > static_cast<double>(kMax)) return std::nullopt;
            return static_cast<int32_t>(r);
        }
        case FieldValue::Type::String:
            return ParseInt32Text(value.stringValue());
        case FieldValue::Type::Boolean:
            return value.booleanValue() ? 1 : 0;
        default:
            return std::nullopt;
    }
}

std::optional<int32_t> JsonInt32(const nlohmann::json& value) {
    // Unsigned values also answer true to is_number_integer, so they are handled first; read as
    // int64_t, a value above its maximum would come out wrong.
    if (value.is_number_unsigned()) {
        auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(kMax)) return std::nullopt;
        return static_cast<int32_t>(v);
    }
    if (value.is_number_integer()) {
        auto v = value.get<int64_t>();
        if (v < kMin || v > kMax) return std::nullopt;
        return static_cast<int32_t>(v);
    }
    return std::nullopt;
}

}  // namespace arbook
