/*
 * Finds near neighbours of 256-bit descriptors by Hamming distance through several hash tables.
 * Add collects descriptors, Build makes the tables over all of them, and Search looks only at
 * entries sharing a bucket with the query in some table, so results are approximate and may number
 * fewer than k. After an Add, Build must run again before the new descriptors can be found. Entry
 * i owns the four words from words_[i * 4], and the tables store just entry numbers.
 */
#include "platform/tracker/opencv/TargetIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

namespace arbook {

void TargetIndex::Add(int target, const cv::Mat& descriptors, int firstKeypoint) {
    if (descriptors.empty()) return;
    if (descriptors.type() != CV_8U || descriptors.cols != kDescriptorBytes)
        throw std::invalid_argument("descriptors must be 32-byte binary rows");
    for (int r = 0; r < descriptors.rows; ++r) {
        uint64_t w[4];
        std::memcpy(w, descriptors.ptr(r), sizeof w);
        words_.insert(words_.end(), w, w + 4);
        entries_.push_back({target, firstKeypoint + r});
    }
}

void TargetIndex::Clear() {
    words_.clear();
    entries_.clear();
    tables_.clear();
    keyBits_ = 0;
}

uint32_t TargetIndex::Key(const Table& t, const uint64_t* d) const {
    uint32_t key = 0;
    // Bit 130, for instance, is bit 2 of word 2; the i-th chosen bit becomes bit i of the key.
    for (size_t i = 0; i < t.bits.size(); ++i) key |= uint32_t((d[t.bits[i] >> 6] >> (t.bits[i] & 63)) & 1u) << i;
    return key;
}

void TargetIndex::Build() {
    const size_t n = entries_.size();
    // Sized so that an average bucket holds about kBucketDepth entries: 1024 times that many give
    // 10 bits. The clamp keeps between 64 and 1,048,576 buckets, and the inner max keeps the
    // logarithm defined for an empty index.
    keyBits_ = std::clamp(int(std::lround(std::log2(std::max<double>(1.0, double(n) / kBucketDepth)))), 6, 20);
    tables_.assign(kTables, {});
    std::mt19937 rng(0xA7B00C);  // fixed: the same data always gives the same index
    // Bits that are nearly always 0 or always 1 over this data put everything in a few buckets;
    // keys are drawn from the most balanced half of the bits.
    std::vector<size_t> ones(256, 0);
    for (size_t i = 0; i < n; ++i)
        for (int b = 0; b < 256; ++b) ones[b] += (words_[i * 4 + (b >> 6)] >> (b & 63)) & 1u;
    std::vector<uint16_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint16_t(i);
    // With 1000 entries, a bit set in 990 scores 490 and one set in 520 scores 20, so the latter
    // sorts first.
    auto imbalance = [&](uint16_t b) { return std::abs(double(ones[b]) - 0.5 * double(n)); };
    std::stable_sort(all.begin(), all.end(), [&](uint16_t a, uint16_t b) { return imbalance(a) < imbalance(b); });
    // The pool must not be smaller than a key, which takes keyBits_ distinct bits from it.
    all.resize(std::max(kBalancedBits, keyBits_));
    const size_t buckets = size_t(1) << keyBits_;
    for (auto& t : tables_) {
        std::shuffle(all.begin(), all.end(), rng);
        t.bits.assign(all.begin(), all.begin() + keyBits_);
        std::vector<uint32_t> keys(n);
        t.offsets.assign(buckets + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            keys[i] = Key(t, &words_[i * 4]);
            // Counted one slot up, so that the running sum below leaves each bucket's start in its
            // own slot: bucket sizes 2, 0, 3 become offsets 0, 2, 2, 5.
            ++t.offsets[keys[i] + 1];
        }
        for (size_t b = 0; b < buckets; ++b) t.offsets[b + 1] += t.offsets[b];
        t.items.resize(n);
        // Filling advances a copy of the starts, as Search needs the offsets intact. Entries land
        // in each bucket in the order they were added.
        std::vector<uint32_t> fill(t.offsets.begin(), t.offsets.end() - 1);
        for (size_t i = 0; i < n; ++i) t.items[fill[keys[i]]++] = uint32_t(i);
    }
}

void TargetIndex::Search(const cv::Mat& queries, int k, std::vector<std::vector<Neighbour>>& out) const {
    out.assign(queries.rows, {});
    if (tables_.empty() || queries.empty()) return;
    // A large index lives in main memory, and a query's lookups land all over it: the keys of
    // every query are made first, and each query's buckets and descriptors are fetched a few
    // queries ahead of their use, so that the waits overlap.
    const size_t tables = tables_.size(), rows = size_t(queries.rows);
    std::vector<uint32_t> keys(rows * tables);
    std::vector<uint64_t> words(rows * 4);
    for (size_t q = 0; q < rows; ++q) {
        std::memcpy(&words[q * 4], queries.ptr(int(q)), 32);
        for (size_t t = 0; t < tables; ++t) keys[q * tables + t] = Key(tables_[t], &words[q * 4]);
    }
    auto bucket = [&](size_t q, size_t t, uint32_t& begin, uint32_t& end) {
        const Table& table = tables_[t];
        uint32_t key = keys[q * tables + t];
        begin = table.offsets[key];
        // Of an overfull bucket only the first kMaxBucketScan entries, the earliest added, are
        // looked at.
        end = std::min(table.offsets[key + 1], begin + kMaxBucketScan);
    };
    constexpr size_t kAheadBuckets = 4, kAheadItems = 2, kAheadWords = 1;
    // The main loop prefetches offsets from query 4 on, so the first four are covered here.
    for (size_t q = 0; q < std::min(rows, kAheadBuckets); ++q)
        for (size_t t = 0; t < tables; ++t) __builtin_prefetch(&tables_[t].offsets[keys[q * tables + t]]);
    uint32_t seen[kMaxSeen];
    for (size_t q = 0; q < rows; ++q) {
        if (q + kAheadBuckets < rows)
            for (size_t t = 0; t < tables; ++t)
                __builtin_prefetch(&tables_[t].offsets[keys[(q + kAheadBuckets) * tables + t]]);
        // Reading the offsets here profits from their fetch two queries earlier, as the descriptor
        // stage below does from the items, so the three distances must keep their order.
        if (q + kAheadItems < rows)
            for (size_t t = 0; t < tables; ++t) {
                uint32_t b, e;
                bucket(q + kAheadItems, t, b, e);
                if (b < e) __builtin_prefetch(&tables_[t].items[b]);
            }
        if (q + kAheadWords < rows)
            for (size_t t = 0; t < tables; ++t) {
                uint32_t b, e;
                bucket(q + kAheadWords, t, b, e);
                for (uint32_t j = b; j < e; ++j) __builtin_prefetch(&words_[size_t(tables_[t].items[j]) * 4]);
            }
        const uint64_t* w = &words[q * 4];
        auto& best = out[q];
        size_t seenCount = 0;
        for (size_t t = 0; t < tables; ++t) {
            uint32_t b, e;
            bucket(q, t, b, e);
            for (uint32_t j = b; j < e; ++j) {
                uint32_t i = tables_[t].items[j];
                // The same descriptor from another table is looked at once.
                if (std::find(seen, seen + seenCount, i) != seen + seenCount) continue;
                if (seenCount < kMaxSeen) seen[seenCount++] = i;
                const uint64_t* d = &words_[size_t(i) * 4];
                int dist = std::popcount(d[0] ^ w[0]) + std::popcount(d[1] ^ w[1]) + std::popcount(d[2] ^ w[2]) +
                           std::popcount(d[3] ^ w[3]);
                // Once k are held, an equal distance no longer gets in, so ties go to the entry
                // met first.
                if (int(best.size()) == k && dist >= best.back().distance) continue;
                Neighbour nb{int(i), dist};
                // Keeps the list sorted nearest first, which the test against its last element
                // relies on.
                auto at = std::upper_bound(best.begin(), best.end(), nb,
                                           [](const Neighbour& a, const Neighbour& b) { return a.distance < b.distance; });
                best.insert(at, nb);
                if (int(best.size()) > k) best.pop_back();
            }
        }
    }
}

}  // namespace arbook
