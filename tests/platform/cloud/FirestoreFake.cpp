/*
 * Runs an HTTP server on a loopback port that keeps documents in memory as wire JSON and answers
 * queries, reads, writes and token requests. A document request passes through one wrapper that
 * logs it, applies a queued fault, checks the bearer token and turns an exception into a 400
 * reply; the handler behind it then reads or changes the stored JSON by field path. Wire and
 * FromWire translate between that JSON and FieldValue for the test's side. The test's thread and
 * the server's threads share the documents, log, faults and token state, which mutex_ guards.
 */
#include "FirestoreFake.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace arbook::testing {

using nlohmann::json;

namespace {

json Error(int code, const std::string& message, const std::string& status) {
    return {{"error", {{"code", code}, {"message", message}, {"status", status}}}};
}

// A field path as the service writes it: segments joined by dots, a segment that is not a plain
// name quoted in backticks, with \` and \\ inside.
std::vector<std::string> SplitPath(const std::string& text) {
    std::vector<std::string> out;
    std::string segment;
    size_t i = 0;
    // Each turn reads one segment, quoted or plain, and then the dot after it, so "m.`a b`" gives
    // "m" and "a b". A dot inside backticks is part of the name.
    while (i < text.size()) {
        if (text[i] == '`') {
            for (++i; i < text.size() && text[i] != '`'; ++i) {
                // The character after a backslash is taken as it is, so an escaped backtick does
                // not end the segment.
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                segment += text[i];
            }
            // The loop above ends either at the closing backtick or at the end of the text; the
            // second means the quote was never closed.
            if (i >= text.size()) throw std::runtime_error("unclosed backtick in " + text);
            ++i;
        } else {
            while (i < text.size() && text[i] != '.') segment += text[i++];
        }
        if (segment.empty()) throw std::runtime_error("empty segment in " + text);
        out.push_back(std::move(segment));
        segment.clear();
        if (i < text.size()) {
            // A plain segment stops only at a dot or the end, so this catches text that follows a
            // closing backtick, as in "`a`b".
            if (text[i] != '.') throw std::runtime_error("bad field path " + text);
            ++i;
        }
    }
    if (out.empty()) throw std::runtime_error("empty field path");
    return out;
}

// The wire value at a path of a "fields" object, or null.
const json* At(const json& fields, const std::vector<std::string>& path) {
    // Steps down one map per segment: for "m.c" it finds "m", moves to the "fields" object inside
    // its "mapValue", and finds "c" there. The pointer returned points into the caller's JSON, so
    // it is good only while that JSON stays unchanged.
    const json* here = &fields;
    for (size_t i = 0; i < path.size(); ++i) {
        auto it = here->find(path[i]);
        if (it == here->end()) return nullptr;
        if (i + 1 == path.size()) return &*it;
        auto m = it->find("mapValue");
        if (m == it->end()) return nullptr;
        // A map value may come without "fields" and then counts as empty. The object is static
        // because here still points to it in the next turn of the loop.
        static const json kEmpty = json::object();
        auto f = m->find("fields");
        here = f == m->end() ? &kEmpty : &*f;
    }
    return nullptr;
}

// Writes the value at the path, going one segment deeper with each call; i is the segment in hand.
// A null value removes the field, which is how a path named in an update mask but absent from the
// body deletes it.
void SetAt(json& fields, const std::vector<std::string>& path, size_t i, const json* value) {
    if (i + 1 == path.size()) {
        if (value)
            fields[path[i]] = *value;
        else
            fields.erase(path[i]);
        return;
    }
    json& slot = fields[path[i]];
    // A slot just created by the lookup above is null, and an old value may be a scalar; both
    // become an empty map. With a = 5 stored, writing "a.b" drops the 5 and leaves a as a map
    // holding b.
    if (!slot.is_object() || !slot.contains("mapValue")) slot = {{"mapValue", {{"fields", json::object()}}}};
    json& inner = slot["mapValue"];
    if (!inner.contains("fields")) inner["fields"] = json::object();
    SetAt(inner["fields"], path, i + 1, value);
}

// Equality as the service's EQUAL filter has it: numbers by value across integer and double.
bool WireEquals(const json& a, const json& b) {
    auto number = [](const json& v, double& out) {
        if (v.contains("integerValue")) {
            auto& x = v["integerValue"];
            // The wire carries an integer as text, "5", though a bare number is taken as well.
            // Reading both kinds as double is what lets the integer 5 equal the double 5.0.
            out = x.is_string() ? std::stod(x.get<std::string>()) : x.get<double>();
            return true;
        }
        // The string "NaN" is not a number to this check, so two NaN values fall through to the
        // plain comparison at the end, where they match as equal strings.
        if (v.contains("doubleValue") && v["doubleValue"].is_number()) {
            out = v["doubleValue"].get<double>();
            return true;
        }
        return false;
    };
    double x, y;
    if (number(a, x) && number(b, y)) return x == y;
    // A value is an object with one key naming its kind. Numbers have been dealt with above, so
    // from here on different kinds are unequal: the string "5" does not equal the integer 5.
    if (a.begin().key() != b.begin().key()) return false;
    const std::string kind = a.begin().key();
    if (kind == "mapValue") {
        const json ea = a["mapValue"].value("fields", json::object()),
                   eb = b["mapValue"].value("fields", json::object());
        // With equal sizes it is enough to look up a's keys in b, since b then has no room for an
        // extra one.
        if (ea.size() != eb.size()) return false;
        for (auto& [k, v] : ea.items())
            if (!eb.contains(k) || !WireEquals(v, eb[k])) return false;
        return true;
    }
    if (kind == "arrayValue") {
        const json ea = a["arrayValue"].value("values", json::array()),
                   eb = b["arrayValue"].value("values", json::array());
        if (ea.size() != eb.size()) return false;
        for (size_t i = 0; i < ea.size(); ++i)
            if (!WireEquals(ea[i], eb[i])) return false;
        return true;
    }
    return a == b;
}

// Decides whether a document's fields pass a filter, calling itself for the parts of an AND. An
// operator it does not know throws, which reaches the client as a 400 reply rather than as a
// plausible but wrong result.
bool Holds(const json& filter, const json& fields) {
    if (filter.contains("compositeFilter")) {
        auto& c = filter["compositeFilter"];
        if (c.at("op") != "AND") throw std::runtime_error("only AND");
        for (auto& f : c.at("filters"))
            if (!Holds(f, fields)) return false;
        return true;
    }
    if (filter.contains("fieldFilter")) {
        auto& f = filter["fieldFilter"];
        if (f.at("op") != "EQUAL") throw std::runtime_error("only EQUAL");
        const json* v = At(fields, SplitPath(f.at("field").at("fieldPath").get<std::string>()));
        // A document that lacks the field does not match, even when the filter compares with null.
        return v && WireEquals(*v, f.at("value"));
    }
    if (filter.contains("unaryFilter")) {
        auto& f = filter["unaryFilter"];
        const json* v = At(fields, SplitPath(f.at("field").at("fieldPath").get<std::string>()));
        if (f.at("op") == "IS_NULL") return v && v->contains("nullValue");
        if (f.at("op") == "IS_NAN") return v && v->contains("doubleValue") && (*v)["doubleValue"] == "NaN";
    }
    // Also reached by a unary filter whose operator is neither of the two above.
    throw std::runtime_error("unknown filter");
}

}  // namespace

