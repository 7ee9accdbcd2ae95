/*
 * Reads a JSON catalogue into an AudioCatalogue in two stages, and turns a failure into one error
 * string. Load runs a Loader, which first parses the text and builds the items through Fields,
 * noting each clip file on the way. Only when all entries have passed are the distinct files
 * decoded on several threads and the clips handed to the sub-items. The stages share the Loader's
 * lists of files and uses, whose order must match the catalogue's. A constant's initialiser also
 * registers a book check that runs the same Load.
 */
#include "platform/media/AudioCatalogue.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/content/Book.h"
#include "platform/content/BookValidator.h"
#include "platform/content/JsonText.h"
#include "platform/core/InputFile.h"
#include "platform/media/AudioDecoder.h"

namespace arbook {

namespace {

using nlohmann::json;

// Thrown inside the loader only, caught in Load.
struct CatalogueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Decoding is CPU-bound and files are independent; beyond a few threads the disk is the limit.
constexpr size_t kMaxDecodeThreads = 8;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

const char* TypeName(const json& v) {
    if (v.is_number()) return "a number";
    if (v.is_boolean()) return "true or false";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return "null";
}

// Reads the fields of one JSON object, refusing unknown ones and values of the wrong type.
class Fields {
public:
    // Keeps a reference to the object, so the JSON must outlive this reader. The type test comes
    // first because asking for a key while iterating over a list or a plain value throws a JSON
    // exception, which Load does not catch.
    Fields(const json& object, std::string where, std::set<std::string> known)
        : object_(object), where_(std::move(where)) {
        if (!object.is_object())
            throw CatalogueError(where_ + ": must be an object, not " + TypeName(object));
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!known.count(it.key())) throw CatalogueError(where_ + ": unknown field " + Quote(it.key()));
    }

    // A field written as null counts as present: it is returned here and then refused by the
    // caller's type check, so the fallback applies only when the field is left out.
    const json* Get(const char* field, bool required) const {
        auto it = object_.find(field);
        if (it == object_.end()) {
            if (required) throw CatalogueError(where_ + ": field " + Quote(field) + " is missing");
            return nullptr;
        }
        return &*it;
    }

    // The limit is tested after conversion to float, so a pitch of 1e-60 becomes 0 and is refused.
    // With min 0, a volume of 0 passes (0 < 0 is false) while a pitch of 0 fails (0 <= 0 is true).
    // The fallback is returned unchecked.
    float Number(const char* field, float fallback, float min, bool minExclusive = false) const {
        const json* v = Get(field, false);
        if (!v) return fallback;
        if (!v->is_number()) throw Wrong(field, "a number", *v);
        const float f = v->get<float>();
        if (minExclusive ? f <= min : f < min)
            throw CatalogueError(where_ + ": field " + Quote(field) + " must be " +
                                 (minExclusive ? "above " : "at least ") + Trim(min));
        return f;
    }

    bool Bool(const char* field, bool fallback) const {
        const json* v = Get(field, false);
        if (!v) return fallback;
        if (!v->is_boolean()) throw Wrong(field, "true or false", *v);
        return v->get<bool>();
    }

    // An empty string is refused only for a required field; an optional one comes back empty
    // instead of as the fallback.
    std::string String(const char* field, bool required, std::string fallback = {}) const {
        const json* v = Get(field, required);
        if (!v) return fallback;
        if (!v->is_string()) throw Wrong(field, "a string", *v);
        std::string s = v->get<std::string>();
        if (required && s.empty()) throw CatalogueError(where_ + ": field " + Quote(field) + " is empty");
        return s;
    }

    // The result refers into the parsed document, not to a copy. An empty list is accepted here; a
    // caller that needs an entry checks for it.
    const json& List(const char* field) const {
        const json* v = Get(field, true);
        if (!v->is_array()) throw Wrong(field, "a list", *v);
        return *v;
    }

    const std::string& where() const { return where_; }

private:
    // Stream formatting keeps the message short: 0 prints as "0", where std::to_string would give
    // "0.000000".
    static std::string Trim(float f) {
        std::ostringstream s;
        s << f;
        return s.str();
    }
    CatalogueError Wrong(const char* field, const char* want, const json& got) const {
        return CatalogueError(where_ + ": field " + Quote(field) + " must be " + want + ", not " +
                              TypeName(got));
    }

