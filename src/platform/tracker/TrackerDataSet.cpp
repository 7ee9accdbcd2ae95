/*
 * Stores and loads image-target data sets as a pair of files: an XML list of targets and a binary
 * .dat with their features and reference images. Save serialises the targets with Payload,
 * computes the Checksum and writes it into both files. Load reads the list with ReadTargetList,
 * checks the .dat header against it, then decodes the payload target by target. Malformed input
 * that the readers detect ends in a runtime_error naming the file.
 */
#include "platform/tracker/TrackerDataSet.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <opencv2/core/persistence.hpp>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/core/InputFile.h"

namespace arbook {

namespace fs = std::filesystem;

namespace {

// Eight characters without a terminating NUL, so it is compared and written by its size, not as a
// C string.
constexpr char kMagic[8] = {'A', 'R', 'B', 'K', 'T', 'D', 'A', 'T'};
constexpr const char* kXmlFormat = "arbook-image-targets";
// Limits that keep a corrupt header from asking for absurd allocations.
constexpr uint32_t kMaxTargets = 100000;
constexpr uint32_t kMaxLevels = 32;
constexpr uint32_t kMaxKeypoints = 1u << 20;
constexpr uint32_t kMaxDescriptorBytes = 256;
constexpr uint32_t kMaxReferenceImageBytes = 64u << 20;
// Whole files: the target list is a few lines a target; the data file holds at most a few
// thousand targets of features and images.
constexpr uint64_t kMaxTargetListBytes = 16ull << 20;
constexpr uint64_t kMaxDataFileBytes = 1ull << 30;

[[noreturn]] void Fail(const std::string& file, const std::string& why) { throw std::runtime_error(file + ": " + why); }

// Pads to 16 digits, which with the terminating NUL fill the 17-byte buffer. ReadTargetList parses
// the text back in base 16.
std::string Hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Appends values to a byte string in the host's byte order and without padding; Reader takes them
// back the same way.
class Writer {
public:
    template <class T> void Put(T v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void PutString(const std::string& s) {
        Put<uint32_t>(static_cast<uint32_t>(s.size()));
        bytes.append(s);
    }
    std::string bytes;
};

// Reads values in sequence from a byte string that it does not copy, so the string must outlive
// it. Need runs before each copy and throws rather than read past the end.
class Reader {
public:
    Reader(const std::string& bytes, std::string file) : bytes_(bytes), file_(std::move(file)) {}
    template <class T> T Get() {
        T v;
        Need(sizeof v);
        // Copied rather than cast, since pos_ need not be aligned for T.
        std::memcpy(&v, bytes_.data() + pos_, sizeof v);
        pos_ += sizeof v;
        return v;
    }
    std::string GetString(uint32_t max) {
        auto n = Get<uint32_t>();
        if (n > max) Fail(file_, "corrupt (string of " + std::to_string(n) + " bytes)");
        Need(n);
        std::string s = bytes_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    void GetBytes(void* out, size_t n) {
        Need(n);
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
    }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    void Need(size_t n) const {
        if (pos_ + n > bytes_.size()) Fail(file_, "truncated");
    }
    const std::string& bytes_;
    std::string file_;
    size_t pos_ = 0;
};

std::string ReadFile(const std::string& path, uint64_t maxBytes) {
    std::string bytes;
    if (std::string e = ReadInputFile(path, maxBytes, bytes); !e.empty())
        Fail(path, e == "no such file" ? "cannot be read" : e);
    return bytes;
}

// Writes beside the target and then renames over it, so the target itself is never open for
// writing.
void WriteAtomically(const fs::path& target, const std::string& bytes) {
    fs::path tmp = target;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) Fail(target.string(), "cannot be written");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) Fail(target.string(), "cannot be written");
    }
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        Fail(target.string(), "cannot be written");
    }
}

