#pragma once
// A loopback stand-in for Firestore REST v1 and the token services, speaking the subset the REST
// backend uses (runQuery, get, PATCH with an update mask, commit; password sign-in and token
// refresh), with scripted faults. It shares no code with the client: documents are kept in the
// wire form the client sent, field paths and values are read by its own code, so a mistake of the
// client's codec shows instead of being agreed with.

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cloud/FieldValue.h"

namespace httplib {
class Server;
}

namespace arbook::testing {

class FirestoreFake {
public:
    explicit FirestoreFake(std::string projectId = "demo-arbook");
    ~FirestoreFake();

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    struct Fault {
        int status = 0;           // answer with this status and body instead of serving
        std::string body;
        double delaySeconds = 0;  // wait first (longer than the client's timeout: a timeout)
        bool thenServe = false;   // after the delay, serve the request normally
        std::string retryAfter;   // a Retry-After header to send with the answer
    };
    // Faults apply to the next document requests, one each, in order.
    void PushFault(Fault fault);
    // When set, a document request whose bearer token is another is refused as UNAUTHENTICATED.
    void RequireToken(std::string token);

    // The token services (signInWithPassword takes any password; refresh hands out
    // "id-token-N"). A pushed reply answers the next refresh instead.
    void PushTokenReply(int status, std::string body);
    int refreshes() const;

    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> params;
        std::string authorization;
        std::string body;
    };
    std::vector<Request> requests() const;
    void ClearRequests();

    // Stored documents by path "collection/id": as the client's wire JSON ("fields" objects), and
    // read into values by the fake's own decoder.
    std::map<std::string, nlohmann::json> wireDocuments() const;
    std::map<std::string, MapFieldValue> documents() const;
    void Put(const std::string& path, const MapFieldValue& fields);

    // The fake's own wire form of values, for tests that write golden bodies.
    static nlohmann::json Wire(const FieldValue& value);
    static FieldValue FromWire(const nlohmann::json& value);

private:
    void Serve();
    bool TakeFault(Fault& fault);

    std::string projectId_;
    std::string root_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<Fault> faults_;
    std::string requiredToken_;
    std::deque<std::pair<int, std::string>> tokenReplies_;
    int refreshes_ = 0;
    std::vector<Request> requests_;
    std::map<std::string, nlohmann::json> docs_;  // path → wire "fields"
};

}  // namespace arbook::testing
