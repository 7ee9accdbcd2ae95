#pragma once
// Nearest-neighbour index over the binary descriptors of every loaded target: locality-sensitive
// hashing by bit sampling. Each table hashes a descriptor by a fixed random subset of its bits;
// the key length grows with the number of descriptors, so buckets stay a few entries deep and a
// query costs about the same for ten pages as for a thousand (recall drops slowly instead).

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace arbook {

class TargetIndex {
public:
    struct Entry {
        int target;    // index of the target
        int keypoint;  // index into that target's keypoint list
    };
    struct Neighbour {
        int entry = -1;
        int distance = 1 << 30;
    };

    static constexpr int kDescriptorBytes = 32;  // ORB's 256 bits

    // Adds `descriptors` (CV_8U, 32 bytes a row) of `target`; keypoint k of the target is row
    // `firstKeypoint + k`.
    void Add(int target, const cv::Mat& descriptors, int firstKeypoint = 0);
    // Builds the hash tables; call after the last Add.
    void Build();
    void Clear();

    // Up to `k` nearest entries of each query row, nearest first.
    void Search(const cv::Mat& queries, int k, std::vector<std::vector<Neighbour>>& out) const;
    const Entry& entry(int i) const { return entries_[i]; }
    int size() const { return static_cast<int>(entries_.size()); }
    int keyBits() const { return keyBits_; }

private:
    struct Table {
        std::vector<uint16_t> bits;       // sampled bit positions
        std::vector<uint32_t> offsets;    // 2^keyBits + 1 bucket starts into `items`
        std::vector<uint32_t> items;      // descriptor indices grouped by bucket
    };
    uint32_t Key(const Table& t, const uint64_t* d) const;

    // Trades recall (more tables) against query cost; 8 tables find over half the true matches
    // of a page seen at an angle even with a thousand pages loaded.
    static constexpr int kTables = 8;
    // Expected descriptors per bucket.
    static constexpr int kBucketDepth = 4;
    // A bucket deeper than this holds look-alike descriptors (plain paper, borders) that tell
    // pages apart badly; only its first entries are compared.
    static constexpr uint32_t kMaxBucketScan = 24;
    static constexpr int kBalancedBits = 128;
    static constexpr size_t kMaxSeen = size_t(kTables) * kMaxBucketScan;

    std::vector<uint64_t> words_;  // 4 words per descriptor
    std::vector<Entry> entries_;
    std::vector<Table> tables_;
    int keyBits_ = 0;
};

}  // namespace arbook
