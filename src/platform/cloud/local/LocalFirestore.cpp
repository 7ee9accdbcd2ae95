/*
 * Turns document requests into jobs on a work queue and answers each through a future. Input that
 * fails an early check fails the future at once, without queueing. Other requests run against the
 * shared LocalStore on the queue, where an exception becomes a failed future instead of leaving
 * the job.
 */
#include "platform/cloud/local/LocalFirestore.h"

#include <exception>

namespace arbook {

LocalFirestore::LocalFirestore(std::shared_ptr<LocalStore> store)
    : store_(std::move(store)), queue_(std::make_unique<WorkQueue>(true)) {}

Future<QuerySnapshot> LocalFirestore::RunQuery(const Query& query) {
    Promise<QuerySnapshot> promise;
    auto future = promise.future();
    std::string problem = CheckName(query.collectionId(), "collection name");
    if (!problem.empty()) {
        promise.Fail(problem);
        return future;
    }
    // The job holds this shared_ptr, so the object lives until the job has run. It requires that
    // the object itself is owned by a shared_ptr.
    auto self = shared_from_this();
    queue_->Post([this, self, promise, query] {
        try {
            std::vector<DocumentSnapshot> docs;
            for (auto& d : store_->RunQuery(query))
                docs.emplace_back(DocumentReference(self, query.collectionId(), d.id), std::move(d.fields), true);
            promise.Complete(QuerySnapshot(std::move(docs)));
        } catch (const std::exception& e) {
            promise.Fail(e.what());
        }
    });
    return future;
}

Future<DocumentSnapshot> LocalFirestore::GetDocument(const DocumentReference& ref) {
    Promise<DocumentSnapshot> promise;
    auto future = promise.future();
    if (std::string problem = CheckReference(ref); !problem.empty()) {
        promise.Fail(problem);
        return future;
    }
    auto self = shared_from_this();
    queue_->Post([this, self, promise, ref] {
        try {
            auto fields = store_->GetDocument(ref.collectionId(), ref.id());
            // A missing document is not a failure: the snapshot completes with an empty map and
            // false, which tells it apart from a stored document without fields.
            promise.Complete(DocumentSnapshot(ref, fields ? std::move(*fields) : MapFieldValue{}, fields.has_value()));
        } catch (const std::exception& e) {
            promise.Fail(e.what());
        }
    });
    return future;
}

Future<void> LocalFirestore::SetDocument(const DocumentReference& ref, const MapFieldValue& fields,
                                         SetOptions options) {
    Promise<void> promise;
    auto future = promise.future();
    // The rules the service has: what one backend refuses, the other must too.
    if (std::string problem = CheckFields(fields); !problem.empty()) {
        promise.Fail(problem);
        return future;
    }
    auto self = shared_from_this();
    queue_->Post([this, self, promise, ref, fields, options] {
        try {
            store_->SetDocument(ref.collectionId(), ref.id(), fields, options.merge);
            promise.Complete();
        } catch (const std::exception& e) {
            promise.Fail(e.what());
        }
    });
    return future;
}

Future<void> LocalFirestore::DeleteDocument(const DocumentReference& ref) {
    Promise<void> promise;
    auto future = promise.future();
    if (std::string problem = CheckReference(ref); !problem.empty()) {
        promise.Fail(problem);
        return future;
    }
    auto self = shared_from_this();
    queue_->Post([this, self, promise, ref] {
        try {
            // The store's answer whether the document existed is dropped, so deleting a missing
            // one completes like any other delete.
            store_->DeleteDocument(ref.collectionId(), ref.id());
            promise.Complete();
        } catch (const std::exception& e) {
            promise.Fail(e.what());
        }
    });
    return future;
}

}  // namespace arbook