json FirestoreFake::Wire(const FieldValue& v) {
    using T = FieldValue::Type;
    switch (v.type()) {
        case T::Null:
            return {{"nullValue", nullptr}};
        case T::Boolean:
            return {{"booleanValue", v.booleanValue()}};
        case T::Integer:
            // Sent as decimal text because a JSON number read as a double cannot hold every 64-bit
            // integer exactly.
            return {{"integerValue", std::to_string(v.integerValue())}};
        case T::Double:
            // JSON has no literal for NaN, so it travels as a string; FromWire and the IS_NAN
            // filter look for the same text.
            if (std::isnan(v.doubleValue())) return {{"doubleValue", "NaN"}};
            return {{"doubleValue", v.doubleValue()}};
        case T::String:
            return {{"stringValue", v.stringValue()}};
        case T::Timestamp:
            return {{"timestampValue", v.timestampValue().ToRfc3339()}};
        case T::Bytes:
            throw std::runtime_error("the fake writes no bytes");
        case T::Reference:
            // The method is static and cannot see root_, so the prefix is spelled out for the
            // default project. FromWire strips the same text, and the two must change together.
            return {{"referenceValue",
                     "projects/demo-arbook/databases/(default)/documents/" + v.referenceValue()}};
        case T::GeoPoint:
            return {{"geoPointValue",
                     {{"latitude", v.geoPointValue().latitude}, {"longitude", v.geoPointValue().longitude}}}};
        case T::Map: {
            json fields = json::object();
            for (auto& [k, e] : v.mapValue()) fields[k] = Wire(e);
            return {{"mapValue", {{"fields", fields}}}};
        }
        case T::Array: {
            json values = json::array();
            for (auto& e : v.arrayValue()) values.push_back(Wire(e));
            return {{"arrayValue", {{"values", values}}}};
        }
    }
    return nullptr;
}

