#pragma once
// Whole numbers as the cloud records and the packaged device table hold them: decimal text with
// an optional sign and surrounding white space, or a typed number, within 32 bits.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace arbook {

class FieldValue;

std::optional<int32_t> ParseInt32Text(std::string_view text);
// Integers in range; doubles rounded to the nearest (ties to even); decimal text; booleans as 1/0.
std::optional<int32_t> ConvertToInt32(const FieldValue& value);
// A JSON integer in range (the JSON records are written by this app or its portal).
std::optional<int32_t> JsonInt32(const nlohmann::json& value);

}  // namespace arbook
