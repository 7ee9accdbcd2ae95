#include "platform/cloud/Firestore.h"

#include <sodium.h>

#include "platform/core/Log.h"

namespace arbook {

CollectionReference Firestore::Collection(const std::string& name) {
    return CollectionReference(shared_from_this(), name);
}

DocumentReference Firestore::Document(const std::string& path) {
    auto slash = path.find('/');
    if (slash == std::string::npos) return DocumentReference(shared_from_this(), path, {});
    return DocumentReference(shared_from_this(), path.substr(0, slash), path.substr(slash + 1));
}

std::string Firestore::GenerateId() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (sodium_init() < 0) Log::Error("libsodium could not be initialised");
    std::string id(20, ' ');
    for (auto& c : id) c = kAlphabet[randombytes_uniform(62)];
    return id;
}

std::string Firestore::CheckName(const std::string& name, const char* what) {
    std::string w = what;
    if (name.empty()) return w + " is empty";
    if (name.size() > 1500) return w + " is longer than 1500 bytes";
    if (name.find('/') != std::string::npos) return w + " \"" + name + "\" contains a slash";
    if (name == "." || name == "..") return w + " \"" + name + "\" is not allowed";
    if (name.size() >= 4 && name.rfind("__", 0) == 0 && name.compare(name.size() - 2, 2, "__") == 0)
        return w + " \"" + name + "\" is reserved";
    return {};
}

Query Query::WhereEqualTo(const std::string& field, const FieldValue& value) const {
    Query q = *this;
    q.filters_.push_back({FieldMapMerge::SplitDotted(field), value});
    return q;
}

Future<QuerySnapshot> Query::GetSnapshotAsync() const {
    if (!firestore_) return {};
    return firestore_->RunQuery(*this);
}

bool Query::Matches(const MapFieldValue& fields) const {
    for (auto& f : filters_) {
        const FieldValue* v = FieldMapMerge::Find(fields, f.field);
        if (!v || !FieldMapMerge::QueryEquals(*v, f.value)) return false;
    }
    return true;
}

DocumentReference CollectionReference::Document() const { return Document(Firestore::GenerateId()); }

DocumentReference CollectionReference::Document(const std::string& id) const {
    return DocumentReference(firestore_, collection_, id);
}

Future<DocumentSnapshot> DocumentReference::GetSnapshotAsync() const {
    if (!firestore_) return {};
    return firestore_->GetDocument(*this);
}

Future<void> DocumentReference::SetAsync(const MapFieldValue& fields, SetOptions options) const {
    if (!firestore_) return {};
    return firestore_->SetDocument(*this, fields, options);
}

}  // namespace arbook
