#pragma once
// The document database's JSON form of values ({"integerValue": "5"}, {"mapValue": {"fields":
// {...}}}, ...). The REST backend speaks it on the wire and the local store keeps documents in it.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/cloud/FieldValue.h"

namespace arbook {

class ValueCodec {
public:
    // Maps and arrays nested deeper than this (the service takes 20) are refused when decoded.
    static constexpr int kMaxNesting = 64;

    // References are written as documentsRoot + "/" + path ("projects/p/databases/(default)/documents");
    // an empty root writes the bare path.
    explicit ValueCodec(std::string documentsRoot = {});

    nlohmann::json Encode(const FieldValue& value) const;
    nlohmann::json EncodeFields(const MapFieldValue& fields) const;

    // Throws CloudError naming `where` and the field path of the first bad value.
    FieldValue Decode(const nlohmann::json& value, const std::string& where, const std::string& fieldPath) const;
    MapFieldValue DecodeFields(const nlohmann::json& fields, const std::string& where,
                               const std::string& parentPath = {}) const;

    const std::string& documentsRoot() const { return root_; }

private:
    std::string root_;
};

std::string Base64Encode(const std::vector<uint8_t>& bytes);
bool Base64Decode(const std::string& text, std::vector<uint8_t>& out);

}  // namespace arbook
