/*
 * Builds, reads, prints and compares typed field values. The factories go through Make, which
 * stores a type tag beside one alternative of the variant; the accessors look at that alternative
 * and fall back to an empty value when it is another one. Strings, bytes, maps and arrays sit
 * behind shared pointers to const data, so copying a value copies a pointer and never the
 * contents. Printing and equality switch on the tag and recurse through maps and arrays.
 */
#include "platform/cloud/FieldValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace arbook {

namespace {

// Accessors that return a reference need an object that outlives the call, so a type mismatch
// hands out one of these.
const std::string kEmptyString;
const std::vector<uint8_t> kEmptyBytes;
const MapFieldValue kEmptyMap;
const ArrayFieldValue kEmptyArray;

// Gives null when the variant holds another alternative. T is the plain type; the const of the
// stored pointer is added here and has to match Storage exactly.
template <class T, class V>
const T* Shared(const V& v) {
    auto* p = std::get_if<std::shared_ptr<const T>>(&v);
    return p ? p->get() : nullptr;
}

}  // namespace

// The tag and the alternative are not compared here, so each factory must pass the alternative
// that its accessor reads.
FieldValue FieldValue::Make(Type type, Storage value) {
    FieldValue v;
    v.type_ = type;
    v.value_ = std::move(value);
    return v;
}

FieldValue FieldValue::Boolean(bool value) { return Make(Type::Boolean, value); }

FieldValue FieldValue::Integer(int64_t value) { return Make(Type::Integer, value); }

FieldValue FieldValue::Double(double value) { return Make(Type::Double, value); }

FieldValue FieldValue::String(std::string value) {
    return Make(Type::String, std::make_shared<const std::string>(std::move(value)));
}

FieldValue FieldValue::FromTimestamp(Timestamp value) { return Make(Type::Timestamp, value); }

FieldValue FieldValue::Bytes(std::vector<uint8_t> value) {
    return Make(Type::Bytes, std::make_shared<const std::vector<uint8_t>>(std::move(value)));
}

// Uses the same storage as String; only the tag tells a path from ordinary text.
FieldValue FieldValue::Reference(std::string documentPath) {
    return Make(Type::Reference, std::make_shared<const std::string>(std::move(documentPath)));
}

FieldValue FieldValue::Map(MapFieldValue value) {
    return Make(Type::Map, std::make_shared<const MapFieldValue>(std::move(value)));
}

FieldValue FieldValue::Array(ArrayFieldValue value) {
    return Make(Type::Array, std::make_shared<const ArrayFieldValue>(std::move(value)));
}

// False also means that the value is not a boolean, so check type() where the difference matters.
bool FieldValue::booleanValue() const {
    auto* p = std::get_if<bool>(&value_);
    return p && *p;
}

int64_t FieldValue::integerValue() const {
    auto* p = std::get_if<int64_t>(&value_);
    return p ? *p : 0;
}

// Numbers are not converted: Integer(3).doubleValue() is 0.0. Code that accepts both kinds has to
// branch on the type, as QueryEquals does.
double FieldValue::doubleValue() const {
    auto* p = std::get_if<double>(&value_);
    return p ? *p : 0.0;
}

// The returned reference points into shared storage and stays valid only while some value still
// holds it.
const std::string& FieldValue::stringValue() const {
    auto* p = Shared<std::string>(value_);
    return p ? *p : kEmptyString;
}

Timestamp FieldValue::timestampValue() const {
    auto* p = std::get_if<Timestamp>(&value_);
    return p ? *p : Timestamp();
}

const std::vector<uint8_t>& FieldValue::bytesValue() const {
    auto* p = Shared<std::vector<uint8_t>>(value_);
    return p ? *p : kEmptyBytes;
}

// The tag must be tested here, because the storage of a String would match as well.
const std::string& FieldValue::referenceValue() const {
    return type_ == Type::Reference ? stringValue() : kEmptyString;
}

FieldValue FieldValue::FromGeoPoint(GeoPoint value) { return Make(Type::GeoPoint, value); }

GeoPoint FieldValue::geoPointValue() const {
    auto* p = std::get_if<GeoPoint>(&value_);
    return p ? *p : GeoPoint{};
}

