/*
 * Merges, addresses and compares trees of field values without keeping state between calls. Merge
 * and LeafPaths split an update at the same places, so the paths name the fields that Merge sets.
 * Format and Parse handle the quoted text of a path, while SplitDotted cuts at plain dots and
 * knows no quoting. QueryEquals and IndexKey recurse through maps and arrays and treat integers
 * and doubles as one kind of number.
 */
#include "platform/cloud/FieldMapMerge.h"

#include <cmath>
#include <cstdio>

namespace arbook {

namespace {

// One prefix buffer serves the whole recursion, so each push must be matched by the pop at the end
// of the step. {a: {b: 1, c: {}}, d: 2} gives a.b, a.c and d.
void CollectLeaves(const MapFieldValue& m, FieldPath& prefix, std::vector<FieldPath>& out) {
    for (auto& [k, v] : m) {
        prefix.push_back(k);
        if (v.isMap() && !v.mapValue().empty())
            CollectLeaves(v.mapValue(), prefix, out);
        else
            out.push_back(prefix);
        prefix.pop_back();
    }
}

// A digit is accepted only after the first character, so v2 is simple while 2v has to be quoted.
bool IsSimpleSegment(const std::string& s) {
    if (s.empty()) return false;
    auto head = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!head(s[0])) return false;
    for (char c : s)
        if (!head(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

bool IsNumber(const FieldValue& v) {
    return v.type() == FieldValue::Type::Integer || v.type() == FieldValue::Type::Double;
}

// Type marks, element counts and byte lengths keep neighbours from running together: the array [a,
// b] gives a2[s1:as1:b], while [ab] gives a1[s2:ab].
void AppendKey(const FieldValue& v, std::string& out) {
    using T = FieldValue::Type;
    switch (v.type()) {
        case T::Null: out += "z;"; return;
        case T::Boolean: out += v.booleanValue() ? "b1;" : "b0;"; return;
        case T::Integer: out += "n" + std::to_string(v.integerValue()) + ";"; return;
        case T::Double: {
            double d = v.doubleValue();
            if (std::isnan(d)) {
                out += "nan;";
            } else if (d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d)) {
                // Whole doubles take the integer form, so 3.0 and integer 3 share a key, and -0.0
                // shares that of 0. The range test must come before the cast, because converting a
                // double that int64_t cannot hold is undefined; infinities fail it and are printed
                // below.
                out += "n" + std::to_string(static_cast<int64_t>(d)) + ";";
            } else {
                char buf[40];
                std::snprintf(buf, sizeof buf, "d%.17g;", d);
                out += buf;
            }
            return;
        }
        case T::String:
        case T::Reference: {
            const std::string& s = v.stringValue();
            out += (v.type() == T::String ? "s" : "r") + std::to_string(s.size()) + ":" + s;
            return;
        }
        case T::Timestamp: {
            auto t = v.timestampValue();
            out += "t" + std::to_string(t.seconds()) + "." + std::to_string(t.nanos()) + ";";
            return;
        }
        case T::Bytes: {
            auto& b = v.bytesValue();
            out += "y" + std::to_string(b.size()) + ":";
            out.append(b.begin(), b.end());
            return;
        }
        case T::GeoPoint: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "g%.17g,%.17g;", v.geoPointValue().latitude,
                          v.geoPointValue().longitude);
            out += buf;
            return;
        }
        case T::Map:
            out += "m" + std::to_string(v.mapValue().size()) + "{";
            // The map iterates in key order, so insertion order does not affect the text. {k: 1}
            // gives m1{1:kn1;}.
            for (auto& [k, e] : v.mapValue()) {
                out += std::to_string(k.size()) + ":" + k;
                AppendKey(e, out);
            }
            out += "}";
            return;
        case T::Array:
            out += "a" + std::to_string(v.arrayValue().size()) + "[";
            for (auto& e : v.arrayValue()) AppendKey(e, out);
            out += "]";
            return;
    }
}

}  // namespace

void FieldMapMerge::Merge(MapFieldValue& target, const MapFieldValue& update) {
    for (auto& [k, v] : update) {
        auto it = target.find(k);
        if (v.isMap() && !v.mapValue().empty() && it != target.end() && it->second.isMap()) {
            // Stored maps are const and may be shared with other values, so the merge works on a
            // copy and wraps it anew. Target {a: {x: 1, y: 2}} with update {a: {y: 3}} becomes {a:
            // {x: 1, y: 3}}.
            MapFieldValue nested = it->second.mapValue();
            Merge(nested, v.mapValue());
            it->second = FieldValue::Map(std::move(nested));
        } else if (v.isMap() && !v.mapValue().empty()) {
            // A leaf under a field that is not a map replaces it with a map of the update's leaves.
            MapFieldValue nested;
            Merge(nested, v.mapValue());
            target[k] = FieldValue::Map(std::move(nested));
        } else {
            // Empty maps land here too, so the update {a: {}} empties a map stored in a.
            target[k] = v;
        }
    }
}

