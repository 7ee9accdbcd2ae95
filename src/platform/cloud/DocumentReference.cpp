#include "platform/cloud/DocumentReference.h"

#include "platform/cloud/Firestore.h"
#include "platform/core/Log.h"

namespace arbook {

Future<DocumentSnapshot> DocumentReference::GetSnapshotAsync() const {
    if (!firestore_) return {};
    return firestore_->GetDocument(*this);
}

Future<void> DocumentReference::SetAsync(const MapFieldValue& fields, SetOptions options) const {
    if (!firestore_) return {};
    Future<void> write = firestore_->SetDocument(*this, fields, options);
    // A write that did not reach the database is an error of the run, whatever its caller does
    // with the outcome: records it meant to keep are lost.
    write.ContinueWithOnMainThread([path = collectionId() + "/" + id()](const Future<void>& f) {
        if (f.isFailed()) Log::Error("Cloud write of " + path + " failed: " + f.error());
    });
    return write;
}

Future<void> DocumentReference::DeleteAsync() const {
    if (!firestore_) return {};
    return firestore_->DeleteDocument(*this);
}

}  // namespace arbook
