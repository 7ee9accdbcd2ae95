/*
 * Makes document references that share this collection's database handle and name; no request is
 * sent while doing so.
 */
#include "platform/cloud/CollectionReference.h"

#include "platform/cloud/Firestore.h"

namespace arbook {

DocumentReference CollectionReference::Document() const { return Document(Firestore::GenerateId()); }

DocumentReference CollectionReference::Document(const std::string& id) const {
    return DocumentReference(firestore_, collection_, id);
}

}  // namespace arbook
