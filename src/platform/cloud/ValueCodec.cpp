/*
 * Translates field values to and from the database's JSON form, in which each value is an object
 * with one key naming its kind. Encode and EncodeFields call each other for nested maps, and
 * Decode and DecodeFields do the same on the way back. Decoding carries the path of the current
 * field along, so that the first bad value throws an error saying where it sits. The base64
 * functions serve the bytes kind, and the root path is put before references when encoding and
 * taken off when decoding.
 */
#include "platform/cloud/ValueCodec.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/cloud/CloudError.h"

namespace arbook {

using nlohmann::json;

namespace {

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Being noreturn lets Decode use this as the last statement of a branch, and of the whole
// function, without returning a value.
[[noreturn]] void Bad(const std::string& where, const std::string& path, const std::string& what) {
    throw CloudError(where + ": field \"" + path + "\": " + what);
}

}  // namespace

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Four characters for every started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kB64[n >> 18];
        out += kB64[(n >> 12) & 63];
        out += kB64[(n >> 6) & 63];
        out += kB64[n & 63];
    }
    // One byte is left: its 8 bits fill two characters, the second padded with zero bits. 0x4D
    // gives indexes 19 and 16, so "TQ==".
    if (i + 1 == bytes.size()) {
        uint32_t n = bytes[i] << 16;
        out += kB64[n >> 18];
        out += kB64[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes are left, and their 16 bits need three characters: 0x4D 0x61 gives "TWE=".
        uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kB64[n >> 18];
        out += kB64[(n >> 12) & 63];
        out += kB64[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// Takes both the standard and the URL-safe alphabet, and padding may be left out. Whitespace or
// any other character fails the whole text, and out may then hold the bytes decoded so far.
bool Base64Decode(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    size_t pad = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+' || c == '-') v = 62;
        else if (c == '/' || c == '_') v = 63;
        else if (c == '=') {
            ++pad;
            continue;
        } else return false;
        if (pad) return false;  // data after padding
        // Older bits shifted off the top of acc have already been written out, so the unsigned
        // overflow does no harm; only the low bits count.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // A byte is written as soon as 8 bits are there. For "TQ==" acc is 19 * 64 + 16 = 1232
        // with 12 bits, and 1232 >> 4 = 77 = 0x4D.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return pad <= 2;
}

ValueCodec::ValueCodec(std::string documentsRoot) : root_(std::move(documentsRoot)) {}

// Each branch yields the one-key object that Decode expects.
json ValueCodec::Encode(const FieldValue& v) const {
    switch (v.type()) {
        case FieldValue::Type::Null: return {{"nullValue", nullptr}};
        case FieldValue::Type::Boolean: return {{"booleanValue", v.booleanValue()}};
        case FieldValue::Type::Integer: return {{"integerValue", std::to_string(v.integerValue())}};
        case FieldValue::Type::Double: {
            double d = v.doubleValue();
            // JSON has no NaN or infinities; the protobuf JSON mapping spells them as strings.
            if (std::isnan(d)) return {{"doubleValue", "NaN"}};
            if (std::isinf(d)) return {{"doubleValue", d > 0 ? "Infinity" : "-Infinity"}};
            return {{"doubleValue", d}};
        }
        case FieldValue::Type::String: return {{"stringValue", v.stringValue()}};
        case FieldValue::Type::Timestamp: return {{"timestampValue", v.timestampValue().ToRfc3339()}};
        case FieldValue::Type::Bytes: return {{"bytesValue", Base64Encode(v.bytesValue())}};
        case FieldValue::Type::Reference:
            return {{"referenceValue", root_.empty() ? v.referenceValue() : root_ + "/" + v.referenceValue()}};
        case FieldValue::Type::GeoPoint:
            return {{"geoPointValue",
                     {{"latitude", v.geoPointValue().latitude}, {"longitude", v.geoPointValue().longitude}}}};
        case FieldValue::Type::Map: return {{"mapValue", {{"fields", EncodeFields(v.mapValue())}}}};
        case FieldValue::Type::Array: {
            // Starts as an explicit array because a default json is null, and an empty array would
            // then be written as null, which Decode refuses.
            json values = json::array();
            for (auto& e : v.arrayValue()) values.push_back(Encode(e));
            return {{"arrayValue", {{"values", std::move(values)}}}};
        }
    }
    return nullptr;
}

json ValueCodec::EncodeFields(const MapFieldValue& fields) const {
    // An explicit object for the same reason: a map without fields must become {} for DecodeFields
    // to take it.
    json out = json::object();
    for (auto& [k, v] : fields) out[k] = Encode(v);
    return out;
}

FieldValue ValueCodec::Decode(const json& j, const std::string& where, const std::string& path) const {
    // The service nests maps and arrays at most 20 deep; a reply nested far deeper is not its own
    // and would run the decoder out of stack.
    thread_local int depth = 0;
    // Counts this call for as long as it runs. The destructor also runs when Bad throws, so a
    // refused value does not leave the count raised for the thread's next decode.
    struct Nesting {
        Nesting() { ++depth; }
        ~Nesting() { --depth; }
    } nesting;
    if (depth > kMaxNesting)
        Bad(where, path, "values nest deeper than " + std::to_string(kMaxNesting) + " levels");
    // The size test also makes the begin() below valid, as an empty object has no first entry.
    if (!j.is_object() || j.size() != 1) Bad(where, path, "expected an object with exactly one value kind");
    auto it = j.begin();
    const std::string& kind = it.key();
    const json& x = it.value();
    if (kind == "nullValue") {
        // The protobuf JSON mapping allows the enum's name as well as a plain null.
        if (!x.is_null() && x != "NULL_VALUE") Bad(where, path, "nullValue must be null");
        return FieldValue::Null();
    }
    if (kind == "booleanValue") {
        if (!x.is_boolean()) Bad(where, path, "booleanValue must be true or false");
        return FieldValue::Boolean(x.get<bool>());
    }
    if (kind == "integerValue") {
        // Integers travel as decimal text so that 64 bits survive JSON readers.
        if (x.is_number_integer()) return FieldValue::Integer(x.get<int64_t>());
        if (!x.is_string()) Bad(where, path, "integerValue must be a decimal string");
        const std::string& s = x.get_ref<const std::string&>();
        char* end = nullptr;
        // strtoll sets errno on overflow but never resets it, so an older ERANGE would reject a
        // good number. Text such as "5x" is caught by *end, "" by the empty test, and
        // 9223372036854775808 by ERANGE.
        errno = 0;
        long long n = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || *end != '\0' || errno == ERANGE) Bad(where, path, "integerValue \"" + s + "\" is not a 64-bit integer");
        return FieldValue::Integer(n);
    }
    if (kind == "doubleValue") {
        if (x.is_number()) return FieldValue::Double(x.get<double>());
        // Comparing with a string is simply false for other JSON types, so they fall through to
        // the error.
        if (x == "NaN") return FieldValue::Double(std::numeric_limits<double>::quiet_NaN());
        if (x == "Infinity") return FieldValue::Double(std::numeric_limits<double>::infinity());
        if (x == "-Infinity") return FieldValue::Double(-std::numeric_limits<double>::infinity());
        Bad(where, path, "doubleValue must be a number");
    }
    if (kind == "stringValue") {
        if (!x.is_string()) Bad(where, path, "stringValue must be a string");
        return FieldValue::String(x.get<std::string>());
    }
    if (kind == "timestampValue") {
        // A non-string and an unparsable time both end as nullopt and share one error.
        auto t = x.is_string() ? Timestamp::ParseRfc3339(x.get_ref<const std::string&>()) : std::nullopt;
        if (!t) Bad(where, path, "timestampValue must be an RFC 3339 time");
        return FieldValue::FromTimestamp(*t);
    }
    if (kind == "bytesValue") {
        std::vector<uint8_t> bytes;
        if (!x.is_string() || !Base64Decode(x.get<std::string>(), bytes)) Bad(where, path, "bytesValue must be base64");
        return FieldValue::Bytes(std::move(bytes));
    }
    if (kind == "referenceValue") {
        if (!x.is_string()) Bad(where, path, "referenceValue must be a string");
        std::string ref = x.get<std::string>();
        if (!root_.empty()) {
            // The slash belongs to the prefix: without it a root ending in "documents" would also
            // accept "documents2/x". Position 0 limits rfind to the start of the text.
            if (ref.rfind(root_ + "/", 0) != 0) Bad(where, path, "referenceValue is outside this database");
            // Drops the root and its slash, leaving the path as Encode received it.
            ref = ref.substr(root_.size() + 1);
        }
        return FieldValue::Reference(std::move(ref));
    }
    if (kind == "geoPointValue") {
        // The service leaves out a coordinate that is 0.
        auto coordinate = [&](const char* key, double limit) {
            auto c = x.is_object() ? x.find(key) : x.end();
            if (x.is_object() && c == x.end()) return 0.0;
            // The negated <= also refuses NaN, for which every comparison is false.
            if (c == x.end() || !c->is_number() || !(std::abs(c->get<double>()) <= limit))
                Bad(where, path,
                    std::string("geoPointValue needs a ") + key + " from -" + std::to_string(int(limit)) +
                        " to " + std::to_string(int(limit)));
            return c->get<double>();
        };
        if (!x.is_object()) Bad(where, path, "geoPointValue must be an object");
        // Unknown keys must be refused because a missing coordinate reads as 0: a misspelt "lat"
        // would otherwise silently put the point on the equator.
        for (auto& [key, value] : x.items())
            if (key != "latitude" && key != "longitude")
                Bad(where, path, "geoPointValue has an unknown key \"" + key + "\"");
        // Braces evaluate left to right, so when both coordinates are bad the latitude is the one
        // reported.
        return FieldValue::FromGeoPoint({coordinate("latitude", 90), coordinate("longitude", 180)});
    }
    if (kind == "mapValue") {
        if (!x.is_object()) Bad(where, path, "mapValue must be an object");
        auto f = x.find("fields");
        // A map value without "fields" is an empty map, not an error.
        if (f == x.end()) return FieldValue::Map({});
        return FieldValue::Map(DecodeFields(*f, where, path));
    }
    if (kind == "arrayValue") {
        if (!x.is_object()) Bad(where, path, "arrayValue must be an object");
        ArrayFieldValue out;
        auto vals = x.find("values");
        // Likewise, a missing "values" gives an empty array.
        if (vals != x.end()) {
            if (!vals->is_array()) Bad(where, path, "arrayValue.values must be an array");
            // Elements add their index to the path, so an error can name "address.lines[1]".
            for (size_t i = 0; i < vals->size(); ++i)
                out.push_back(Decode((*vals)[i], where, path + "[" + std::to_string(i) + "]"));
        }
        return FieldValue::Array(std::move(out));
    }
    Bad(where, path, "unsupported value kind \"" + kind + "\"");
}

MapFieldValue ValueCodec::DecodeFields(const json& fields, const std::string& where, const std::string& parent) const {
    // At the top level there is no parent path to name, so the error says "fields" instead.
    if (!fields.is_object()) Bad(where, parent.empty() ? std::string("fields") : parent, "fields must be an object");
    MapFieldValue out;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Joins nested names with dots: "city" inside "address" is reported as "address.city".
        std::string path = parent.empty() ? it.key() : parent + "." + it.key();
        out.emplace(it.key(), Decode(it.value(), where, path));
    }
    return out;
}

}  // namespace arbook
