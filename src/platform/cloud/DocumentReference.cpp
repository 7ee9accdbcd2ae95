#include "platform/cloud/DocumentReference.h"

#include "platform/cloud/Firestore.h"

namespace arbook {

Future<DocumentSnapshot> DocumentReference::GetSnapshotAsync() const {
    if (!firestore_) return {};
    return firestore_->GetDocument(*this);
}

Future<void> DocumentReference::SetAsync(const MapFieldValue& fields, SetOptions options) const {
    if (!firestore_) return {};
    return firestore_->SetDocument(*this, fields, options);
}

}  // namespace arbook
