/*
 * Converts between JSON and typed C++ fields, with the codec picked at compile time from the
 * field's type. Read checks the JSON kind and range and reports a mismatch through ctx.Fail, which
 * the code after it counts on not returning. Vectors call the codec of their element, so nested
 * types work by recursion, while records go through the type-erased registry functions and
 * references and assets through the context. Write does the reverse and hands the context on where
 * an object or asset has to be named.
 */
#pragma once
// Reading and writing of field values as JSON, by C++ type. Field kinds: bool, integers, float,
// double, string, registered enums (by name), Vec2/Vec3/Vec4 and Color (arrays), Quaternion
// (Euler angles [x, y, z] in degrees), Ref<SceneObject>/Ref<Transform>/Ref<component>
// (references), std::shared_ptr<asset> (paths), std::vector of any of them, AuthoredEvent, and
// registered records (plain structs, as JSON objects).

#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/content/MethodArg.h"
#include "platform/content/ReadContext.h"
#include "platform/content/WriteContext.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace arbook {

using Json = nlohmann::json;

// Registry look-ups the codecs need (defined with the registry).
std::string TypeDisplayName(std::type_index type);
// False means the name is not one of the type's; the enum codec turns that into an error.
bool EnumValueOf(std::type_index type, const std::string& name, int64_t& value);
// Null when the value has no name, which callers must test for.
const std::string* EnumNameOf(std::type_index type, int64_t value);
std::string EnumNamesOf(std::type_index type);  // "A, B, C" for messages; empty when unregistered
// The void pointer carries no type, so `type` must be that of the struct it points to.
void ReadRecord(const Json& value, void* record, std::type_index type, ReadContext& ctx);
Json WriteRecord(const void* record, std::type_index type, WriteContext& ctx);

// Registered records: plain structs read field by field from a JSON object.
template <class T, class = void>
struct FieldCodec {
    // The primary template takes whatever no specialisation below matches. A raw pointer, for
    // instance, stops here at compile time instead of being treated as a record.
    static_assert(std::is_class_v<T>, "unsupported field type");
    static void Read(const Json& j, T& out, ReadContext& ctx) {
        if constexpr (std::is_copy_assignable_v<T>) {
            // The copy starts from the current value, not from a fresh T, so a field that
            // ReadRecord leaves alone keeps what it had.
            T staged = out;  // a record is set whole or not at all
            ReadRecord(j, &staged, typeid(T), ctx);
            out = std::move(staged);
        } else {
            // Without copy assignment there is no staging, so ReadRecord works directly on the
            // caller's object.
            ReadRecord(j, &out, typeid(T), ctx);
        }
    }
    static Json Write(const T& v, WriteContext& ctx) { return WriteRecord(&v, typeid(T), ctx); }
};

template <>
struct FieldCodec<bool> {
    static void Read(const Json& j, bool& out, ReadContext& ctx) {
        // Numbers are refused too: 1 does not stand for true.
        if (!j.is_boolean()) ctx.Fail(std::string("expected a boolean, got ") + JsonKindName(j));
        out = j.get<bool>();
    }
    static Json Write(bool v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& out, ReadContext& ctx) {
        // Tested first because is_number_integer is also true for unsigned numbers, and a value
        // such as 2^63 does not fit the int64_t used in that branch.
        if (j.is_number_unsigned()) {
            auto v = j.get<uint64_t>();
            // Both sides are compared as uint64_t before narrowing: 200 for an int8_t field is
            // above 127 and fails instead of wrapping to -56.
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) ctx.Fail("integer out of range");
            out = static_cast<T>(v);
        } else if (j.is_number_integer()) {
            // The parser stores numbers without a sign as unsigned, but JSON built in code from an
            // int holds even 5 as signed, so this branch must check the upper bound as well.
            auto v = j.get<int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                // Must come before the cast below: -1 as uint64_t is the largest 64-bit value,
                // which would pass the range test for a uint64_t field.
                if (v < 0) ctx.Fail("expected a non-negative integer");
                if (static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                    ctx.Fail("integer out of range");
            } else {
                if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                    v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                    ctx.Fail("integer out of range");
            }
            out = static_cast<T>(v);
        } else {
            // A number with a fraction or exponent is stored as a float, so even 3.0 is refused
            // here.
            ctx.Fail(std::string("expected an integer, got ") + JsonKindName(j));
        }
    }
    static Json Write(T v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& out, ReadContext& ctx) {
        // Integers are accepted as well, so 3 and 3.0 read alike.
        if (!j.is_number()) ctx.Fail(std::string("expected a number, got ") + JsonKindName(j));
        out = j.get<T>();
    }
    // JSON keeps floating-point numbers as double, so dump() shows 0.1f as 0.10000000149011612;
    // reading that back gives the same float.
    static Json Write(T v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const Json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) ctx.Fail(std::string("expected a string, got ") + JsonKindName(j));
        out = j.get<std::string>();
    }
    static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const Json& j, T& out, ReadContext& ctx) {
        // Fetched ahead of the checks because both error messages list the accepted names. Numbers
        // are not accepted in place of a name.
        std::string names = EnumNamesOf(typeid(T));
        if (!j.is_string())
            ctx.Fail(std::string("expected the name of a ") + TypeDisplayName(typeid(T)) + std::string(" (") +
                     names + "), got " + JsonKindName(j));
        int64_t v = 0;
        if (!EnumValueOf(typeid(T), j.get<std::string>(), v))
            ctx.Fail("'" + j.get<std::string>() + "' is not a " + TypeDisplayName(typeid(T)) +
                     std::string(" (") + names + ")");
        out = static_cast<T>(v);
    }
    static Json Write(T v, WriteContext&) {
        // A value without a registered name is written as its number.
        if (auto* n = EnumNameOf(typeid(T), static_cast<int64_t>(v))) return *n;
        return static_cast<int64_t>(v);
    }
};

