#pragma once
// A document as read: id, reference and fields. A snapshot of a missing document has no fields.

#include <string>

#include "platform/cloud/DocumentReference.h"
#include "platform/cloud/FieldValue.h"

namespace arbook {

class DocumentSnapshot {
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(DocumentReference reference, MapFieldValue fields, bool exists)
        : reference_(std::move(reference)), fields_(std::move(fields)), exists_(exists) {}

    const std::string& id() const { return reference_.id(); }
    const DocumentReference& reference() const { return reference_; }
    bool exists() const { return exists_; }
    const MapFieldValue& fields() const { return fields_; }
    // The field's value, or null when absent.
    FieldValue Get(const std::string& field) const {
        auto it = fields_.find(field);
        return it == fields_.end() ? FieldValue() : it->second;
    }

private:
    DocumentReference reference_;
    MapFieldValue fields_;
    bool exists_ = false;
};

class QuerySnapshot {
public:
    QuerySnapshot() = default;
    explicit QuerySnapshot(std::vector<DocumentSnapshot> documents) : documents_(std::move(documents)) {}

    // Matching documents in the order of their ids.
    const std::vector<DocumentSnapshot>& documents() const { return documents_; }
    size_t size() const { return documents_.size(); }
    bool empty() const { return documents_.empty(); }

private:
    std::vector<DocumentSnapshot> documents_;
};

}  // namespace arbook
