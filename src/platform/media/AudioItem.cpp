/*
 * Chooses which sub-items the next play uses, remembering the last choice between calls.
 */
#include "platform/media/AudioItem.h"

#include "platform/core/Random.h"

namespace arbook {

std::vector<size_t> AudioItem::NextPick() {
    const size_t n = subItems_.size();
    if (n == 0) return {};
    switch (pick_) {
        case AudioPickMode::All: {
            std::vector<size_t> all(n);
            for (size_t i = 0; i < n; ++i) all[i] = i;
            return all;
        }
        case AudioPickMode::Random: {
            size_t i = static_cast<size_t>(Random::Range(0, static_cast<int>(n)));
            // A repeat is moved on by 1 to n - 1 places, which can never lead back to itself: with
            // n = 3 and 1 drawn twice, the result is 2 or 0.
            if (n > 1 && static_cast<long>(i) == last_)
                i = (i + 1 + static_cast<size_t>(Random::Range(0, static_cast<int>(n) - 1))) % n;
            last_ = static_cast<long>(i);
            return {i};
        }
        case AudioPickMode::Sequence:
        default: {
            size_t i = next_ % n;
            next_ = i + 1;
            return {i};
        }
    }
}

}  // namespace arbook
