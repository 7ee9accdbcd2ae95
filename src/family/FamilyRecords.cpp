/*
 * Reads and changes a parent's documents in Firestore with blocking calls. Requests are passed to
 * Await or AwaitDone, which turn a timeout, a failure or a cancellation into a CloudError, so the
 * code after them can rely on an answer. Changes to an existing child first go through Child,
 * which checks that the child belongs to the given parent. Nicknames pass CleanNickname before
 * they are written, and ListedBefore gives the order in which children are returned. The object
 * holds only the database handle and the timeout, and keeps no records between calls.
 */
#include "family/FamilyRecords.h"

#include <algorithm>
#include <map>

#include "family/Int32Text.h"
#include "platform/cloud/CloudError.h"

namespace arbook {

namespace {

using V = FieldValue;

// Text of nothing but white space has no first character to keep and returns early, because npos
// cannot serve as a start for substr. " Ann " has a = 1 and its last kept character at 3, so 3
// characters are returned.
std::string Trim(const std::string& s) {
    const char* space = " \t\r\n\f\v";
    size_t a = s.find_first_not_of(space);
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(space) - a + 1);
}

// Characters of valid UTF-8 text; -1 when it is not valid, or holds a control character.
long PlainCharacters(const std::string& s) {
    long count = 0;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte in lead position, or a byte from 0xF8 up, gives 0 and is refused.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return -1;
        // The mask keeps the payload bits of the lead byte, and each following byte adds six more.
        // For the bytes C3 A9, n is 2, the mask is 0x1F, and 0x03 followed by 0x29 makes 0xE9.
        uint32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) return -1;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point that needs each length, indexed by n. It refuses overlong forms: C0
        // AF decodes to 0x2F, which is below 0x80 and so may not take two bytes. Surrogates and
        // values past 0x10FFFF are refused with them.
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return -1;
        i += n;
        ++count;
    }
    return count;
}

// `hasNickname` keeps a missing "ChildNick" apart from one that is stored but empty; `nickname` is
// empty in both cases.
ChildRecord ReadChild(const DocumentSnapshot& doc) {
    ChildRecord child{doc.id(), "", false};
    auto it = doc.fields().find("ChildNick");
    if (it != doc.fields().end()) {
        child.nickname = it->second.ToString();
        child.hasNickname = true;
    }
    return child;
}

}  // namespace

// Refusing a null database here lets the other methods use db_ without testing it.
FamilyRecords::FamilyRecords(std::shared_ptr<Firestore> db, double timeoutSeconds)
    : db_(std::move(db)), timeout_(timeoutSeconds) {
    if (!db_) throw CloudError("there is no cloud database");
}

// The order matters: the result is taken only after the wait has succeeded and both failure and
// cancellation are ruled out. `what` opens the message, so the error says which request went
// wrong.
template <class T>
T FamilyRecords::Await(const Future<T>& f, const std::string& what) const {
    if (!f.Wait(timeout_)) throw CloudError(what + ": the cloud did not answer in time");
    if (f.isFailed()) throw CloudError(what + ": " + f.error());
    if (f.isCancelled()) throw CloudError(what + ": the request was cancelled");
    return f.result();
}

// The counterpart of Await for requests that carry no result; returning normally means that the
// write or delete was confirmed.
void FamilyRecords::AwaitDone(const Future<void>& f, const std::string& what) const {
    if (!f.Wait(timeout_)) throw CloudError(what + ": the cloud did not answer in time");
    if (f.isFailed()) throw CloudError(what + ": " + f.error());
    if (f.isCancelled()) throw CloudError(what + ": the request was cancelled");
}

// The conditions add up: a document must match every pair. Values are compared as strings, so a
// field stored with another type does not match.
std::vector<DocumentSnapshot> FamilyRecords::Where(
    const std::string& collection, const std::vector<std::pair<std::string, std::string>>& equal) const {
    Query q = db_->Collection(collection);
    for (auto& [field, value] : equal) q = q.WhereEqualTo(field, V::String(value));
    return Await(db_->RunQuery(q), "reading " + collection).documents();
}

// Compares with ASCII capitals folded first, then the exact spelling, then the id, so two
// different documents never tie and std::sort gets a consistent order. "anna" and "Anna" fold
// alike, and the exact comparison then puts "Anna" first. Bytes outside A to Z, including those of
// accented letters, are compared unchanged.
bool ListedBefore(const std::string& nicknameA, const std::string& idA, const std::string& nicknameB,
                  const std::string& idB) {
    const auto folded = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string a = folded(nicknameA), b = folded(nicknameB);
    if (a != b) return a < b;
    return nicknameA != nicknameB ? nicknameA < nicknameB : idA < idB;
}