// Serialises the targets in the order in which Load reads them back: name, reference size, levels
// with keypoints and descriptors, then the PNG. Load has to change together with this layout.
std::string Payload(const std::vector<TrackerDataSet::Target>& targets) {
    Writer w;
    for (auto& t : targets) {
        w.PutString(t.info.name);
        w.Put<uint32_t>(static_cast<uint32_t>(t.referenceWidth));
        w.Put<uint32_t>(static_cast<uint32_t>(t.referenceHeight));
        w.Put<uint32_t>(static_cast<uint32_t>(t.levels.size()));
        for (auto& level : t.levels) {
            w.Put<float>(level.scale);
            w.Put<uint32_t>(static_cast<uint32_t>(level.keypoints.size()));
            // Only the column count is stored; Load takes one descriptor row per keypoint, so the
            // two counts must agree.
            w.Put<uint32_t>(static_cast<uint32_t>(level.descriptors.cols));
            for (auto& k : level.keypoints) {
                w.Put<float>(k.pt.x);
                w.Put<float>(k.pt.y);
                w.Put<float>(k.size);
                w.Put<float>(k.angle);
                w.Put<float>(k.response);
                w.Put<int32_t>(k.octave);
            }
            // A matrix cut from a larger one has gaps between its rows; clone packs them so that
            // the bytes can be appended in one piece.
            cv::Mat d = level.descriptors.isContinuous() ? level.descriptors : level.descriptors.clone();
            w.bytes.append(reinterpret_cast<const char*>(d.data), d.total() * d.elemSize());
        }
        w.Put<uint32_t>(static_cast<uint32_t>(t.referencePng.size()));
        w.bytes.append(reinterpret_cast<const char*>(t.referencePng.data()), t.referencePng.size());
    }
    return w.bytes;
}

}  // namespace

int TrackerDataSet::Target::featureCount() const {
    int n = 0;
    for (auto& l : levels) n += static_cast<int>(l.keypoints.size());
    return n;
}

cv::Mat TrackerDataSet::Target::ReferenceImage() const {
    if (referencePng.empty()) return {};
    return cv::imdecode(referencePng, cv::IMREAD_GRAYSCALE);
}