namespace detail {
// Shared by vectors, colours and rotations. The length must match exactly: [1, 2] for three floats
// fails, and the message gives the size found.
template <int N>
void ReadFloats(const Json& j, float* out, ReadContext& ctx) {
    if (!j.is_array() || j.size() != N)
        ctx.Fail(std::string("expected an array of ") + std::to_string(N) + " numbers, got " +
                 JsonKindName(j) +
                 (j.is_array() ? std::string(" of ") + std::to_string(j.size()) : std::string()));
    // The array is taken by reference once its kind and size are known, so the loop can index it
    // directly without going through the JSON wrapper for each item.
    const auto& items = j.get_ref<const Json::array_t&>();
    float v[N];
    for (int i = 0; i < N; ++i) {
        const Json& item = items[i];
        // The three number kinds are stored as different types, and each must be read through its
        // own pointer type.
        switch (item.type()) {
            case Json::value_t::number_float:
                v[i] = static_cast<float>(*item.get_ptr<const Json::number_float_t*>());
                break;
            case Json::value_t::number_unsigned:
                v[i] = static_cast<float>(*item.get_ptr<const Json::number_unsigned_t*>());
                break;
            case Json::value_t::number_integer:
                v[i] = static_cast<float>(*item.get_ptr<const Json::number_integer_t*>());
                break;
            default: {
                // Adds the index to the error path, so the message points at the bad element and
                // not just at the array.
                ReadContext::Scope s(ctx, static_cast<size_t>(i));
                ctx.Fail(std::string("expected a number, got ") + JsonKindName(item));
            }
        }
    }
    for (int i = 0; i < N; ++i) out[i] = v[i];  // all or nothing
}
template <int N>
Json WriteFloats(const float* v) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
}
}  // namespace detail

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    // Passing the address of the first component relies on glm keeping the components side by
    // side.
    static void Read(const Json& j, V& out, ReadContext& ctx) { detail::ReadFloats<N>(j, &out[0], ctx); }
    static Json Write(const V& v, WriteContext&) { return detail::WriteFloats<N>(&v[0]); }
};

// Rotations are authored as Euler angles in degrees (Z, then X, then Y).
template <>
struct FieldCodec<Quaternion> {
    static void Read(const Json& j, Quaternion& out, ReadContext& ctx) {
        Vec3 e;
        detail::ReadFloats<3>(j, &e[0], ctx);
        out = Quat::Euler(e);
    }
    static Json Write(const Quaternion& q, WriteContext&) {
        // A quaternion does not keep the authored angles: 370 and 10 degrees about one axis are
        // the same rotation, so the angles written may differ from those read.
        Vec3 e = Quat::ToEuler(q);
        return detail::WriteFloats<3>(&e[0]);
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        // A null result clears the reference and is not an error here.
        Object* o = ctx.ResolveObject(j);
        if (!o) {
            out.reset();
            return;
        }
        T* t = detail::ObjectArgAs<T>(o);
        if (!t) {
            // typeid of the dereferenced object gives its dynamic class, so the message names what
            // was really found.
            std::string what = TypeDisplayName(typeid(*o));
            ctx.Fail("reference " + j.dump() + " is a " + what + " '" + o->name() + "' without a " +
                     TypeDisplayName(typeid(T)));
        }
        out = Ref<T>(t);
    }
    static Json Write(const Ref<T>& v, WriteContext& ctx) { return ctx.WriteObject(v.get()); }
};

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static void Read(const Json& j, std::shared_ptr<T>& out, ReadContext& ctx) {
        auto a = ctx.ResolveAsset(j, typeid(T), TypeDisplayName(typeid(T)));
        if (!a) {
            out.reset();
            return;
        }
        // The cast shares ownership with the resolved asset. It gives null for an asset of another
        // class, which is an error, unlike the null handled above.
        out = std::dynamic_pointer_cast<T>(a);
        if (!out)
            ctx.Fail(j.dump() + " is a " + TypeDisplayName(typeid(*a)) + ", not a " +
                     TypeDisplayName(typeid(T)));
    }
    static Json Write(const std::shared_ptr<T>& v, WriteContext& ctx) { return ctx.WriteAsset(v); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) ctx.Fail(std::string("expected an array, got ") + JsonKindName(j));
        // Elements are read into a separate vector that replaces the old one at the end, so a bad
        // element leaves the field unchanged. The element type must be default-constructible.
        std::vector<T> items(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, i);
            if constexpr (std::is_same_v<T, bool>) {
                // std::vector<bool> hands out proxies, which cannot bind to the bool& that Read
                // takes, hence the local variable.
                bool b = false;
                FieldCodec<bool>::Read(j[i], b, ctx);
                items[i] = b;
            } else {
                FieldCodec<T>::Read(j[i], items[i], ctx);
            }
        }
        out = std::move(items);
    }
    static Json Write(const std::vector<T>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (const auto& item : v) {
            if constexpr (std::is_same_v<T, bool>)
                a.push_back(static_cast<bool>(item));
            else
                a.push_back(FieldCodec<T>::Write(item, ctx));
        }
        return a;
    }
};

}  // namespace arbook