std::vector<ChildRecord> FamilyRecords::Children(const std::string& parentId) const {
    std::vector<ChildRecord> out;
    for (auto& doc : Where("ChildInfo", {{"ParentId", parentId}})) out.push_back(ReadChild(doc));
    std::sort(out.begin(), out.end(), [](const ChildRecord& a, const ChildRecord& b) {
        return ListedBefore(a.nickname, a.id, b.nickname, b.id);
    });
    return out;
}

std::optional<ChildRecord> FamilyRecords::Child(const std::string& parentId,
                                                const std::string& childId) const {
    // An id that cannot name a document is answered as "no such child" before a reference is built
    // from it.
    if (!Firestore::CheckName(childId, "document id").empty()) return std::nullopt;
    auto doc = Await(db_->GetDocument(db_->Collection("ChildInfo").Document(childId)),
                     "reading ChildInfo/" + childId);
    if (!doc.exists()) return std::nullopt;
    // The document is fetched by id alone, so the owner has to be compared here. A missing
    // "ParentId", or one that is not a string, counts as another parent's child.
    auto owner = doc.fields().find("ParentId");
    if (owner == doc.fields().end() || owner->second.type() != V::Type::String ||
        owner->second.stringValue() != parentId)
        return std::nullopt;
    return ReadChild(doc);
}

// The new reference carries its generated id before anything is written, but the id is returned
// only after the write is confirmed. A nickname that CleanNickname objects to is thrown as a
// CloudError with that text, and nothing is stored.
std::string FamilyRecords::AddChild(const std::string& parentId, const std::string& nickname) const {
    std::string problem;
    std::string nick = CleanNickname(nickname, problem);
    if (!problem.empty()) throw CloudError(problem);
    DocumentReference ref = db_->Collection("ChildInfo").Document();
    AwaitDone(db_->SetDocument(ref, {{"ParentId", V::String(parentId)}, {"ChildNick", V::String(nick)}},
                               SetOptions::MergeAll()),
              "adding the child");
    return ref.id();
}

// The nickname is judged before the ownership, so a bad one throws even when the child is not this
// parent's. The write merges, which leaves "ParentId" and other fields of the document as they
// were.
bool FamilyRecords::RenameChild(const std::string& parentId, const std::string& childId,
                                const std::string& nickname) const {
    std::string problem;
    std::string nick = CleanNickname(nickname, problem);
    if (!problem.empty()) throw CloudError(problem);
    if (!Child(parentId, childId)) return false;
    AwaitDone(db_->SetDocument(db_->Collection("ChildInfo").Document(childId),
                               {{"ChildNick", V::String(nick)}}, SetOptions::MergeAll()),
              "renaming the child");
    return true;
}

// The final delete goes by the child id alone, so the ownership check must come first. Each delete
// is awaited before the next, and a failing one throws, which keeps the child's own document from
// being reached.
bool FamilyRecords::RemoveChild(const std::string& parentId, const std::string& childId) const {
    if (!Child(parentId, childId)) return false;
    // The records first: a removal cut short leaves the child listed, to be removed again, and
    // never records that no child owns.
    for (const char* collection : {"AppProgress", "AppExpProgress"})
        for (auto& doc : Where(collection, {{"ParentId", parentId}, {"ChildId", childId}}))
            AwaitDone(db_->DeleteDocument(doc.reference()),
                      std::string("removing ") + collection + "/" + doc.id());
    AwaitDone(db_->DeleteDocument(db_->Collection("ChildInfo").Document(childId)), "removing the child");
    return true;
}