FieldValue FirestoreFake::FromWire(const json& v) {
    // The size check also makes begin() below valid, as an empty object has no first key.
    if (!v.is_object() || v.size() != 1) throw std::runtime_error("a value has one kind: " + v.dump());
    const std::string kind = v.begin().key();
    const json& x = v.begin().value();
    if (kind == "nullValue") return FieldValue::Null();
    if (kind == "booleanValue") return FieldValue::Boolean(x.get<bool>());
    // Asks for a string, so an integer sent as a bare JSON number throws here instead of being
    // accepted.
    if (kind == "integerValue") return FieldValue::Integer(std::stoll(x.get<std::string>()));
    if (kind == "doubleValue")
        return FieldValue::Double(x.is_string() && x == "NaN" ? std::nan("") : x.get<double>());
    if (kind == "stringValue") return FieldValue::String(x.get<std::string>());
    if (kind == "timestampValue")
        return FieldValue::FromTimestamp(*Timestamp::ParseRfc3339(x.get<std::string>()));
    if (kind == "referenceValue") {
        const std::string root = "projects/demo-arbook/databases/(default)/documents/";
        std::string ref = x.get<std::string>();
        if (ref.rfind(root, 0) != 0) throw std::runtime_error("reference outside the database: " + ref);
        return FieldValue::Reference(ref.substr(root.size()));
    }
    if (kind == "geoPointValue")
        return FieldValue::FromGeoPoint({x.value("latitude", 0.0), x.value("longitude", 0.0)});
    if (kind == "mapValue") {
        MapFieldValue m;
        // Kept in a named variable because items() refers to the object it is called on; a
        // temporary would be gone while the loop runs.
        const json fields = x.value("fields", json::object());
        for (auto& [k, e] : fields.items()) m[k] = FromWire(e);
        return FieldValue::Map(std::move(m));
    }
    if (kind == "arrayValue") {
        ArrayFieldValue a;
        const json values = x.value("values", json::array());
        for (auto& e : values) a.push_back(FromWire(e));
        return FieldValue::Array(std::move(a));
    }
    throw std::runtime_error("the fake reads no " + kind);
}