    const json& object_;
    std::string where_;
};

AudioPickMode ParsePick(const Fields& f) {
    const std::string p = f.String("pick", false, "sequence");
    if (p == "sequence") return AudioPickMode::Sequence;
    if (p == "random") return AudioPickMode::Random;
    if (p == "all") return AudioPickMode::All;
    throw CatalogueError(f.where() + ": field \"pick\" must be \"sequence\", \"random\" or \"all\", not " +
                         Quote(p));
}

// Serves a single load: the file and use lists grow while parsing and are never cleared.
class Loader {
public:
    // The folder is taken from path_, not from the parameter, which has already been moved from.
    // This needs path_ to be declared before folder_.
    explicit Loader(std::string path)
        : path_(std::move(path)), folder_(std::filesystem::path(path_).parent_path()) {}

    std::unique_ptr<AudioCatalogue> Run() {
        // Must live until the items are parsed, since the readers and the item list point into it.
        const json root = Parse();
        Fields top(root, "the catalogue", {"defaultFadeOut", "items"});
        auto catalogue = std::make_unique<AudioCatalogue>();
        catalogue->set_defaultFadeOut(top.Number("defaultFadeOut", 0.0f, 0.0f));
        const json& items = top.List("items");
        std::set<std::string> ids;
        for (size_t i = 0; i < items.size(); ++i) {
            auto item = ParseItem(items[i], i);
            // Checked before Add, which would point the id at the later item and leave the earlier
            // one out of Find's reach.
            if (!ids.insert(item->id()).second)
                throw CatalogueError("item " + Quote(item->id()) + ": the id is used twice");
            catalogue->Add(std::move(item));
        }
        DecodeClips(*catalogue);
        return catalogue;
    }

private:
    json Parse() {
        std::string text;
        if (std::string e = ReadInputFile(path_, kMaxContentFileBytes, text); !e.empty())
            throw CatalogueError(e == "no such file" ? "cannot read the file" : e);
        // Works on the raw text, so input it refuses never reaches the parser.
        if (std::string e = JsonNestingProblem(text.data(), text.size()); !e.empty())
            throw CatalogueError("not valid JSON: " + e);
        try {
            return json::parse(text);
        } catch (const json::exception& e) {  // parse_error, and out_of_range for "1e400"
            throw CatalogueError(std::string("not valid JSON: ") + e.what());
        }
    }

    std::shared_ptr<AudioItem> ParseItem(const json& entry, size_t index) {
        std::string where = "items[" + std::to_string(index) + "]";
        // Name the item by its id as soon as it has one, so the error points at what authors see.
        if (entry.is_object()) {
            auto it = entry.find("id");
            if (it != entry.end() && it->is_string() && !it->get<std::string>().empty())
                where = "item " + Quote(it->get<std::string>());
        }
        Fields f(
            entry, where,
            {"id", "volume", "pitch", "loop", "spatial", "minDistance", "maxDistance", "pick", "subItems"});
        auto item = std::make_shared<AudioItem>(f.String("id", true));
        item->set_volume(f.Number("volume", 1.0f, 0.0f));
        item->set_pitch(f.Number("pitch", 1.0f, 0.0f, true));
        item->set_loop(f.Bool("loop", false));
        item->set_spatial(f.Bool("spatial", false));
        item->set_minDistance(f.Number("minDistance", 1.0f, 0.0f, true));
        item->set_maxDistance(f.Number("maxDistance", 500.0f, 0.0f, true));
        // Compared after the defaults are filled in, so a minDistance of 600 with no maxDistance
        // fails against 500. Equal distances pass.
        if (item->maxDistance() < item->minDistance())
            throw CatalogueError(where + ": field \"maxDistance\" must not be below \"minDistance\"");
        item->set_pick(ParsePick(f));
        const json& subs = f.List("subItems");
        if (subs.empty()) throw CatalogueError(where + ": field \"subItems\" must list at least one clip");
        for (size_t s = 0; s < subs.size(); ++s)
            item->subItems().push_back(
                ParseSubItem(subs[s], where + ": subItems[" + std::to_string(s) + "]", where));
        return item;
    }

