#pragma once
// The document database of one cloud app instance. Backends implement the three operations;
// references, queries and snapshots are the same for every backend.

#include <memory>
#include <string>

#include "platform/cloud/CollectionReference.h"
#include "platform/cloud/DocumentReference.h"
#include "platform/cloud/DocumentSnapshot.h"
#include "platform/cloud/Query.h"

namespace arbook {

class Firestore : public std::enable_shared_from_this<Firestore> {
public:
    virtual ~Firestore() = default;

    CollectionReference Collection(const std::string& name);
    // "collection/id".
    DocumentReference Document(const std::string& path);

    virtual Future<QuerySnapshot> RunQuery(const Query& query) = 0;
    virtual Future<DocumentSnapshot> GetDocument(const DocumentReference& reference) = 0;
    virtual Future<void> SetDocument(const DocumentReference& reference, const MapFieldValue& fields,
                                     SetOptions options) = 0;
    // Deleting a document that does not exist succeeds.
    virtual Future<void> DeleteDocument(const DocumentReference& reference) = 0;
    // Blocks until every request made so far has been carried out (at shutdown: writes still
    // queued reach the database before the program ends). Not from a continuation's worker.
    virtual void WaitForQueuedWork() {}

    // 20 letters and digits from a cryptographic random source, as the phone SDKs make them.
    static std::string GenerateId();
    // Collection names and document ids: non-empty, at most 1500 bytes, no "/", not "." or "..",
    // not of the reserved form __x__. Returns the problem, or empty.
    static std::string CheckName(const std::string& name, const char* what);
    // Both names of a document reference; the first problem, or empty.
    static std::string CheckReference(const DocumentReference& ref);
    // The first field name of a write (nested maps included) that the service refuses: empty,
    // reserved ("__name__" and every other "__...__"), or longer than 1500 bytes; empty when all
    // are good.
    static std::string CheckFields(const MapFieldValue& fields);
};

}  // namespace arbook