FirestoreFake::FirestoreFake(std::string projectId)
    : projectId_(std::move(projectId)),
      root_("projects/" + projectId_ + "/databases/(default)/documents"),
      server_(std::make_unique<httplib::Server>()) {
    // Routes are registered before the port is bound and the thread starts, so no request can
    // arrive while the table is being filled.
    Serve();
    // Kept-alive connections would otherwise wait on Nagle and delayed ACKs (40 ms a reply).
    server_->set_tcp_nodelay(true);
    // The service's front ends keep a connection for as many requests as it carries; the server's
    // default of 5 would make every client look as if it reconnected.
    server_->set_keep_alive_max_count(100000);
    // The system picks a free port, which lets several fakes run side by side; host() reports the
    // one chosen.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Bound already, so connections queue until the loop runs; waiting only keeps stop() orderly.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FirestoreFake::~FirestoreFake() {
    // Stopping makes the listening call return, so it has to come before the join, which would
    // otherwise wait forever. The join in turn ends the thread's use of this object before its
    // members are destroyed.
    server_->stop();
    thread_.join();
}

void FirestoreFake::PushFault(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FirestoreFake::RequireToken(std::string token) {
    std::lock_guard lock(mutex_);
    requiredToken_ = std::move(token);
}

void FirestoreFake::PushTokenReply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    tokenReplies_.emplace_back(status, std::move(body));
}

int FirestoreFake::refreshes() const {
    std::lock_guard lock(mutex_);
    return refreshes_;
}

bool FirestoreFake::TakeFault(Fault& fault) {
    // The check and the removal share one lock, so two requests arriving together cannot take the
    // same fault.
    std::lock_guard lock(mutex_);
    if (faults_.empty()) return false;
    fault = faults_.front();
    faults_.pop_front();
    return true;
}

std::vector<FirestoreFake::Request> FirestoreFake::requests() const {
    // Returns a copy made under the lock, so a test can walk it while the server goes on logging.
    std::lock_guard lock(mutex_);
    return requests_;
}

void FirestoreFake::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::map<std::string, json> FirestoreFake::wireDocuments() const {
    std::lock_guard lock(mutex_);
    return docs_;
}

std::map<std::string, MapFieldValue> FirestoreFake::documents() const {
    std::map<std::string, MapFieldValue> out;
    // wireDocuments() takes the lock and hands back a copy, so decoding runs unlocked. Locking
    // mutex_ here as well would deadlock, since it is not recursive.
    for (auto& [path, fields] : wireDocuments())
        out[path] = FromWire({{"mapValue", {{"fields", fields}}}}).mapValue();
    return out;
}

void FirestoreFake::Put(const std::string& path, const MapFieldValue& fields) {
    // Encoded before the lock is taken, so a value Wire refuses throws with the stored documents
    // untouched. The new fields replace the whole document rather than being merged into it.
    json wire = Wire(FieldValue::Map(fields))["mapValue"]["fields"];
    std::lock_guard lock(mutex_);
    docs_[path] = std::move(wire);
}