const MapFieldValue& FieldValue::mapValue() const {
    auto* p = Shared<MapFieldValue>(value_);
    return p ? *p : kEmptyMap;
}

const ArrayFieldValue& FieldValue::arrayValue() const {
    auto* p = Shared<ArrayFieldValue>(value_);
    return p ? *p : kEmptyArray;
}

// Meant for reading, not for parsing back: strings are not quoted, so the string 1 and the integer
// 1 print alike.
std::string FieldValue::ToString() const {
    switch (type_) {
        case Type::Null: return "null";
        case Type::Boolean: return booleanValue() ? "true" : "false";
        case Type::Integer: return std::to_string(integerValue());
        case Type::Double: {
            // The shortest form that reads back as the same double: 0.1, not 0.10000000000000001.
            char buf[32];
            // 0.1 already reads back at 15 digits, while the sum 0.1 + 0.2 needs 17 and prints
            // 0.30000000000000004. Seventeen digits suffice for every finite double; a NaN never
            // compares equal, so it simply uses up the loop.
            for (int precision = 15; precision <= 17; ++precision) {
                std::snprintf(buf, sizeof buf, "%.*g", precision, doubleValue());
                if (std::strtod(buf, nullptr) == doubleValue()) break;
            }
            return buf;
        }
        case Type::String: return stringValue();
        case Type::Timestamp: return timestampValue().ToRfc3339();
        case Type::Bytes: {
            std::string out = "<";
            out += std::to_string(bytesValue().size());
            out += " bytes>";
            return out;
        }
        case Type::Reference: return referenceValue();
        case Type::GeoPoint: {
            char buf[64];
            // Nine significant digits round the coordinate: 12.3456789012 prints as 12.3456789.
            std::snprintf(buf, sizeof buf, "(%.9g, %.9g)", geoPointValue().latitude,
                          geoPointValue().longitude);
            return buf;
        }
        case Type::Map: {
            std::string out = "{";
            bool first = true;
            // Keys come out sorted, so the text does not depend on insertion order, as in {a: 1,
            // b: [x, y]}.
            for (auto& [k, v] : mapValue()) {
                if (!first) out += ", ";
                first = false;
                out += k;
                out += ": ";
                out += v.ToString();
            }
            return out + "}";
        }
        case Type::Array: {
            std::string out = "[";
            bool first = true;
            for (auto& v : arrayValue()) {
                if (!first) out += ", ";
                first = false;
                out += v.ToString();
            }
            return out + "]";
        }
    }
    return {};
}

// Stricter than QueryEquals: Integer 1 and Double 1.0 differ here because their tags differ.
bool FieldValue::operator==(const FieldValue& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null: return true;
        case Type::Boolean: return booleanValue() == o.booleanValue();
        case Type::Integer: return integerValue() == o.integerValue();
        case Type::Double: {
            double a = doubleValue(), b = o.doubleValue();
            // NaN == NaN is false in C++, so without the second test a value holding NaN would not
            // equal its own copy.
            return a == b || (std::isnan(a) && std::isnan(b));
        }
        case Type::String:
        case Type::Reference: return stringValue() == o.stringValue();
        case Type::Timestamp: return timestampValue() == o.timestampValue();
        case Type::Bytes: return bytesValue() == o.bytesValue();
        case Type::GeoPoint:
            return geoPointValue() == o.geoPointValue();
        // The container's == compares keys and then calls this operator for the nested values.
        case Type::Map: return mapValue() == o.mapValue();
        case Type::Array: return arrayValue() == o.arrayValue();
    }
    return false;
}

// Returns string literals, which the caller must not free.
const char* FieldValueTypeName(FieldValue::Type type) {
    switch (type) {
        case FieldValue::Type::Null: return "null";
        case FieldValue::Type::Boolean: return "boolean";
        case FieldValue::Type::Integer: return "integer";
        case FieldValue::Type::Double: return "double";
        case FieldValue::Type::String: return "string";
        case FieldValue::Type::Timestamp: return "timestamp";
        case FieldValue::Type::Bytes: return "bytes";
        case FieldValue::Type::Reference: return "reference";
        case FieldValue::Type::GeoPoint:
            return "geo point";
        case FieldValue::Type::Map: return "map";
        case FieldValue::Type::Array: return "array";
    }
    return "?";
}

}  // namespace arbook
