#pragma once
// Where a document lives: collection and id within one database.

#include <memory>
#include <string>

#include "platform/cloud/FieldValue.h"
#include "platform/cloud/Future.h"

namespace arbook {

class Firestore;
class DocumentSnapshot;

struct SetOptions {
    bool merge = false;
    // Fields not in the written map stay; nested maps merge leaf by leaf; arrays are replaced whole.
    static SetOptions MergeAll() { return {true}; }
    static SetOptions Overwrite() { return {false}; }
};

class DocumentReference {
public:
    DocumentReference() = default;
    DocumentReference(std::shared_ptr<Firestore> firestore, std::string collection, std::string id)
        : firestore_(std::move(firestore)), collection_(std::move(collection)), id_(std::move(id)) {}

    bool isValid() const { return firestore_ != nullptr; }
    const std::string& id() const { return id_; }
    const std::string& collectionId() const { return collection_; }
    std::string path() const { return collection_ + "/" + id_; }
    Firestore* firestore() const { return firestore_.get(); }

    Future<DocumentSnapshot> GetSnapshotAsync() const;
    // Creates the document if missing.
    Future<void> SetAsync(const MapFieldValue& fields, SetOptions options = SetOptions::MergeAll()) const;
    // Succeeds also when the document does not exist.
    Future<void> DeleteAsync() const;

    bool operator==(const DocumentReference& o) const {
        return firestore_ == o.firestore_ && collection_ == o.collection_ && id_ == o.id_;
    }

private:
    std::shared_ptr<Firestore> firestore_;
    std::string collection_;
    std::string id_;
};

}  // namespace arbook
