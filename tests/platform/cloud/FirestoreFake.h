#pragma once
// A loopback stand-in for Firestore REST v1, speaking the subset the REST backend uses
// (runQuery, get, PATCH with an update mask, commit), with scripted faults.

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
    };
    // Faults apply to the next requests, one each, in order.
    void PushFault(Fault fault);

    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> params;
        std::string authorization;
        std::string body;
    };
    std::vector<Request> requests() const;
    void ClearRequests();

    // Stored documents by path "collection/id" (decoded fields).
    std::map<std::string, MapFieldValue> documents() const;
    void Put(const std::string& path, MapFieldValue fields);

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
    std::vector<Request> requests_;
    std::map<std::string, MapFieldValue> docs_;
};

}  // namespace arbook::testing
