#include "platform/content/ArenaJson.h"

#include <algorithm>
#include <utility>

#include "platform/content/ReadContext.h"

namespace arbook {

namespace {

thread_local JsonArena* currentArena = nullptr;

// Blocks grow from this by doubling up to kLargestBlock; a request larger than that gets a block
// of its own.
constexpr size_t kFirstBlock = 64 * 1024;
constexpr size_t kLargestBlock = 4 * 1024 * 1024;

// Blocks of released arenas, kept for the next document read on the same thread (scenes are
// read one after another): fresh pages from the system cost a fault each, which is a large part
// of a big scene's parse. At most kKeptBytes are kept.
constexpr size_t kKeptBytes = 16 * 1024 * 1024;

struct KeptBlocks {
    std::vector<std::pair<std::unique_ptr<std::byte[]>, size_t>> blocks;
    size_t bytes = 0;
};
thread_local KeptBlocks kept;

}  // namespace

JsonArena::~JsonArena() {
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (kept.bytes + sizes_[i] > kKeptBytes) continue;  // freed with blocks_
        kept.bytes += sizes_[i];
        kept.blocks.emplace_back(std::move(blocks_[i]), sizes_[i]);
    }
}

JsonArena* JsonArena::Current() { return currentArena; }

JsonArena::Use::Use(JsonArena& arena) : previous_(currentArena) { currentArena = &arena; }

JsonArena::Use::~Use() { currentArena = previous_; }

void* JsonArena::Allocate(size_t bytes, size_t align) {
    auto at = reinterpret_cast<uintptr_t>(next_);
    uintptr_t aligned = (at + align - 1) & ~static_cast<uintptr_t>(align - 1);
    if (next_ && aligned + bytes <= reinterpret_cast<uintptr_t>(end_)) {
        next_ = reinterpret_cast<std::byte*>(aligned + bytes);
        return reinterpret_cast<void*>(aligned);
    }
    return Grow(bytes, align);
}

void* JsonArena::Grow(size_t bytes, size_t align) {
    size_t size = blocks_.empty() ? kFirstBlock : std::min(kLargestBlock, 2 * sizes_.back());
    size = std::max(size, bytes + align);
    std::unique_ptr<std::byte[]> block;
    for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it) {
        if (it->second < size) continue;
        size = it->second;
        block = std::move(it->first);
        kept.bytes -= size;
        kept.blocks.erase(it);
        break;
    }
    // Left uninitialised: every node is constructed in place.
    if (!block) block.reset(new std::byte[size]);
    blocks_.push_back(std::move(block));
    sizes_.push_back(size);
    reserved_ += size;
    next_ = blocks_.back().get();
    end_ = next_ + size;
    return Allocate(bytes, align);
}

ArenaDocument::ArenaDocument() : arena_(std::make_unique<JsonArena>()) {
    void* at = arena_->Allocate(sizeof(ArenaJson), alignof(ArenaJson));
    root_ = new (at) ArenaJson();
}

ArenaDocument::~ArenaDocument() = default;
ArenaDocument::ArenaDocument(ArenaDocument&& other) noexcept
    : arena_(std::move(other.arena_)), root_(std::exchange(other.root_, nullptr)) {}
ArenaDocument& ArenaDocument::operator=(ArenaDocument&& other) noexcept {
    arena_ = std::move(other.arena_);
    root_ = std::exchange(other.root_, nullptr);
    return *this;
}

bool ArenaDocument::TryParse(const char* data, size_t size, size_t capacity) {
    JsonArena::Use use(*arena_);
    return TryParseJsonFast(data, size, capacity, *root_);
}

nlohmann::json ToJson(const ArenaJson& value) {
    using nlohmann::json;
    switch (value.type()) {
        case json::value_t::object: {
            json out = json::object();
            auto& members = out.get_ref<json::object_t&>();
            for (auto& [key, item] : value.get_ref<const ArenaJson::object_t&>())
                members.emplace_hint(members.end(), std::string(key), ToJson(item));
            return out;
        }
        case json::value_t::array: {
            json out = json::array();
            auto& items = out.get_ref<json::array_t&>();
            const auto& from = value.get_ref<const ArenaJson::array_t&>();
            items.reserve(from.size());
            for (const ArenaJson& item : from) items.push_back(ToJson(item));
            return out;
        }
        case json::value_t::string:
            return std::string(value.get_ref<const ArenaString&>());
        case json::value_t::boolean:
            return *value.get_ptr<const bool*>();
        case json::value_t::number_integer:
            return *value.get_ptr<const std::int64_t*>();
        case json::value_t::number_unsigned:
            return *value.get_ptr<const std::uint64_t*>();
        case json::value_t::number_float:
            return *value.get_ptr<const double*>();
        default:
            return nullptr;  // null; a parse makes neither binary nor discarded values
    }
}

const char* JsonKindName(const ArenaJson& value) { return JsonKindName(value.type()); }

}  // namespace arbook
