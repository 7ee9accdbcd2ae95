#pragma once
// Field-map rules shared by both backends: merge-all writes, their leaf paths, field-path quoting,
// and the equality that queries use.

#include <string>
#include <vector>

#include "platform/cloud/FieldValue.h"

namespace arbook {

using FieldPath = std::vector<std::string>;

class FieldMapMerge {
public:
    // Merge-all: every leaf of `update` is set in `target`; nested maps merge leaf by leaf, arrays
    // and every other value replace what was there; fields not in `update` stay. An empty map in
    // `update` is itself a leaf (it sets the field to an empty map).
    static void Merge(MapFieldValue& target, const MapFieldValue& update);

    // The leaf paths Merge would set, in map order.
    static std::vector<FieldPath> LeafPaths(const MapFieldValue& update);

    // A field path as the service writes it: segments joined by dots, each segment outside
    // [A-Za-z_][A-Za-z0-9_]* quoted in backticks (with ` and \ escaped by a backslash).
    static std::string Format(const FieldPath& path);
    static std::string QuoteSegment(const std::string& segment);
    // Parses the formatted form; false on an unterminated quote or an empty segment.
    static bool Parse(const std::string& text, FieldPath& out);
    // A dotted field name as the app passes it to a filter ("a.b" is field b of map a).
    static FieldPath SplitDotted(const std::string& dotted);

    // The value at `path`, or null when absent.
    static const FieldValue* Find(const MapFieldValue& fields, const FieldPath& path);

    // Query equality: integers and doubles compare as numbers, NaN matches NaN, maps and arrays
    // compare element by element.
    static bool QueryEquals(const FieldValue& a, const FieldValue& b);
    // A text key such that QueryEquals(a, b) implies IndexKey(a) == IndexKey(b).
    static std::string IndexKey(const FieldValue& value);
};

}  // namespace arbook