// Mixes in each byte by xor and then multiplies modulo 2^64, so the order of the bytes counts.
// Both constants belong to the file format: with other values, files already saved would fail
// Load's comparison.
uint64_t TrackerDataSet::Checksum(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    // unsigned char keeps bytes from 0x80 up from being sign-extended into the high bits of h.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

namespace {

// The target list is the XML OpenCV's FileStorage writes, read here by a strict reader of its own:
// FileStorage's reader crashes on some malformed texts (NUL bytes in a declaration), and a file
// from outside must give an error instead. It takes elements without attributes, the text in
// them (quoted or not, with XML's entities) and nothing else.
struct XmlNode {
    std::string name;
    std::string text;
    bool quoted = false;  // "..." in the file: a string even when it reads as a number
    std::vector<XmlNode> children;

    // Gives the first child of that name, so later duplicates are ignored; the pointer is good
    // while this node's children stay unchanged.
    const XmlNode* Child(const char* key) const {
        for (auto& c : children)
            if (c.name == key) return &c;
        return nullptr;
    }
    // An unquoted 12 is a number and not a string, while "12" in quotes is a string. Empty text
    // also counts as a string, so callers that need content test for it.
    bool IsString() const { return children.empty() && (quoted || !IsNumber()); }
    bool IsNumber(double* value = nullptr) const {
        if (quoted || !children.empty() || text.empty()) return false;
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // The whole text must be used up: 1.5x stops at x and is refused. strtod also takes nan
        // and inf, so the caller checks the range.
        if (end != text.c_str() + text.size()) return false;
        if (value) *value = v;
        return true;
    }
    bool IsInt(long* value) const {
        if (quoted || !children.empty() || text.empty()) return false;
        char* end = nullptr;
        // strtol reports overflow only through errno, which it does not clear on success.
        errno = 0;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (end != text.c_str() + text.size() || errno == ERANGE) return false;
        *value = v;
        return true;
    }
};

// A recursive descent reader: pos_ moves forward through the text as each method consumes its
// part. The methods throw on bad syntax, and Read turns that into an error text.
class XmlReader {
public:
    explicit XmlReader(const std::string& text) : s_(text) {}

    // The root element, or an empty name with `error` set.
    XmlNode Read(std::string& error) {
        XmlNode root;
        try {
            if (s_.find('\0') != std::string::npos) throw std::runtime_error("a NUL byte");
            SkipMisc();
            if (Peek("<?xml")) {
                Skip("?>");
                SkipMisc();
            }
            root = Element(0);
            SkipMisc();
            if (pos_ != s_.size()) throw std::runtime_error("text after the root element");
        } catch (const std::runtime_error& e) {
            error = e.what();
            return {};
        }
        return root;
    }

private:
    static constexpr int kMaxDepth = 8;  // the format nests three levels

    bool Peek(const char* word) const { return s_.compare(pos_, std::strlen(word), word) == 0; }
    void Skip(const char* until) {
        auto at = s_.find(until, pos_);
        if (at == std::string::npos) throw std::runtime_error(std::string("no closing ") + until);
        pos_ = at + std::strlen(until);
    }
    void SkipSpace() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    void SkipMisc() {
        for (SkipSpace(); Peek("<!--"); SkipSpace()) Skip("-->");
    }
    std::string Name() {
        size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                    s_[pos_] == '-' || s_[pos_] == '.'))
            ++pos_;
        if (pos_ == start) throw std::runtime_error("an element without a name");
        return s_.substr(start, pos_ - start);
    }
    void Expect(char c) {
        if (pos_ >= s_.size() || s_[pos_] != c) throw std::runtime_error(std::string("expected '") + c + "'");
        ++pos_;
    }
    XmlNode Element(int depth) {
        // The limit also bounds the recursion, so nested input cannot exhaust the stack. The root
        // is at depth 0 and a target's fields are at depth 3.
        if (depth > kMaxDepth) throw std::runtime_error("elements nest too deeply");
        Expect('<');
        XmlNode node;
        node.name = Name();
        SkipSpace();
        if (Peek("/>")) {
            pos_ += 2;
            return node;
        }
        Expect('>');
        std::string raw;
        for (;;) {
            // Drops comments and space before each piece, so indentation between child elements
            // never reaches raw.
            SkipMisc();
            if (pos_ >= s_.size()) throw std::runtime_error("<" + node.name + "> is not closed");
            if (Peek("</")) break;
            if (s_[pos_] == '<') {
                node.children.push_back(Element(depth + 1));
            } else {
                size_t end = s_.find('<', pos_);
                if (end == std::string::npos) end = s_.size();
                raw += s_.substr(pos_, end - pos_);
                pos_ = end;
            }
        }
        pos_ += 2;
        if (Name() != node.name) throw std::runtime_error("<" + node.name + "> is closed by another element");
        SkipSpace();
        Expect('>');
        while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.pop_back();
        if (!node.children.empty() && !raw.empty())
            throw std::runtime_error("<" + node.name + "> mixes text and elements");
        // The quotes come off before entities are decoded, so an escaped quote at the end of the
        // text is not taken for the closing one.
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
            node.quoted = true;
            raw = raw.substr(1, raw.size() - 2);
        }
        node.text = Unescape(raw);
        return node;
    }
    static std::string Unescape(const std::string& raw) {
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const size_t end = raw.find(';', i);
            if (end == std::string::npos || end - i > 10) throw std::runtime_error("a bad entity");
            const std::string entity = raw.substr(i + 1, end - i - 1);
            static const std::pair<const char*, char> named[] = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            bool found = false;
            for (auto& [n, c] : named)
                if (entity == n) {
                    out += c;
                    found = true;
                }
            if (!found) {
                if (entity.size() < 2 || entity[0] != '#') throw std::runtime_error("a bad entity");
                const bool hex = entity[1] == 'x';
                char* stop = nullptr;
                // For #x41 this reads 41 in base 16, giving 65, the letter A; #65 gives the same
                // in base 10.
                const long code = std::strtol(entity.c_str() + (hex ? 2 : 1), &stop, hex ? 16 : 10);
                // Codes stop at 127 so that one char holds the result and is valid UTF-8 by
                // itself; zero would bring back the NUL that Read refuses.
                if (*stop || code <= 0 || code > 127) throw std::runtime_error("a bad entity");
                out += static_cast<char>(code);
            }
            i = end;
        }
        return out;
    }

    const std::string& s_;
    size_t pos_ = 0;
};

}  // namespace

