#pragma once
// A typed value of a document field. Immutable: maps and arrays are shared between copies.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/cloud/Timestamp.h"

namespace arbook {

class FieldValue;
using MapFieldValue = std::map<std::string, FieldValue>;
using ArrayFieldValue = std::vector<FieldValue>;

// A place on Earth in degrees: latitude -90..90, longitude -180..180.
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint&) const = default;
};

class FieldValue {
public:
    enum class Type {
        Null,
        Boolean,
        Integer,
        Double,
        String,
        Timestamp,
        Bytes,
        Reference,
        GeoPoint,
        Map,
        Array
    };

    FieldValue() = default;  // null
    static FieldValue Null() { return {}; }
    static FieldValue Boolean(bool value);
    static FieldValue Integer(int64_t value);
    static FieldValue Double(double value);
    static FieldValue String(std::string value);
    static FieldValue FromTimestamp(Timestamp value);
    static FieldValue Bytes(std::vector<uint8_t> value);
    // A reference to another document, by its path "collection/id".
    static FieldValue Reference(std::string documentPath);
    static FieldValue FromGeoPoint(GeoPoint value);
    static FieldValue Map(MapFieldValue value);
    static FieldValue Array(ArrayFieldValue value);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isMap() const { return type_ == Type::Map; }

    // Accessors of the wrong type return the empty value of the asked type.
    bool booleanValue() const;
    int64_t integerValue() const;
    double doubleValue() const;
    const std::string& stringValue() const;  // also the path of a reference
    Timestamp timestampValue() const;
    const std::vector<uint8_t>& bytesValue() const;
    const std::string& referenceValue() const;
    GeoPoint geoPointValue() const;
    const MapFieldValue& mapValue() const;
    const ArrayFieldValue& arrayValue() const;

    // Readable text: strings as they are, numbers in decimal, maps and arrays in braces/brackets.
    std::string ToString() const;

    // Same type and same value (a NaN double equals a NaN double).
    bool operator==(const FieldValue& other) const;

private:
    using Storage =
        std::variant<std::monostate, bool, int64_t, double, std::shared_ptr<const std::string>, Timestamp,
                     std::shared_ptr<const std::vector<uint8_t>>, std::shared_ptr<const MapFieldValue>,
                     std::shared_ptr<const ArrayFieldValue>, GeoPoint>;
    static FieldValue Make(Type type, Storage value);

    Type type_ = Type::Null;
    Storage value_;
};

const char* FieldValueTypeName(FieldValue::Type type);

}  // namespace arbook
