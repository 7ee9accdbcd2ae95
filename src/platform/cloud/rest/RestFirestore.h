#pragma once
// The document database over Firestore REST v1: runQuery with a structured query, document get,
// and merge-all writes as PATCH with an update mask of every leaf path. A request the service
// refuses as UNAUTHENTICATED is sent once more with a refreshed token; writes still queued when
// the database goes are sent before it does.

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/Firestore.h"
#include "platform/cloud/ValueCodec.h"
#include "platform/cloud/WorkQueue.h"
#include "platform/cloud/rest/HttpClient.h"
#include "platform/cloud/rest/RestAuth.h"

namespace arbook {

class RestFirestore : public Firestore {
public:
    // The id token; a fresh one when `forceRefresh` (the service refused the last).
    using TokenProvider = std::function<IdTokenResult(bool forceRefresh)>;

    RestFirestore(const CloudSettings& settings, const AppOptions& options, TokenProvider token);

    Future<QuerySnapshot> RunQuery(const Query& query) override;
    Future<DocumentSnapshot> GetDocument(const DocumentReference& reference) override;
    Future<void> SetDocument(const DocumentReference& reference, const MapFieldValue& fields,
                             SetOptions options) override;
    Future<void> DeleteDocument(const DocumentReference& reference) override;
    void WaitForQueuedWork() override { queue_->WaitIdle(); }

    // The request bodies and URLs, public so that their exact form is testable.
    static nlohmann::json StructuredQuery(const Query& query, const ValueCodec& codec);
    std::string DocumentUrl(const DocumentReference& reference) const;
    std::string PatchUrl(const DocumentReference& reference, const MapFieldValue& fields) const;
    const std::string& documentsRoot() const { return codec_.documentsRoot(); }
    HttpClient& http() { return http_; }

    // The replies of runQuery and of a document get; throw CloudError for a malformed one.
    QuerySnapshot ParseQueryReply(const std::string& body);
    DocumentSnapshot ParseDocumentReply(const std::string& body);

private:
    // Sends with the bearer token; on failure returns false with the error text in `error`.
    // A 404 is a missing document only for a get that names one (`missingDocument`) whose reply
    // says so; any other 404 (a wrong project or database) is an error.
    bool Call(HttpRequest& request, HttpResponse& response, std::string& error,
              const std::string& missingDocument = {});
    DocumentSnapshot ParseDocument(const nlohmann::json& doc, const std::string& where);

    HttpClient http_;
    std::string base_;
    ValueCodec codec_;
    TokenProvider token_;
    std::unique_ptr<WorkQueue> queue_;  // last: joined before the members it uses go
};

}  // namespace arbook
