/*
 * Makes references tied to this database, generates ids, and checks names before a write. The
 * checks return the first problem as text, and an empty string means none was found. Making a
 * reference does not validate it; CheckReference does that separately.
 */
#include "platform/cloud/Firestore.h"

#include <sodium.h>

#include "platform/core/Log.h"

namespace arbook {

// shared_from_this needs the database to be owned by a shared_ptr already; otherwise it throws
// std::bad_weak_ptr.
CollectionReference Firestore::Collection(const std::string& name) {
    return CollectionReference(shared_from_this(), name);
}

// Splits at the first slash only: books/a/b gives the id a/b, and books alone gives an empty id.
// CheckReference reports both.
DocumentReference Firestore::Document(const std::string& path) {
    auto slash = path.find('/');
    if (slash == std::string::npos) return DocumentReference(shared_from_this(), path, {});
    return DocumentReference(shared_from_this(), path.substr(0, slash), path.substr(slash + 1));
}

std::string Firestore::GenerateId() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (sodium_init() < 0) Log::Error("libsodium could not be initialised");
    std::string id(20, ' ');
    // 62 is the number of letters and digits, without the literal's closing zero;
    // randombytes_uniform picks among them without modulo bias.
    for (auto& c : id) c = kAlphabet[randombytes_uniform(62)];
    return id;
}

std::string Firestore::CheckName(const std::string& name, const char* what) {
    std::string w = what;
    if (name.empty()) return w + " is empty";
    if (name.size() > 1500) return w + " is longer than 1500 bytes";
    if (name.find('/') != std::string::npos) return w + " \"" + name + "\" contains a slash";
    if (name == "." || name == "..") return w + " \"" + name + "\" is not allowed";
    // The length test stops prefix and suffix from overlapping: ___ passes, ____ is reserved.
    if (name.size() >= 4 && name.rfind("__", 0) == 0 && name.compare(name.size() - 2, 2, "__") == 0)
        return w + " \"" + name + "\" is reserved";
    return {};
}

std::string Firestore::CheckReference(const DocumentReference& ref) {
    std::string problem = CheckName(ref.collectionId(), "collection name");
    return problem.empty() ? CheckName(ref.id(), "document id") : problem;
}

}  // namespace arbook

namespace arbook {

std::string Firestore::CheckFields(const MapFieldValue& fields) {
    for (auto& [name, value] : fields) {
        if (name.empty()) return "a field name is empty";
        if (name.size() > 1500)
            return "the field name \"" + name.substr(0, 40) + "...\" is longer than 1500 bytes";
        if (name.size() >= 4 && name.rfind("__", 0) == 0 && name.compare(name.size() - 2, 2, "__") == 0)
            return "the field name \"" + name + "\" is reserved";
        // Each level checks its own names, so the length limit applies to a single name, not to
        // the joined path.
        if (value.isMap())
            if (std::string problem = CheckFields(value.mapValue()); !problem.empty()) return problem;
        if (value.type() == FieldValue::Type::Array)
            for (auto& item : value.arrayValue())
                if (item.isMap())
                    if (std::string problem = CheckFields(item.mapValue()); !problem.empty()) return problem;
    }
    return {};
}

}  // namespace arbook