void FirestoreFake::Serve() {
    // Builds the handler shared by the document routes. The order matters to tests: a request is
    // logged first, so one answered by a fault or refused for its token still shows up in
    // requests().
    auto wrap = [this](auto serve) {
        return [this, serve](const httplib::Request& req, httplib::Response& res) {
            const std::string authorization = req.get_header_value("Authorization");
            std::string required;
            {
                // The lock ends with this block, because TakeFault and the handlers lock mutex_
                // themselves and a delayed fault must not hold up other requests.
                std::lock_guard lock(mutex_);
                requests_.push_back(
                    {req.method, req.path, {req.params.begin(), req.params.end()}, authorization, req.body});
                required = requiredToken_;
            }
            Fault fault;
            if (TakeFault(fault)) {
                if (fault.delaySeconds > 0)
                    std::this_thread::sleep_for(std::chrono::duration<double>(fault.delaySeconds));
                // With thenServe set, the request goes on after the delay and still has to pass
                // the token check below.
                if (!fault.thenServe) {
                    res.status = fault.status;
                    if (!fault.retryAfter.empty()) res.set_header("Retry-After", fault.retryAfter);
                    res.set_content(fault.body, "application/json");
                    return;
                }
            }
            // An empty required token turns the check off. Otherwise the whole header must match:
            // with "id-token-1" required, "Bearer id-token-0" gets a 401.
            if (!required.empty() && authorization != "Bearer " + required) {
                res.status = 401;
                res.set_content(
                    Error(401,
                          "Request had invalid authentication credentials. Expected OAuth 2 access token, "
                          "login cookie or other valid authentication credential.",
                          "UNAUTHENTICATED")
                        .dump(),
                    "application/json");
                return;
            }
            // Malformed JSON, bad field paths and unsupported filters all surface as exceptions;
            // here they become a 400 whose message says what was wrong.
            try {
                serve(req, res);
            } catch (const std::exception& e) {
                res.status = 400;
                res.set_content(Error(400, e.what(), "INVALID_ARGUMENT").dump(), "application/json");
            }
        };
    };
    // Route patterns are regular expressions; the database name "(default)" must be escaped.
    const std::string prefix = "/v1/projects/" + projectId_ + "/databases/\\(default\\)/documents";
    // Wraps stored fields in the document envelope. The times are constants, so replies do not
    // vary from run to run.
    auto docJson = [this](const std::string& path, const json& fields) {
        return json{{"name", root_ + "/" + path},
                    {"fields", fields},
                    {"createTime", "2024-01-01T00:00:00.000000Z"},
                    {"updateTime", "2024-01-01T00:00:00.000000Z"}};
    };

    server_->Post(
        prefix + ":runQuery", wrap([this, docJson](const httplib::Request& req, httplib::Response& res) {
            auto body = json::parse(req.body);
            auto& sq = body.at("structuredQuery");
            std::string collection = sq.at("from").at(0).at("collectionId");
            json out = json::array();
            std::lock_guard lock(mutex_);
            for (auto& [path, fields] : docs_) {
                // The slash is part of the prefix, so a query on "users" does not pick up
                // "users2/x".
                if (path.rfind(collection + "/", 0) != 0) continue;
                if (sq.contains("where") && !Holds(sq["where"], fields)) continue;
                out.push_back(
                    {{"document", docJson(path, fields)}, {"readTime", "2024-01-01T00:00:01.000000Z"}});
            }
            // A query without matches still answers with one entry that has a read time and no
            // document, so a client has to skip such entries.
            if (out.empty()) out.push_back({{"readTime", "2024-01-01T00:00:01.000000Z"}});
            res.set_content(out.dump(), "application/json");
        }));

    server_->Post(prefix + ":commit", wrap([this](const httplib::Request& req, httplib::Response& res) {
                      auto body = json::parse(req.body);
                      std::lock_guard lock(mutex_);
                      for (auto& w : body.at("writes")) {
                          std::string name = w.at("update").at("name");
                          if (name.rfind(root_ + "/", 0) != 0)
                              throw std::runtime_error("a write outside the database");
                          json incoming = w["update"].value("fields", json::object());
                          // Indexing creates the entry when the document is new; it starts as null
                          // and is made an object before fields are set in it.
                          json& doc = docs_[name.substr(root_.size() + 1)];
                          if (doc.is_null()) doc = json::object();
                          // Only the masked paths change. With a = 1 and b = 2 stored, a mask of a
                          // and b and a body holding only a = 9, a becomes 9 and b is deleted.
                          for (auto& p : w.at("updateMask").at("fieldPaths")) {
                              auto path = SplitPath(p.get<std::string>());
                              SetAt(doc, path, 0, At(incoming, path));
                          }
                      }
                      res.set_content(R"({"writeResults":[{}],"commitTime":"2024-01-01T00:00:02.000000Z"})",
                                      "application/json");
                  }));

    // The two groups capture the collection and the document id. Neither can contain a slash, so
    // deeper paths do not match.
    const std::string docPattern = prefix + "/([^/]+)/([^/]+)";
    server_->Get(
        docPattern, wrap([this, docJson](const httplib::Request& req, httplib::Response& res) {
            std::string path = std::string(req.matches[1]) + "/" + std::string(req.matches[2]);
            std::lock_guard lock(mutex_);
            auto it = docs_.find(path);
            if (it == docs_.end()) {
                res.status = 404;
                res.set_content(
                    Error(404, "Document \"" + root_ + "/" + path + "\" not found.", "NOT_FOUND").dump(),
                    "application/json");
                return;
            }
            res.set_content(docJson(path, it->second).dump(), "application/json");
        }));

    server_->Patch(docPattern, wrap([this, docJson](const httplib::Request& req, httplib::Response& res) {
                       std::string path = std::string(req.matches[1]) + "/" + std::string(req.matches[2]);
                       json incoming = json::parse(req.body).value("fields", json::object());
                       std::lock_guard lock(mutex_);
                       // The mask arrives as one query parameter repeated for each path, so the
                       // whole range of equal keys is read.
                       auto range = req.params.equal_range("updateMask.fieldPaths");
                       if (range.first == range.second) {
                           docs_[path] = incoming;  // no mask: the document is replaced
                       } else {
                           json& doc = docs_[path];
                           if (doc.is_null()) doc = json::object();
                           for (auto it = range.first; it != range.second; ++it) {
                               auto fieldPath = SplitPath(it->second);
                               SetAt(doc, fieldPath, 0, At(incoming, fieldPath));
                           }
                       }
                       res.set_content(docJson(path, docs_[path]).dump(), "application/json");
                   }));

    server_->Delete(docPattern, wrap([this](const httplib::Request& req, httplib::Response& res) {
                        std::string path = std::string(req.matches[1]) + "/" + std::string(req.matches[2]);
                        std::lock_guard lock(mutex_);
                        // Erasing a path that is not stored does nothing, and the reply is the
                        // same success.
                        docs_.erase(path);
                        res.set_content("{}", "application/json");
                    }));

    // The token services, under the paths the Auth emulator gives them.
    server_->Post("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
                  [](const httplib::Request& req, httplib::Response& res) {
                      auto body = json::parse(req.body);
                      res.set_content(json{{"kind", "identitytoolkit#VerifyPasswordResponse"},
                                           {"localId", "fake-user-1"},
                                           {"email", body.value("email", "")},
                                           {"idToken", "id-token-0"},
                                           {"refreshToken", "refresh-token-0"},
                                           {"expiresIn", "3600"},
                                           {"registered", true}}
                                          .dump(),
                                      "application/json");
                  });
    // Like sign-in above, this route is registered without the wrapper, so it is not logged, uses
    // up no fault and needs no bearer token.
    server_->Post("/securetoken.googleapis.com/v1/token",
                  [this](const httplib::Request&, httplib::Response& res) {
                      std::lock_guard lock(mutex_);
                      // Counted even when a pushed reply answers, so after one scripted failure
                      // the next refresh hands out "id-token-2", not "id-token-1".
                      ++refreshes_;
                      if (!tokenReplies_.empty()) {
                          res.status = tokenReplies_.front().first;
                          res.set_content(tokenReplies_.front().second, "application/json");
                          tokenReplies_.pop_front();
                          return;
                      }
                      const std::string n = std::to_string(refreshes_);
                      res.set_content(json{{"access_token", "id-token-" + n},
                                           {"expires_in", "3600"},
                                           {"token_type", "Bearer"},
                                           {"refresh_token", "refresh-token-" + n},
                                           {"id_token", "id-token-" + n},
                                           {"user_id", "fake-user-1"},
                                           {"project_id", "1234"}}
                                          .dump(),
                                      "application/json");
                  });
}

}  // namespace arbook::testing
