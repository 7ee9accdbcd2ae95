#pragma once
// The document database on the local store. Requests run in order on one worker thread.

#include <memory>

#include "platform/cloud/Firestore.h"
#include "platform/cloud/WorkQueue.h"
#include "platform/cloud/local/LocalStore.h"

namespace arbook {

class LocalFirestore : public Firestore {
public:
    explicit LocalFirestore(std::shared_ptr<LocalStore> store);

    Future<QuerySnapshot> RunQuery(const Query& query) override;
    Future<DocumentSnapshot> GetDocument(const DocumentReference& reference) override;
    Future<void> SetDocument(const DocumentReference& reference, const MapFieldValue& fields,
                             SetOptions options) override;
    Future<void> DeleteDocument(const DocumentReference& reference) override;
    void WaitForQueuedWork() override { queue_->WaitIdle(); }

    LocalStore& store() { return *store_; }

private:
    std::shared_ptr<LocalStore> store_;
    std::unique_ptr<WorkQueue> queue_;  // last: joined before the store goes
};

}  // namespace arbook
