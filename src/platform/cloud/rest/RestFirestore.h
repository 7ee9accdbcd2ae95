#pragma once
// The document database over Firestore REST v1: runQuery with a structured query, document get,
// and merge-all writes as PATCH with an update mask of every leaf path.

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
    using TokenProvider = std::function<IdTokenResult()>;

    RestFirestore(const CloudSettings& settings, const AppOptions& options, TokenProvider token);

    Future<QuerySnapshot> RunQuery(const Query& query) override;
    Future<DocumentSnapshot> GetDocument(const DocumentReference& reference) override;
    Future<void> SetDocument(const DocumentReference& reference, const MapFieldValue& fields,
                             SetOptions options) override;

    // The request bodies and URLs, public so that their exact form is testable.
    static nlohmann::json StructuredQuery(const Query& query, const ValueCodec& codec);
    std::string DocumentUrl(const DocumentReference& reference) const;
    std::string PatchUrl(const DocumentReference& reference, const MapFieldValue& fields) const;
    const std::string& documentsRoot() const { return codec_.documentsRoot(); }
    HttpClient& http() { return http_; }

private:
    // Sends with the bearer token; on failure returns false with the error text in `error`.
    bool Call(HttpRequest& request, HttpResponse& response, std::string& error, bool allowNotFound = false);
    DocumentSnapshot ParseDocument(const nlohmann::json& doc, const std::string& where);

    HttpClient http_;
    std::string base_;
    ValueCodec codec_;
    TokenProvider token_;
    std::unique_ptr<WorkQueue> queue_;  // last: joined before the members it uses go
};

}  // namespace arbook
