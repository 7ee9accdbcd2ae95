#pragma once
// A query on one collection: equality filters that chain (all must hold).

#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/FieldMapMerge.h"
#include "platform/cloud/FieldValue.h"
#include "platform/cloud/Future.h"

namespace arbook {

class Firestore;
class QuerySnapshot;

struct EqualityFilter {
    FieldPath field;
    FieldValue value;
};

class Query {
public:
    Query() = default;
    Query(std::shared_ptr<Firestore> firestore, std::string collection)
        : firestore_(std::move(firestore)), collection_(std::move(collection)) {}

    // `field` is a field name; dots step into maps ("address.city").
    Query WhereEqualTo(const std::string& field, const FieldValue& value) const;
    Future<QuerySnapshot> GetSnapshotAsync() const;

    const std::string& collectionId() const { return collection_; }
    const std::vector<EqualityFilter>& filters() const { return filters_; }
    Firestore* firestore() const { return firestore_.get(); }

    // Whether the fields satisfy every filter.
    bool Matches(const MapFieldValue& fields) const;

protected:
    std::shared_ptr<Firestore> firestore_;
    std::string collection_;
    std::vector<EqualityFilter> filters_;
};

}  // namespace arbook