// Parses and checks the XML list alone, without opening the .dat; the file name and checksum it
// returns let Load find the data file and match it to the list.
TrackerDataSet::TargetList TrackerDataSet::ReadTargetList(const std::string& xmlPath) {
    const std::string xmlText = ReadFile(xmlPath, kMaxTargetListBytes);
    std::string error;
    const XmlNode storage = XmlReader(xmlText).Read(error);
    if (!error.empty() || storage.name != "opencv_storage")
        Fail(xmlPath, "not a tracker data set (malformed XML)");
    auto text = [&](const char* key) -> std::string {
        const XmlNode* n = storage.Child(key);
        if (!n || !n->IsString()) Fail(xmlPath, std::string("missing <") + key + ">");
        return n->text;
    };
    if (text("format") != kXmlFormat) Fail(xmlPath, "not a tracker data set (format is not arbook-image-targets)");
    long version = 0;
    const XmlNode* versionNode = storage.Child("version");
    if (!versionNode || !versionNode->IsInt(&version)) Fail(xmlPath, "missing <version>");
    if (version < kOldestVersion || version > kVersion)
        Fail(xmlPath, "version " + std::to_string(version) + " is not supported (expected " + std::to_string(kOldestVersion) + " to " +
                          std::to_string(kVersion) + ")");
    TargetList list;
    list.dataFile = text("dataFile");
    // The data file lies beside its list: a path would let the list read any file on the device.
    if (list.dataFile.empty() || list.dataFile.find('/') != std::string::npos || list.dataFile == "." ||
        list.dataFile == "..")
        Fail(xmlPath, "<dataFile> must name a file in the same folder, not a path ('" + list.dataFile + "')");
    std::string sum = text("dataChecksum");
    try {
        size_t used = 0;
        list.dataChecksum = std::stoull(sum, &used, 16);
        // stoull stops at the first character that is not a digit, so anything after the number is
        // refused here; with no digits or a value over 64 bits it throws a logic_error itself.
        if (used != sum.size()) throw std::invalid_argument(sum);
    } catch (const std::logic_error&) {
        Fail(xmlPath, "<dataChecksum> is not a hexadecimal number");
    }
    const XmlNode* targets = storage.Child("targets");
    // An element with no children is accepted and gives an empty list; text in it is not.
    if (!targets || !targets->text.empty() || targets->quoted) Fail(xmlPath, "missing <targets>");
    if (targets->children.size() > kMaxTargets)
        Fail(xmlPath, "more than " + std::to_string(kMaxTargets) + " targets");
    int index = 0;
    for (const XmlNode& t : targets->children) {
        std::string where = "targets[" + std::to_string(index) + "]";
        TargetInfo info;
        const XmlNode* name = t.Child("name");
        if (!name || !name->IsString() || name->text.empty()) Fail(xmlPath, where + ": missing <name>");
        info.name = name->text;
        const XmlNode* id = t.Child("id");
        // A missing id, or one that is an unquoted number, becomes the position in the list: "2"
        // for the third target.
        info.id = id && id->IsString() ? id->text : std::to_string(index);
        double width = 0, height = 0;
        const XmlNode* w = t.Child("width");
        const XmlNode* h = t.Child("height");
        if (!w || !w->IsNumber(&width)) Fail(xmlPath, where + ": missing <width>");
        if (!h || !h->IsNumber(&height)) Fail(xmlPath, where + ": missing <height>");
        info.width = static_cast<float>(width);
        info.height = static_cast<float>(height);
        // Tested after the narrowing to float, so a width of 1e-60, positive as a double but zero
        // as a float, is refused.
        if (!(info.width > 0 && info.height > 0) || !std::isfinite(info.width) || !std::isfinite(info.height))
            Fail(xmlPath, where + ": width and height must be positive");
        // Lists below version 2 need no features element, so their channel keeps its default.
        if (version >= 2) {
            const XmlNode* features = t.Child("features");
            if (!features || !features->IsString()) Fail(xmlPath, where + ": missing <features>");
            if (features->text == ChannelName(Channel::Lines))
                info.channel = Channel::Lines;
            else if (features->text != ChannelName(Channel::Grey))
                Fail(xmlPath, where + ": <features> must be grey or lines, not " + features->text);
        }
        list.targets.push_back(std::move(info));
        ++index;
    }
    return list;
}