// Joins two collections into one entry per app: the overall record names apps by its field names,
// the detail records by their "AppId". An app found in only one of them still gets an entry, with
// the other part left unset.
ChildProgress FamilyRecords::Progress(const std::string& parentId, const std::string& childId) const {
    // Both queries are sent before either is waited for.
    auto overallQuery = db_->RunQuery(db_->Collection("AppProgress")
                                          .WhereEqualTo("ParentId", V::String(parentId))
                                          .WhereEqualTo("ChildId", V::String(childId)));
    auto detailQuery = db_->RunQuery(db_->Collection("AppExpProgress")
                                         .WhereEqualTo("ParentId", V::String(parentId))
                                         .WhereEqualTo("ChildId", V::String(childId)));
    // Each wait has the full timeout to itself, so the call can take up to twice `timeout_`.
    auto overall = Await(overallQuery, "reading AppProgress");
    auto detail = Await(detailQuery, "reading AppExpProgress");

    std::map<std::string, AppRecord> apps;
    // Finds or creates the app's entry, so both passes below fill the same record. References into
    // a std::map stay valid while further entries are added.
    auto entry = [&](const std::string& app) -> AppRecord& {
        AppRecord& r = apps[app];
        r.app = app;
        return r;
    };
    // The app takes the last overall record whole, so only its fields count.
    if (!overall.empty()) {
        const DocumentSnapshot& doc = overall.documents().back();
        for (auto& [field, value] : doc.fields()) {
            if (field == "ParentId" || field == "ChildId") continue;
            AppRecord& r = entry(field);
            // Read as the app reads the stored value before it raises it.
            r.overall = ParseInt32Text(value.ToString());
            if (!r.overall)
                r.problem = "AppProgress/" + doc.id() + ": field \"" + field + "\" is not a whole number";
        }
    }
    for (auto& doc : detail.documents()) {
        auto appId = doc.fields().find("AppId");
        // A detail record without an "AppId" is kept under the empty name rather than dropped.
        const std::string app = appId != doc.fields().end() ? appId->second.ToString() : std::string();
        AppRecord& r = entry(app);
        r.detailId = doc.id();
        auto e = doc.fields().find("Experiments");
        if (e == doc.fields().end()) {
            // A record without the field reads as progress with default values, which differs from
            // `detail` being unset, the mark of no readable record.
            r.detail = ExperimentProgressData{};
            continue;
        }
        std::string error = "the field is not a string";
        std::optional<ExperimentProgressData> parsed;
        if (e->second.type() == V::Type::String)
            parsed = ExperimentProgressData::FromJson(e->second.stringValue(), error);
        if (!parsed) {
            // Clears what an earlier record of the same app may have left, so an unreadable later
            // record does not pass for the older progress.
            r.detail.reset();
            r.problem = "AppExpProgress/" + doc.id() + ": field \"Experiments\" is not a progress record";
            continue;
        }
        r.detail = std::move(parsed);
    }
    ChildProgress out;
    // The map is already sorted by app name, which gives `apps` its order.
    for (auto& [name, r] : apps) out.apps.push_back(std::move(r));
    return out;
}

// A failed lookup throws out of Where, so a new document is created only after the database has
// answered that there is none.
void FamilyRecords::RegisterParent(const std::string& parentId) const {
    if (!Where("Apps", {{"ParentId", parentId}}).empty()) return;
    AwaitDone(db_->SetDocument(db_->Collection("Apps").Document(), {{"ParentId", V::String(parentId)}},
                               SetOptions::MergeAll()),
              "registering the parent");
}

// Each app is a field of the parent's document whose value is the string "owned"; other fields are
// passed over. Several documents may name the same app, and sorting brings such repeats together,
// as std::unique removes only neighbours.
std::vector<std::string> FamilyRecords::Apps(const std::string& parentId) const {
    std::vector<std::string> out;
    for (auto& doc : Where("Apps", {{"ParentId", parentId}}))
        for (auto& [field, value] : doc.fields())
            if (field != "ParentId" && value.type() == V::Type::String && value.stringValue() == "owned")
                out.push_back(field);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The negative length must be tested before the cast, since -1 as a size_t would look enormous and
// give the wrong message. Characters are counted, not bytes, so 40 two-byte letters pass at 80
// bytes. The trimmed text is returned even when there is a problem, so callers have to look at
// `problem`.
std::string FamilyRecords::CleanNickname(const std::string& nickname, std::string& problem) {
    problem.clear();
    std::string nick = Trim(nickname);
    long length = PlainCharacters(nick);
    if (nick.empty())
        problem = "Please enter a nickname.";
    else if (length < 0)
        problem = "A nickname can hold letters, digits, spaces and punctuation, but no control characters.";
    else if (static_cast<size_t>(length) > kMaxNicknameLength)
        problem =
            "Please choose a nickname of at most " + std::to_string(kMaxNicknameLength) + " characters.";
    return nick;
}

}  // namespace arbook