    // Field errors use the longer where, such as item "Pop": subItems[0]. The shorter itemWhere is
    // stored for decode errors, which name the file instead.
    AudioSubItem ParseSubItem(const json& entry, const std::string& where, const std::string& itemWhere) {
        Fields f(entry, where, {"file", "volume", "pitch"});
        AudioSubItem sub;
        sub.file = f.String("file", true);
        sub.volume = f.Number("volume", 1.0f, 0.0f);
        sub.pitch = f.Number("pitch", 1.0f, 0.0f, true);
        // Normalising lets two spellings of a path share one decode: "clips/pop.ogg" and
        // "clips/../clips/pop.ogg" give the same key. It works on the text alone, without looking
        // at the disk.
        const std::string full = (folder_ / sub.file).lexically_normal().string();
        // The null entry marks the file as seen, which keeps order_ free of duplicates;
        // DecodeClips fills in the clip.
        if (!decoded_.count(full)) {
            decoded_.emplace(full, nullptr);
            order_.push_back(full);
        }
        // Recorded even for a repeated file, because DecodeClips pairs uses with sub-items by
        // position.
        uses_.push_back({full, itemWhere, sub.file});
        return sub;
    }

    // Decodes every file once, on worker threads, after the whole catalogue has parsed; the
    // first failure in catalogue order is the one reported, whatever finished first.
    void DecodeClips(AudioCatalogue& catalogue) {
        // Sized before the threads start and never resized, so each thread can write its own slots
        // without a lock.
        std::vector<AudioDecodeResult> results(order_.size());
        std::atomic<size_t> next{0};
        auto worker = [&] {
            // The atomic increment gives each index to exactly one thread, and a thread stops once
            // its index is past the end.
            for (size_t i; (i = next++) < order_.size();) results[i] = AudioDecoder::Decode(order_[i]);
        };
        // hardware_concurrency may return 0 when the count is unknown; the clamp then leaves one
        // thread.
        const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxDecodeThreads);
        std::vector<std::thread> pool;
        // Counts from 1 because the calling thread decodes too: three files on eight cores start
        // two extra threads.
        for (size_t t = 1; t < std::min(threads, order_.size()); ++t) pool.emplace_back(worker);
        worker();
        // The results may be read only after every thread has been joined.
        for (auto& t : pool) t.join();

        std::map<std::string, std::string> errors;
        for (size_t i = 0; i < order_.size(); ++i) {
            if (results[i].clip)
                decoded_[order_[i]] = std::move(results[i].clip);
            else
                errors[order_[i]] = results[i].error;
        }
        // Walks the uses, not the files, because a use knows the item and the path as written in
        // the catalogue.
        for (const Use& use : uses_)
            if (auto e = errors.find(use.full); e != errors.end())
                throw CatalogueError(use.itemWhere + ": file " + Quote(use.file) + ": " + e->second);
        // Relies on uses_ having been filled in the same item and sub-item order as this walk.
        // Sub-items that name the same file end up sharing one clip.
        size_t u = 0;
        for (auto& item : catalogue.items())
            for (auto& sub : item->subItems()) sub.clip = decoded_[uses_[u++].full];
    }

    struct Use {
        std::string full;
        std::string itemWhere;
        std::string file;
    };

    std::string path_;
    std::filesystem::path folder_;
    std::map<std::string, std::shared_ptr<AudioClip>> decoded_;  // a file used twice decodes once
    std::vector<std::string> order_;                             // distinct files, first use first
    std::vector<Use> uses_;                                      // every sub-item, in order
};

}  // namespace

AudioCatalogueLoad AudioCatalogue::Load(const std::string& path) {
    try {
        auto catalogue = Loader(path).Run();
        catalogue->path_ = path;
        return {std::move(catalogue), {}};
    } catch (const CatalogueError& e) {
        return {nullptr, "Audio catalogue " + Quote(path) + ": " + e.what()};
    }
}

void AudioCatalogue::Add(std::shared_ptr<AudioItem> item) {
    // Done before the push, while size() is still the new item's position and the pointer has not
    // been moved away.
    index_[item->id()] = items_.size();
    items_.push_back(std::move(item));
}

std::shared_ptr<AudioItem> AudioCatalogue::Find(const std::string& id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : items_[it->second];
}

namespace {

// `validate` reads the catalogue as `play` does, so that a book it passes plays.
const bool kCatalogueChecked =
    BookValidator::AddBookCheck([](const Book& book, std::vector<std::string>& problems) {
        const std::string path = book.FullPath("audio/items.json");
        std::error_code ec;
        // The catalogue is optional: a book without one has no problem to report.
        if (!std::filesystem::exists(path, ec)) return;
        AudioCatalogueLoad load = AudioCatalogue::Load(path);
        if (!load.catalogue) problems.push_back(load.error);
    });

}  // namespace

}  // namespace arbook