// Checks from the outside in: the list, the header, the payload's size and checksum, its match
// with the list, and only then the targets. The set is returned whole or not at all, as each
// failed check throws.
TrackerDataSet TrackerDataSet::Load(const std::string& path) {
    fs::path p(path);
    // Given a .dat, looks for the .xml with the same stem; the data file then read is the one the
    // list names.
    fs::path xml = p.extension() == ".dat" ? fs::path(p).replace_extension(".xml") : p;
    TargetList list = ReadTargetList(xml.string());
    fs::path datPath = xml.parent_path() / list.dataFile;
    std::string dat = datPath.string();
    std::string bytes = ReadFile(dat, kMaxDataFileBytes);

    Reader header(bytes, dat);
    char magic[8];
    header.GetBytes(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof magic) != 0) Fail(dat, "not a tracker data file");
    auto version = header.Get<uint32_t>();
    if (version < uint32_t(kOldestVersion) || version > uint32_t(kVersion))
        Fail(dat, "version " + std::to_string(version) + " is not supported (expected " + std::to_string(kOldestVersion) + " to " +
                      std::to_string(kVersion) + ")");
    auto count = header.Get<uint32_t>();
    auto payloadSize = header.Get<uint64_t>();
    auto checksum = header.Get<uint64_t>();
    constexpr size_t kHeaderSize = 8 + 4 + 4 + 8 + 8;
    // The reads above have shown that at least 8 + 4 + 4 + 8 + 8 = 32 bytes exist, so the
    // subtraction cannot wrap.
    if (bytes.size() - kHeaderSize < payloadSize) Fail(dat, "truncated");
    if (bytes.size() - kHeaderSize > payloadSize) Fail(dat, "corrupt (bytes after the payload)");
    std::string payload = bytes.substr(kHeaderSize);
    if (Checksum(payload) != checksum) Fail(dat, "corrupt (checksum mismatch)");
    // The previous test finds damage inside the .dat; this one finds a .dat that is intact but was
    // written with another list.
    if (checksum != list.dataChecksum) Fail(dat, "does not belong to " + xml.string() + " (checksums differ)");
    if (count != list.targets.size() || count > kMaxTargets)
        Fail(dat, "does not belong to " + xml.string() + " (target counts differ)");

    TrackerDataSet set;
    set.name_ = xml.stem().string();
    set.xmlPath_ = xml.string();
    Reader r(payload, dat);
    for (uint32_t i = 0; i < count; ++i) {
        Target t;
        t.info = list.targets[i];
        std::string name = r.GetString(4096);
        // Targets are matched by position, so both files must hold the names in the same order.
        if (name != t.info.name) Fail(dat, "does not belong to " + xml.string() + " (target " + name + " is not listed there)");
        t.referenceWidth = static_cast<int>(r.Get<uint32_t>());
        t.referenceHeight = static_cast<int>(r.Get<uint32_t>());
        auto levels = r.Get<uint32_t>();
        // A stored size above the int range turns negative in the cast and is caught here along
        // with zero.
        if (levels > kMaxLevels || t.referenceWidth <= 0 || t.referenceHeight <= 0) Fail(dat, "corrupt (target " + name + ")");
        for (uint32_t l = 0; l < levels; ++l) {
            Level level;
            level.scale = r.Get<float>();
            auto n = r.Get<uint32_t>();
            auto width = r.Get<uint32_t>();
            // Checked before resize and create, so that damaged counts cannot ask for huge blocks.
            // A width of 0 is allowed when the level has no keypoints.
            if (n > kMaxKeypoints || (n && width == 0) || width > kMaxDescriptorBytes)
                Fail(dat, "corrupt (target " + name + ")");
            level.keypoints.resize(n);
            for (auto& k : level.keypoints) {
                k.pt.x = r.Get<float>();
                k.pt.y = r.Get<float>();
                k.size = r.Get<float>();
                k.angle = r.Get<float>();
                k.response = r.Get<float>();
                k.octave = r.Get<int32_t>();
            }
            // create gives a matrix without gaps between rows, so one read fills it. With n of 0
            // there is nothing to read.
            level.descriptors.create(static_cast<int>(n), static_cast<int>(width), CV_8U);
            if (n) r.GetBytes(level.descriptors.data, size_t(n) * width);
            t.levels.push_back(std::move(level));
        }
        auto pngSize = r.Get<uint32_t>();
        if (pngSize > kMaxReferenceImageBytes) Fail(dat, "corrupt (target " + name + ")");
        t.referencePng.resize(pngSize);
        if (pngSize) r.GetBytes(t.referencePng.data(), pngSize);
        set.targets_.push_back(std::move(t));
    }
    // Every byte has to be accounted for; leftovers mean the counts do not describe the payload.
    if (!r.atEnd()) Fail(dat, "corrupt (bytes after the last target)");
    return set;
}

