/*
 * Builds equality queries by copying, so one base query can be extended in several ways, and tests
 * field maps against the filters.
 */
#include "platform/cloud/Query.h"

#include "platform/cloud/Firestore.h"

namespace arbook {

Query Query::WhereEqualTo(const std::string& field, const FieldValue& value) const {
    Query q = *this;
    q.filters_.push_back({FieldMapMerge::SplitDotted(field), value});
    return q;
}

Future<QuerySnapshot> Query::GetSnapshotAsync() const {
    if (!firestore_) return {};
    return firestore_->RunQuery(*this);
}

bool Query::Matches(const MapFieldValue& fields) const {
    for (auto& f : filters_) {
        const FieldValue* v = FieldMapMerge::Find(fields, f.field);
        // A missing field fails its filter whatever value was asked for; with no filters
        // everything matches.
        if (!v || !FieldMapMerge::QueryEquals(*v, f.value)) return false;
    }
    return true;
}

}  // namespace arbook
