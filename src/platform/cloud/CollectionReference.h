#pragma once
// A collection by name: a query without filters, and the maker of document references.

#include "platform/cloud/DocumentReference.h"
#include "platform/cloud/Query.h"

namespace arbook {

class CollectionReference : public Query {
public:
    using Query::Query;

    const std::string& id() const { return collection_; }
    // A new document with an id generated on the client (nothing is written yet).
    DocumentReference Document() const;
    DocumentReference Document(const std::string& id) const;
};

}  // namespace arbook