// Writes the .dat and .xml pair into the folder, making it if needed; an empty name is refused
// because it would give files called just .dat and .xml.
void TrackerDataSet::Save(const std::string& directory) const {
    if (name_.empty()) throw std::runtime_error("tracker data set has no name");
    fs::path dir(directory);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) Fail(directory, "cannot create the folder");
    std::string payload = Payload(targets_);
    uint64_t sum = Checksum(payload);
    Writer header;
    // These fields form the 32-byte header, in the order in which Load reads them.
    header.bytes.append(kMagic, sizeof kMagic);
    header.Put<uint32_t>(kVersion);
    header.Put<uint32_t>(static_cast<uint32_t>(targets_.size()));
    header.Put<uint64_t>(payload.size());
    header.Put<uint64_t>(sum);

    // Kept in memory so that the text goes through WriteAtomically; with MEMORY set, no file named
    // .xml is made here.
    cv::FileStorage xml(".xml", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_XML);
    xml << "format" << kXmlFormat;
    xml << "version" << kVersion;
    xml << "dataFile" << (name_ + ".dat");
    xml << "dataChecksum" << Hex(sum);
    xml << "targets" << "[";
    for (auto& t : targets_) {
        xml << "{" << "name" << t.info.name << "id" << t.info.id << "width" << double(t.info.width) << "height"
            << double(t.info.height) << "features" << ChannelName(t.info.channel) << "}";
    }
    xml << "]";
    std::string xmlText = xml.releaseAndGetString();

    // The .dat first: a pair whose .xml still names the old checksum is refused, never half-read.
    WriteAtomically(dir / (name_ + ".dat"), header.bytes + payload);
    WriteAtomically(dir / (name_ + ".xml"), xmlText);
}

}  // namespace arbook
