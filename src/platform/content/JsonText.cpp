#include "platform/content/JsonText.h"

#include <simdjson.h>

#include <cstring>
#include <utility>

#include "platform/content/ArenaJson.h"

namespace arbook {

const size_t kJsonPadding = simdjson::SIMDJSON_PADDING;

// A text the fast path takes nests no deeper than the readers' limit (scene files rely on it).
static_assert(simdjson::DEFAULT_MAX_DEPTH <= kMaxJsonDepth);

namespace {

using nlohmann::json;
namespace dom = simdjson::dom;

// simdjson reads "-0" as the integer 0, where nlohmann keeps a signed integer. Such a text (or one
// with "-0" inside a string, which is not told apart here) goes the slow way.
bool HasNegativeIntegerZero(const char* data, size_t size) {
    const char* end = data + size;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '-', end - p))); ++p) {
        if (end - p < 2 || p[1] != '0') continue;
        char next = end - p > 2 ? p[2] : ' ';
        if (next != '.' && next != 'e' && next != 'E' && !(next >= '0' && next <= '9')) return true;
    }
    return false;
}

// Into nlohmann::json, or into an arena document (ArenaJson), which has the same shape.
template <class J>
void Convert(dom::element e, J& out) {
    switch (e.type()) {
        case dom::element_type::ARRAY: {
            dom::array a = e.get_array().value_unsafe();
            out = J::array();
            auto& items = out.template get_ref<typename J::array_t&>();
            items.reserve(a.size());
            for (dom::element item : a) Convert(item, items.emplace_back());
            return;
        }
        case dom::element_type::OBJECT: {
            out = J::object();
            auto& members = out.template get_ref<typename J::object_t&>();
            dom::object o = e.get_object().value_unsafe();
            for (dom::key_value_pair kv : o) {
                // Written files often have their keys in order (nlohmann writes them sorted): the
                // end is tried first, which costs one comparison when it is wrong.
                const size_t before = members.size();
                auto it = members.try_emplace(members.end(), typename J::string_t(kv.key));
                // A repeated key keeps the last value, as nlohmann's parser does.
                if (members.size() == before) it->second = J();
                Convert(kv.value, it->second);
            }
            return;
        }
        case dom::element_type::INT64: {
            int64_t v = e.get_int64().value_unsafe();
            if (v >= 0)
                out = static_cast<uint64_t>(v);  // nlohmann keeps unsigned what has no sign
            else
                out = v;
            return;
        }
        case dom::element_type::UINT64:
            out = e.get_uint64().value_unsafe();
            return;
        case dom::element_type::DOUBLE:
            out = e.get_double().value_unsafe();
            return;
        case dom::element_type::STRING:
            out = typename J::string_t(e.get_string().value_unsafe());
            return;
        case dom::element_type::BOOL:
            out = e.get_bool().value_unsafe();
            return;
        case dom::element_type::NULL_VALUE:
            out = nullptr;
            return;
    }
}

// One parser per thread keeps its buffers from one file to the next.
dom::parser& ThreadParser() {
    thread_local dom::parser parser;
    return parser;
}

template <class J>
bool TryParseFast(const char* data, size_t size, size_t capacity, J& out) {
    if (HasNegativeIntegerZero(data, size)) return false;
    dom::parser& parser = ThreadParser();
    dom::element root;
    bool padded = capacity >= size + simdjson::SIMDJSON_PADDING;
    if (parser.parse(reinterpret_cast<const uint8_t*>(data), size, !padded).get(root)) return false;
    J value;
    Convert(root, value);
    out = std::move(value);
    return true;
}

}  // namespace

bool TryParseJsonFast(const char* data, size_t size, size_t capacity, nlohmann::json& out) {
    return TryParseFast(data, size, capacity, out);
}

bool TryParseJsonFast(const char* data, size_t size, size_t capacity, ArenaJson& out) {
    return TryParseFast(data, size, capacity, out);
}

std::string JsonNestingProblem(const char* data, size_t size) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                return "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

nlohmann::json ParseJsonText(const std::string& text) {
    json value;
    if (TryParseJsonFast(text.data(), text.size(), text.capacity(), value)) return value;
    return json::parse(text.data(), text.data() + text.size());
}

}  // namespace arbook
