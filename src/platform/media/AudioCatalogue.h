#pragma once
// The book's audio event catalogue (`audio/items.json`), with every clip decoded. It loads whole
// or not at all: the first bad entry, missing file or undecodable file gives one error naming the
// catalogue, the item and the file or field.
//
// {
//   "defaultFadeOut": 0.0,                 seconds, used by stops that name no fade-out
//   "items": [
//     { "id": "Pop", "volume": 1, "pitch": 1, "loop": false, "spatial": false,
//       "minDistance": 1, "maxDistance": 500, "pick": "sequence" | "random" | "all",
//       "subItems": [ { "file": "clips/pop.ogg", "volume": 1, "pitch": 1 } ] }
//   ]
// }
// Only "id" and "subItems" (at least one, each with "file") are required; files are relative to
// the catalogue's folder.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/media/AudioItem.h"

namespace arbook {

class AudioCatalogue;

struct AudioCatalogueLoad {
    std::unique_ptr<AudioCatalogue> catalogue;  // null on failure
    std::string error;
};

class AudioCatalogue {
public:
    // Reads and decodes; does not log.
    static AudioCatalogueLoad Load(const std::string& path);

    const std::string& path() const { return path_; }
    float defaultFadeOut() const { return defaultFadeOut_; }
    void set_defaultFadeOut(float s) { defaultFadeOut_ = s < 0 ? 0 : s; }

    // Null when the id is not in the catalogue.
    std::shared_ptr<AudioItem> Find(const std::string& id) const;
    const std::vector<std::shared_ptr<AudioItem>>& items() const { return items_; }

    // An empty catalogue, and one built in code (tests, generated sounds).
    AudioCatalogue() = default;
    void Add(std::shared_ptr<AudioItem> item);

private:
    std::string path_;
    float defaultFadeOut_ = 0.0f;
    std::vector<std::shared_ptr<AudioItem>> items_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace arbook
