/*
 * Turns document reads, writes and queries into Firestore REST requests, and the JSON answers back
 * into snapshots. The asynchronous operations check their arguments on the caller's thread, where
 * a bad name fails the future at once, and post the rest to the work queue. There a job builds the
 * request, sends it through Call, which adds the token and sorts answers from errors, and settles
 * the promise. Parsing and encoding report trouble by throwing, and the job's catch turns that
 * into a failed promise. Jobs take a shared reference to the database, so it must be owned by a
 * shared_ptr.
 */
#include "platform/cloud/rest/RestFirestore.h"

#include <cmath>
#include <exception>

#include "platform/cloud/CloudError.h"
#include "platform/cloud/FieldMapMerge.h"

namespace arbook {

using nlohmann::json;

namespace {

const char kUnreachable[] = "Could not reach the document database: ";

// A value such as 3 becomes a fieldFilter with op EQUAL and the encoded value; null and NaN become
// a unaryFilter, which carries an op and a field but no value.
json FilterJson(const EqualityFilter& f, const ValueCodec& codec) {
    json field = {{"fieldPath", FieldMapMerge::Format(f.field)}};
    // The service takes equality with null or NaN only as a unary filter.
    if (f.value.isNull()) return {{"unaryFilter", {{"op", "IS_NULL"}, {"field", field}}}};
    // The type is tested first, so doubleValue() is read only from a double.
    if (f.value.type() == FieldValue::Type::Double && std::isnan(f.value.doubleValue()))
        return {{"unaryFilter", {{"op", "IS_NAN"}, {"field", field}}}};
    return {{"fieldFilter", {{"field", field}, {"op", "EQUAL"}, {"value", codec.Encode(f.value)}}}};
}

}  // namespace

// The codec's root, such as projects/p/databases/(default)/documents, is both the start of request
// paths and the prefix that ParseDocument demands of document names. It has no slash at either
// end, so each use adds its own.
RestFirestore::RestFirestore(const CloudSettings& settings, const AppOptions& options, TokenProvider token)
    : http_(settings.connectTimeoutSeconds, settings.requestTimeoutSeconds,
            HttpRetryPolicy{settings.maxAttempts, settings.retryBaseDelaySeconds}),
      base_(settings.firestoreEmulatorHost.empty() ? "https://firestore.googleapis.com"
                                                   : "http://" + settings.firestoreEmulatorHost),
      codec_("projects/" + options.projectId + "/databases/(default)/documents"),
      token_(std::move(token)),
      queue_(std::make_unique<WorkQueue>(true)) {}

// No filters leave "where" out, which matches the whole collection. One filter stands there alone,
// and two or more are joined under a compositeFilter with AND, so a document has to match them
// all.
json RestFirestore::StructuredQuery(const Query& query, const ValueCodec& codec) {
    json sq = {{"from", json::array({{{"collectionId", query.collectionId()}}})}};
    auto& filters = query.filters();
    if (filters.size() == 1) {
        sq["where"] = FilterJson(filters[0], codec);
    } else if (filters.size() > 1) {
        json all = json::array();
        for (auto& f : filters) all.push_back(FilterJson(f, codec));
        sq["where"] = {{"compositeFilter", {{"op", "AND"}, {"filters", std::move(all)}}}};
    }
    return {{"structuredQuery", std::move(sq)}};
}

// The two ids are encoded separately, so the slash between them stays a path separator. Document
// b1 of books in project p ends in /v1/projects/p/databases/(default)/documents/books/b1.
std::string RestFirestore::DocumentUrl(const DocumentReference& ref) const {
    return base_ + "/v1/" + codec_.documentsRoot() + "/" + HttpClient::UrlEncode(ref.collectionId()) + "/" +
           HttpClient::UrlEncode(ref.id());
}

// The mask limits the write to the listed paths, so other fields of the document survive a merge.
// Leaves title and pages give ?updateMask.fieldPaths=title&updateMask.fieldPaths=pages: the first
// separator is '?', later ones '&'.
std::string RestFirestore::PatchUrl(const DocumentReference& ref, const MapFieldValue& fields) const {
    std::string url = DocumentUrl(ref);
    char sep = '?';
    for (auto& path : FieldMapMerge::LeafPaths(fields)) {
        url += sep;
        url += "updateMask.fieldPaths=" + HttpClient::UrlEncode(FieldMapMerge::Format(path));
        sep = '&';
    }
    return url;
}

// True means a successful answer or a 404 for the document in `missingDocument`, so a caller that
// passes one has to look at the status before it parses the body.
bool RestFirestore::Call(HttpRequest& req, HttpResponse& r, std::string& error,
                         const std::string& missingDocument) {
    if (!req.body.empty()) req.headers.emplace_back("Content-Type", "application/json");
    // Counts the headers that stay the same for both attempts. Cutting the list back to this size
    // drops the first attempt's Authorization, which would otherwise be sent along with the fresh
    // one.
    const size_t headers = req.headers.size();
    for (int attempt = 0;; ++attempt) {
        // An UNAUTHENTICATED answer means the token was refused (revoked, or expired early): the
        // request goes once more with a fresh one.
        IdTokenResult token = token_ ? token_(attempt > 0) : IdTokenResult{};
        // A failed refresh ends the call without sending. An empty token with no error is no
        // failure: the request goes out unsigned, and the service decides.
        if (!token.error.empty()) {
            error = token.error;
            return false;
        }
        req.headers.resize(headers);
        if (!token.token.empty()) req.headers.emplace_back("Authorization", "Bearer " + token.token);
        r = http_.Send(req);
        // Only a request that carried a token can gain from a refresh. A second 401, or one
        // without a token, leaves the loop and is reported as an error below.
        if (r.status == 401 && attempt == 0 && !token.token.empty()) continue;
        break;
    }
    // Status 0 stands for no HTTP answer at all, so there is no body to read and the text comes
    // from the transport.
    if (r.status == 0) {
        error = kUnreachable + r.transportError;
        return false;
    }
    if (r.ok()) return true;
    std::string status;
    std::string message = ServiceErrorMessage(r.body, &status);
    // The service says which document it did not find; a 404 that names none (a database or
    // project that does not exist) would otherwise read as a document that does not exist.
    if (r.status == 404 && !missingDocument.empty() && status == "NOT_FOUND" &&
        message.find(codec_.documentsRoot() + "/" + missingDocument) != std::string::npos)
        return true;
    if (message.empty())
        error = "The document database answered HTTP " + std::to_string(r.status) + " without an error message";
    else if (r.status == 404)
        error = "The document database was not found (check the ProjectId setting): " + message;
    else
        error = message;
    return false;
}

// Splits the full resource name into collection and id at the last slash: after the root, books/b1
// gives collection books and id b1. The resulting reference points back to this database.
DocumentSnapshot RestFirestore::ParseDocument(const json& doc, const std::string& where) {
    auto nameAt = doc.is_object() ? doc.find("name") : doc.end();
    if (nameAt == doc.end() || !nameAt->is_string())
        throw CloudError(where + ": document without a \"name\"");
    const std::string& name = nameAt->get_ref<const std::string&>();
    const std::string& root = codec_.documentsRoot();
    // The root has to be followed by a slash and at least be shorter than the name; a name that
    // merely starts with the same letters, such as one under "documentsX/", is refused.
    if (name.size() <= root.size() || name.compare(0, root.size(), root) != 0 || name[root.size()] != '/')
        throw CloudError(where + ": document \"" + name + "\" is outside this database");
    std::string path = name.substr(root.size() + 1);
    auto slash = path.rfind('/');
    if (slash == std::string::npos) throw CloudError(where + ": \"" + name + "\" is not a document name");
    std::string docWhere = where + ", document " + path;
    MapFieldValue fields;
    // A document without "fields" is valid: the snapshot exists and its map is empty.
    if (auto f = doc.find("fields"); f != doc.end()) fields = codec_.DecodeFields(*f, docWhere);
    auto self = shared_from_this();
    return DocumentSnapshot(DocumentReference(self, path.substr(0, slash), path.substr(slash + 1)), std::move(fields), true);
}

// One malformed element fails the whole reply, so a caller does not mistake a partial list for the
// full result. Documents keep the order of the reply.
QuerySnapshot RestFirestore::ParseQueryReply(const std::string& body) {
    const std::string where = "runQuery response";
    // With exceptions turned off, bad JSON comes back as a discarded value, which is reported as a
    // CloudError below.
    auto j = json::parse(body, nullptr, false);
    if (j.is_discarded()) throw CloudError(where + ": not valid JSON");
    if (!j.is_array()) throw CloudError(where + ": expected an array");
    std::vector<DocumentSnapshot> docs;
    for (auto& item : j) {
        if (!item.is_object()) throw CloudError(where + ": an element is not an object");
        // An element may carry only a readTime (no match, or progress of a long query).
        if (auto d = item.find("document"); d != item.end()) docs.push_back(ParseDocument(*d, where));
    }
    return QuerySnapshot(std::move(docs));
}

DocumentSnapshot RestFirestore::ParseDocumentReply(const std::string& body) {
    auto j = json::parse(body, nullptr, false);
    if (j.is_discarded()) throw CloudError("document response: not valid JSON");
    return ParseDocument(j, "document response");
}

Future<QuerySnapshot> RestFirestore::RunQuery(const Query& query) {
    Promise<QuerySnapshot> promise;
    auto future = promise.future();
    std::string problem = CheckName(query.collectionId(), "collection name");
    if (!problem.empty()) {
        promise.Fail(problem);
        return future;
    }
    auto self = shared_from_this();
    // The query is captured by value because the caller's reference may be gone by the time the
    // job runs.
    queue_->Post([this, self, promise, query] {
        try {
            HttpRequest req;
            req.method = "POST";
            req.url = base_ + "/v1/" + codec_.documentsRoot() + ":runQuery";
            req.body = StructuredQuery(query, codec_).dump();
            // Stated here because the POST method alone does not show that a query only reads and
            // may be repeated.
            req.idempotent = true;
            HttpResponse r;
            std::string error;
            if (!Call(req, r, error)) {
                promise.Fail(error);
                return;
            }
            promise.Complete(ParseQueryReply(r.body));
        } catch (const std::exception& e) {
            promise.Fail(std::string("Malformed reply from the document database: ") + e.what());
        }
    });
    return future;
}

Future<DocumentSnapshot> RestFirestore::GetDocument(const DocumentReference& ref) {
    Promise<DocumentSnapshot> promise;
    auto future = promise.future();
    if (std::string problem = CheckReference(ref); !problem.empty()) {
        promise.Fail(problem);
        return future;
    }
    auto self = shared_from_this();
    queue_->Post([this, self, promise, ref] {
        try {
            HttpRequest req;
            req.method = "GET";
            req.url = DocumentUrl(ref);
            req.idempotent = true;
            HttpResponse r;
            std::string error;
            if (!Call(req, r, error, ref.path())) {
                promise.Fail(error);
                return;
            }
            // Call lets through only a 404 that names this document, so it completes normally with
            // a snapshot marked as not existing.
            if (r.status == 404) {
                promise.Complete(DocumentSnapshot(ref, {}, false));
                return;
            }
            promise.Complete(ParseDocumentReply(r.body));
        } catch (const std::exception& e) {
            promise.Fail(std::string("Malformed reply from the document database: ") + e.what());
        }
    });
    return future;
}

// Three forms of request: a merge with fields is a PATCH with a mask, a plain set is a PATCH
// without one and replaces the document, and a merge of no fields is a commit.
Future<void> RestFirestore::SetDocument(const DocumentReference& ref, const MapFieldValue& fields, SetOptions options) {
    Promise<void> promise;
    auto future = promise.future();
    std::string problem = CheckReference(ref);
    if (problem.empty()) problem = CheckFields(fields);
    if (!problem.empty()) {
        promise.Fail(problem);
        return future;
    }
    auto self = shared_from_this();
    queue_->Post([this, self, promise, ref, fields, options] {
        try {
            HttpRequest req;
            req.idempotent = true;  // setting the same fields twice leaves the same document
            if (options.merge && fields.empty()) {
                // PATCH without a mask would replace the document; an empty mask can only be
                // given in a commit. It creates the document if missing and changes nothing else.
                req.method = "POST";
                req.url = base_ + "/v1/" + codec_.documentsRoot() + ":commit";
                json write = {{"update", {{"name", codec_.documentsRoot() + "/" + ref.path()}, {"fields", json::object()}}},
                              {"updateMask", {{"fieldPaths", json::array()}}}};
                req.body = json{{"writes", json::array({write})}}.dump();
            } else {
                req.method = "PATCH";
                req.url = options.merge ? PatchUrl(ref, fields) : DocumentUrl(ref);
                req.body = json{{"fields", codec_.EncodeFields(fields)}}.dump();
            }
            HttpResponse r;
            std::string error;
            // No missing document is named here, so a 404 fails the write.
            if (!Call(req, r, error)) {
                promise.Fail(error);
                return;
            }
            promise.Complete();
        } catch (const std::exception& e) {
            promise.Fail(e.what());
        }
    });
    return future;
}

// Shares the write path's rule that every 404 is an error, since Call is given no document that
// may be missing.
Future<void> RestFirestore::DeleteDocument(const DocumentReference& ref) {
    Promise<void> promise;
    auto future = promise.future();
    if (std::string problem = CheckReference(ref); !problem.empty()) {
        promise.Fail(problem);
        return future;
    }
    auto self = shared_from_this();
    queue_->Post([this, self, promise, ref] {
        try {
            HttpRequest req;
            req.method = "DELETE";
            req.url = DocumentUrl(ref);
            req.idempotent = true;  // the service answers a delete of a missing document with success
            HttpResponse r;
            std::string error;
            if (!Call(req, r, error)) {
                promise.Fail(error);
                return;
            }
            promise.Complete();
        } catch (const std::exception& e) {
            promise.Fail(e.what());
        }
    });
    return future;
}

}  // namespace arbook
