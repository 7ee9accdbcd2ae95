#pragma once
// A JSON document whose every node (values, object members, strings) comes from one arena and is
// released with it in one step, without visiting the nodes. Freeing a large scene's
// nlohmann::json node by node costs more than parsing it; the scene loader reads its file into
// this instead, and hands nlohmann::json values to the field readers a piece at a time.
//
// Only for read-only documents made here: nodes are never given back one by one, and nothing may
// allocate into a document once its parse is over.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace arbook {

class JsonArena {
public:
    JsonArena() = default;
    ~JsonArena();
    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;

    void* Allocate(size_t bytes, size_t align);
    size_t bytesReserved() const { return reserved_; }

    // The arena this thread's ArenaAllocators take from, while one is in use.
    static JsonArena* Current();

    // Makes `arena` the current arena of this thread for its lifetime.
    class Use {
    public:
        explicit Use(JsonArena& arena);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        JsonArena* previous_;
    };

private:
    void* Grow(size_t bytes, size_t align);

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::vector<size_t> sizes_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    size_t reserved_ = 0;
};

// Takes from the thread's current arena; giving back is a no-op (the arena frees everything).
template <class T>
struct ArenaAllocator {
    using value_type = T;
    using is_always_equal = std::true_type;
    ArenaAllocator() = default;
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateFromCurrent(n * sizeof(T), alignof(T))); }
    void deallocate(T*, size_t) {}
    template <class U>
    bool operator==(const ArenaAllocator<U>&) const {
        return true;
    }

private:
    static void* AllocateFromCurrent(size_t bytes, size_t align);
};

template <class T>
void* ArenaAllocator<T>::AllocateFromCurrent(size_t bytes, size_t align) {
    if (JsonArena* arena = JsonArena::Current()) return arena->Allocate(bytes, align);
    // Outside a parse nothing allocates into a document; should it, the block is never given back.
    assert(!"an arena document allocated outside its parse");
    return ::operator new(bytes, std::align_val_t(align));
}

using ArenaString = std::basic_string<char, std::char_traits<char>, ArenaAllocator<char>>;
using ArenaJson = nlohmann::basic_json<std::map, std::vector, ArenaString, bool, std::int64_t, std::uint64_t,
                                       double, ArenaAllocator>;

// A parsed document with the arena its nodes live in. Moving it keeps the nodes where they are.
class ArenaDocument {
public:
    ArenaDocument();
    ~ArenaDocument();
    ArenaDocument(ArenaDocument&&) noexcept;
    ArenaDocument& operator=(ArenaDocument&&) noexcept;

    const ArenaJson& root() const { return *root_; }
    size_t bytesReserved() const { return arena_->bytesReserved(); }

    // The text parsed as TryParseJsonFast parses it: false, with the document left null, when
    // the fast path declines the text (the caller then goes the nlohmann way).
    bool TryParse(const char* data, size_t size, size_t capacity);

private:
    std::unique_ptr<JsonArena> arena_;
    ArenaJson* root_;  // in the arena, never destroyed: the arena's release frees it
};

// The same value as nlohmann::json, kinds of numbers included.
nlohmann::json ToJson(const ArenaJson& value);

// As JsonKindName(const nlohmann::json&) names it (an exact match, so that no call converts).
const char* JsonKindName(const ArenaJson& value);

// The fast path of JsonText.cpp into an arena document (JsonArena::Current() must be set).
bool TryParseJsonFast(const char* data, size_t size, size_t capacity, ArenaJson& out);

}  // namespace arbook