std::vector<FieldPath> FieldMapMerge::LeafPaths(const MapFieldValue& update) {
    std::vector<FieldPath> out;
    FieldPath prefix;
    CollectLeaves(update, prefix, out);
    return out;
}

std::string FieldMapMerge::QuoteSegment(const std::string& s) {
    if (IsSimpleSegment(s)) return s;
    std::string out = "`";
    for (char c : s) {
        // Without the escape, a backtick inside the name would end the quote when Parse reads it
        // back.
        if (c == '`' || c == '\\') out += '\\';
        out += c;
    }
    return out + "`";
}

std::string FieldMapMerge::Format(const FieldPath& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) out += '.';
        out += QuoteSegment(path[i]);
    }
    return out;
}

// On false, out may still hold the segments read before the problem, so callers must check the
// result first.
bool FieldMapMerge::Parse(const std::string& text, FieldPath& out) {
    out.clear();
    size_t i = 0;
    while (i <= text.size()) {
        std::string seg;
        if (i < text.size() && text[i] == '`') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char c = text[i++];
                if (c == '\\' && i < text.size()) {
                    seg += text[i++];
                } else if (c == '`') {
                    closed = true;
                    break;
                } else {
                    seg += c;
                }
            }
            if (!closed) return false;
        } else {
            while (i < text.size() && text[i] != '.') seg += text[i++];
            if (seg.empty()) return false;
        }
        out.push_back(seg);
        if (i == text.size()) return true;
        // After a closing backtick only a dot or the end of the text may follow.
        if (text[i] != '.') return false;
        ++i;
        if (i == text.size()) return false;
    }
    return !out.empty();
}

// Empty pieces are kept: a..b gives a, an empty string and b, and an empty name gives one empty
// segment.
FieldPath FieldMapMerge::SplitDotted(const std::string& dotted) {
    FieldPath out;
    size_t start = 0;
    while (true) {
        size_t dot = dotted.find('.', start);
        out.push_back(dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return out;
}

// The result points into the given map, so it must not outlive that entry. An empty path gives
// null.
const FieldValue* FieldMapMerge::Find(const MapFieldValue& fields, const FieldPath& path) {
    const MapFieldValue* m = &fields;
    const FieldValue* v = nullptr;
    for (size_t i = 0; i < path.size(); ++i) {
        auto it = m->find(path[i]);
        if (it == m->end()) return nullptr;
        v = &it->second;
        // Only the steps before the last need a map. The last may be of any type, and a stored
        // null value still gives a non-null pointer.
        if (i + 1 < path.size()) {
            if (!v->isMap()) return nullptr;
            m = &v->mapValue();
        }
    }
    return v;
}

bool FieldMapMerge::QueryEquals(const FieldValue& a, const FieldValue& b) {
    using T = FieldValue::Type;
    if (IsNumber(a) && IsNumber(b)) {
        // Integers are compared without conversion, since a double cannot hold every integer
        // beyond 2^53.
        if (a.type() == T::Integer && b.type() == T::Integer) return a.integerValue() == b.integerValue();
        double x = a.type() == T::Integer ? static_cast<double>(a.integerValue()) : a.doubleValue();
        double y = b.type() == T::Integer ? static_cast<double>(b.integerValue()) : b.doubleValue();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (a.type() != b.type()) return false;
    if (a.type() == T::Map) {
        auto& x = a.mapValue();
        auto& y = b.mapValue();
        if (x.size() != y.size()) return false;
        // The sizes are equal, so one end test covers both iterators. Recursion rather than ==
        // keeps 1 equal to 1.0 at any depth.
        for (auto ix = x.begin(), iy = y.begin(); ix != x.end(); ++ix, ++iy)
            if (ix->first != iy->first || !QueryEquals(ix->second, iy->second)) return false;
        return true;
    }
    if (a.type() == T::Array) {
        auto& x = a.arrayValue();
        auto& y = b.arrayValue();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!QueryEquals(x[i], y[i])) return false;
        return true;
    }
    return a == b;
}

std::string FieldMapMerge::IndexKey(const FieldValue& value) {
    std::string out;
    AppendKey(value, out);
    return out;
}

}  // namespace arbook
