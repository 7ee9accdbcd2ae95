#include "FirestoreFake.h"

#include <httplib.h>

#include <chrono>
#include <cmath>

#include "platform/cloud/FieldMapMerge.h"
#include "platform/cloud/ValueCodec.h"

namespace arbook::testing {

using nlohmann::json;

namespace {

json Error(int code, const std::string& message, const std::string& status) {
    return {{"error", {{"code", code}, {"message", message}, {"status", status}}}};
}

void SetPath(MapFieldValue& m, const FieldPath& path, size_t i, const FieldValue& v) {
    if (i + 1 == path.size()) {
        m[path[i]] = v;
        return;
    }
    MapFieldValue nested = m.count(path[i]) && m[path[i]].isMap() ? m[path[i]].mapValue() : MapFieldValue{};
    SetPath(nested, path, i + 1, v);
    m[path[i]] = FieldValue::Map(std::move(nested));
}

void ErasePath(MapFieldValue& m, const FieldPath& path, size_t i) {
    auto it = m.find(path[i]);
    if (it == m.end()) return;
    if (i + 1 == path.size()) {
        m.erase(it);
        return;
    }
    if (!it->second.isMap()) return;
    MapFieldValue nested = it->second.mapValue();
    ErasePath(nested, path, i + 1);
    it->second = FieldValue::Map(std::move(nested));
}

// Evaluates a structured-query filter; throws std::runtime_error on what the fake does not speak.
bool Holds(const json& filter, const MapFieldValue& fields, const ValueCodec& codec) {
    if (filter.contains("compositeFilter")) {
        auto& c = filter["compositeFilter"];
        if (c.at("op") != "AND") throw std::runtime_error("only AND");
        for (auto& f : c.at("filters"))
            if (!Holds(f, fields, codec)) return false;
        return true;
    }
    FieldPath path;
    if (filter.contains("fieldFilter")) {
        auto& f = filter["fieldFilter"];
        if (f.at("op") != "EQUAL") throw std::runtime_error("only EQUAL");
        if (!FieldMapMerge::Parse(f.at("field").at("fieldPath").get<std::string>(), path)) throw std::runtime_error("path");
        const FieldValue* v = FieldMapMerge::Find(fields, path);
        return v && FieldMapMerge::QueryEquals(*v, codec.Decode(f.at("value"), "query", "value"));
    }
    if (filter.contains("unaryFilter")) {
        auto& f = filter["unaryFilter"];
        if (!FieldMapMerge::Parse(f.at("field").at("fieldPath").get<std::string>(), path)) throw std::runtime_error("path");
        const FieldValue* v = FieldMapMerge::Find(fields, path);
        if (f.at("op") == "IS_NULL") return v && v->isNull();
        if (f.at("op") == "IS_NAN") return v && v->type() == FieldValue::Type::Double && std::isnan(v->doubleValue());
    }
    throw std::runtime_error("unknown filter");
}

}  // namespace

FirestoreFake::FirestoreFake(std::string projectId)
    : projectId_(std::move(projectId)),
      root_("projects/" + projectId_ + "/databases/(default)/documents"),
      server_(std::make_unique<httplib::Server>()) {
    Serve();
    // Kept-alive connections would otherwise wait on Nagle and delayed ACKs (40 ms a reply).
    server_->set_tcp_nodelay(true);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Bound already, so connections queue until the loop runs; waiting only keeps stop() orderly.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FirestoreFake::~FirestoreFake() {
    server_->stop();
    thread_.join();
}

void FirestoreFake::PushFault(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

bool FirestoreFake::TakeFault(Fault& fault) {
    std::lock_guard lock(mutex_);
    if (faults_.empty()) return false;
    fault = faults_.front();
    faults_.pop_front();
    return true;
}

std::vector<FirestoreFake::Request> FirestoreFake::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FirestoreFake::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::map<std::string, MapFieldValue> FirestoreFake::documents() const {
    std::lock_guard lock(mutex_);
    return docs_;
}

void FirestoreFake::Put(const std::string& path, MapFieldValue fields) {
    std::lock_guard lock(mutex_);
    docs_[path] = std::move(fields);
}

void FirestoreFake::Serve() {
    auto wrap = [this](auto serve) {
        return [this, serve](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back({req.method, req.path, {req.params.begin(), req.params.end()},
                                     req.get_header_value("Authorization"), req.body});
            }
            Fault fault;
            if (TakeFault(fault)) {
                if (fault.delaySeconds > 0)
                    std::this_thread::sleep_for(std::chrono::duration<double>(fault.delaySeconds));
                if (!fault.thenServe) {
                    res.status = fault.status;
                    res.set_content(fault.body, "application/json");
                    return;
                }
            }
            ValueCodec codec(root_);
            try {
                serve(req, res, codec);
            } catch (const std::exception& e) {
                res.status = 400;
                res.set_content(Error(400, e.what(), "INVALID_ARGUMENT").dump(), "application/json");
            }
        };
    };
    // Route patterns are regular expressions; the database name "(default)" must be escaped.
    const std::string prefix = "/v1/projects/" + projectId_ + "/databases/\\(default\\)/documents";
    auto docJson = [this](const std::string& path, const MapFieldValue& fields, const ValueCodec& codec) {
        return json{{"name", root_ + "/" + path},
                    {"fields", codec.EncodeFields(fields)},
                    {"createTime", "2024-01-01T00:00:00Z"},
                    {"updateTime", "2024-01-01T00:00:00Z"}};
    };

    server_->Post(prefix + ":runQuery", wrap([this, docJson](const httplib::Request& req, httplib::Response& res,
                                                             const ValueCodec& codec) {
        auto body = json::parse(req.body);
        auto& sq = body.at("structuredQuery");
        std::string collection = sq.at("from").at(0).at("collectionId");
        json out = json::array();
        std::lock_guard lock(mutex_);
        for (auto& [path, fields] : docs_) {
            if (path.rfind(collection + "/", 0) != 0) continue;
            if (sq.contains("where") && !Holds(sq["where"], fields, codec)) continue;
            out.push_back({{"document", docJson(path, fields, codec)}, {"readTime", "2024-01-01T00:00:01Z"}});
        }
        if (out.empty()) out.push_back({{"readTime", "2024-01-01T00:00:01Z"}});
        res.set_content(out.dump(), "application/json");
    }));

    server_->Post(prefix + ":commit", wrap([this](const httplib::Request& req, httplib::Response& res,
                                                  const ValueCodec& codec) {
        auto body = json::parse(req.body);
        std::lock_guard lock(mutex_);
        for (auto& w : body.at("writes")) {
            std::string name = w.at("update").at("name");
            std::string path = name.substr(root_.size() + 1);
            MapFieldValue incoming = codec.DecodeFields(w["update"].value("fields", json::object()), "commit");
            MapFieldValue& doc = docs_[path];
            for (auto& p : w.at("updateMask").at("fieldPaths")) {
                FieldPath fp;
                FieldMapMerge::Parse(p.get<std::string>(), fp);
                if (const FieldValue* v = FieldMapMerge::Find(incoming, fp))
                    SetPath(doc, fp, 0, *v);
                else
                    ErasePath(doc, fp, 0);
            }
        }
        res.set_content(R"({"commitTime":"2024-01-01T00:00:02Z"})", "application/json");
    }));

    const std::string docPattern = prefix + "/([^/]+)/([^/]+)";
    server_->Get(docPattern, wrap([this, docJson](const httplib::Request& req, httplib::Response& res,
                                                  const ValueCodec& codec) {
        std::string path = std::string(req.matches[1]) + "/" + std::string(req.matches[2]);
        std::lock_guard lock(mutex_);
        auto it = docs_.find(path);
        if (it == docs_.end()) {
            res.status = 404;
            res.set_content(Error(404, "Document \"" + root_ + "/" + path + "\" not found.", "NOT_FOUND").dump(),
                            "application/json");
            return;
        }
        res.set_content(docJson(path, it->second, codec).dump(), "application/json");
    }));

    server_->Patch(docPattern, wrap([this, docJson](const httplib::Request& req, httplib::Response& res,
                                                    const ValueCodec& codec) {
        std::string path = std::string(req.matches[1]) + "/" + std::string(req.matches[2]);
        MapFieldValue incoming = codec.DecodeFields(json::parse(req.body).value("fields", json::object()), "patch");
        std::lock_guard lock(mutex_);
        auto range = req.params.equal_range("updateMask.fieldPaths");
        if (range.first == range.second) {
            docs_[path] = incoming;  // no mask: the document is replaced
        } else {
            MapFieldValue& doc = docs_[path];
            for (auto it = range.first; it != range.second; ++it) {
                FieldPath fp;
                if (!FieldMapMerge::Parse(it->second, fp)) throw std::runtime_error("bad field path " + it->second);
                if (const FieldValue* v = FieldMapMerge::Find(incoming, fp))
                    SetPath(doc, fp, 0, *v);
                else
                    ErasePath(doc, fp, 0);
            }
        }
        res.set_content(docJson(path, docs_[path], codec).dump(), "application/json");
    }));
}

}  // namespace arbook::testing
