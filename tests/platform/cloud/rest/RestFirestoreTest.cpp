/*
 * Drives RestFirestore against a fake Firestore server and checks both ends of the exchange: what
 * the caller's Future settles to and what requests the fake logged. A test usually seeds documents
 * or queues scripted replies, builds a client with Make, starts an operation and settles it with
 * Wait before looking at the outcome. The fake plays queued replies ahead of its own answers,
 * which is how errors, retries and unusual documents are staged. Reading a result or the request
 * log before Wait would race with the client's worker.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/cloud/AuthEmulator.h"
#include "platform/cloud/CloudTestSupport.h"
#include "platform/cloud/FirestoreFake.h"
#include "platform/cloud/rest/RestFirestore.h"

namespace arbook {
namespace {

using nlohmann::json;
using testing::FirestoreFake;
using V = FieldValue;


// GoogleTest builds a new fixture for every TEST_F, so documents, queued faults and the request
// log start out fresh. Clients are locals of the test bodies, so those pointers are dropped before
// fake and engine are destroyed.
class RestFirestoreTest : public ::testing::Test {
protected:
    // Builds a client for the given host, normally the fake's. Half-second timeouts and a 10 ms
    // base delay keep staged failures quick. maxAttempts counts the first try, so a request that
    // keeps failing is sent 3 times in all. The project id passed here is the one that the
    // expected request paths contain.
    std::shared_ptr<RestFirestore> Make(const std::string& host, RestFirestore::TokenProvider token = nullptr) {
        CloudSettings s;
        s.backend = CloudSettings::Backend::Rest;
        s.firestoreEmulatorHost = host;
        s.connectTimeoutSeconds = 0.5;
        s.requestTimeoutSeconds = 0.5;
        s.maxAttempts = 3;
        s.retryBaseDelaySeconds = 0.01;
        // The default provider ignores its force-refresh argument and leaves the error part empty,
        // so requests go out with this fixed token.
        if (!token) token = [](bool) { return IdTokenResult{"test-id-token", {}}; };
        return std::make_shared<RestFirestore>(s, AppOptions{"key", "app", "demo-arbook"}, token);
    }
    // A template because queries, reads and writes settle to different result types. It does not
    // demand success, so callers still check isCompleted or isFailed before they touch the result.
    template <class T>
    void Wait(const Future<T>& f) {
        ARBOOK_SETTLE(engine, f);
    }

    Engine engine;
    FirestoreFake fake;
};

TEST_F(RestFirestoreTest, QueriesSendAStructuredQueryWithTheBearerTokenAndReadTheReply) {
    // Document b is stored before a, yet a is expected first, so results come in order of document
    // id, not of insertion. Apps/z has the same ParentId but sits in another collection, so it
    // must not raise the count of 2.
    fake.Put("AppProgress/b", {{"ParentId", V::String("p1")}, {"ChildId", V::String("c1")}, {"Book", V::Integer(40)}});
    fake.Put("AppProgress/a", {{"ParentId", V::String("p1")}, {"ChildId", V::String("c2")}});
    fake.Put("Apps/z", {{"ParentId", V::String("p1")}});
    auto db = Make(fake.host());

    auto one = db->Collection("AppProgress").WhereEqualTo("ParentId", V::String("p1")).GetSnapshotAsync();
    Wait(one);
    ASSERT_TRUE(one.isCompleted()) << one.error();
    ASSERT_EQ(one.result().size(), 2u);
    EXPECT_EQ(one.result().documents()[0].id(), "a");
    EXPECT_EQ(one.result().documents()[1].reference().path(), "AppProgress/b");
    EXPECT_EQ(one.result().documents()[1].Get("Book"), V::Integer(40));

    auto two = db->Collection("AppProgress")
                   .WhereEqualTo("ParentId", V::String("p1"))
                   .WhereEqualTo("ChildId", V::String("c1"))
                   .GetSnapshotAsync();
    Wait(two);
    ASSERT_TRUE(two.isCompleted()) << two.error();
    ASSERT_EQ(two.result().size(), 1u);
    EXPECT_EQ(two.result().documents()[0].id(), "b");

    // A query that matches nothing completes with an empty result; it is not a failure.
    auto none = db->Collection("AppProgress").WhereEqualTo("ParentId", V::String("nobody")).GetSnapshotAsync();
    Wait(none);
    ASSERT_TRUE(none.isCompleted()) << none.error();
    EXPECT_TRUE(none.result().empty());

    auto reqs = fake.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].path, "/v1/projects/demo-arbook/databases/(default)/documents:runQuery");
    EXPECT_EQ(reqs[0].authorization, "Bearer test-id-token");
    // A single condition is sent as a bare fieldFilter. Comparing parsed JSON keeps the check
    // independent of whitespace and of the order of object keys.
    EXPECT_EQ(json::parse(reqs[0].body), json::parse(R"({"structuredQuery":{"from":[{"collectionId":"AppProgress"}],
        "where":{"fieldFilter":{"field":{"fieldPath":"ParentId"},"op":"EQUAL","value":{"stringValue":"p1"}}}}})"));
    // With two conditions the filters are wrapped in a compositeFilter joined by AND. They sit in
    // a JSON array, where order counts, so they must follow the order of the WhereEqualTo calls.
    EXPECT_EQ(json::parse(reqs[1].body), json::parse(R"({"structuredQuery":{"from":[{"collectionId":"AppProgress"}],
        "where":{"compositeFilter":{"op":"AND","filters":[
          {"fieldFilter":{"field":{"fieldPath":"ParentId"},"op":"EQUAL","value":{"stringValue":"p1"}}},
          {"fieldFilter":{"field":{"fieldPath":"ChildId"},"op":"EQUAL","value":{"stringValue":"c1"}}}]}}}})"));
}

TEST_F(RestFirestoreTest, MergeWritesPatchWithAMaskOfEveryLeafPath) {
    // ParentId and m.keep are missing from the write below, so they show whether the merge leaves
    // unnamed fields alone, at the top level and inside a map.
    fake.Put("AppExpProgress/d1", {{"ParentId", V::String("p1")}, {"m", V::Map({{"keep", V::Integer(1)}})}});
    auto db = Make(fake.host());
    auto write = db->Document("AppExpProgress/d1")
                     .SetAsync({{"m", V::Map({{"b", V::Integer(2)}, {"c d", V::Double(0.5)}})},
                                {"arr", V::Array({V::String("x")})},
                                {"Experiments", V::String("{}")}});
    Wait(write);
    ASSERT_TRUE(write.isCompleted()) << write.error();
    auto reqs = fake.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "PATCH");
    EXPECT_EQ(reqs[0].path, "/v1/projects/demo-arbook/databases/(default)/documents/AppExpProgress/d1");
    std::vector<std::string> mask;
    for (auto [it, end] = reqs[0].params.equal_range("updateMask.fieldPaths"); it != end; ++it) mask.push_back(it->second);
    // Maps are split down to their leaves, so m gives two paths, while the array is one leaf
    // because a mask cannot address its elements. A name with a space has to be quoted in
    // backticks. The order is that of the sorted names, uppercase first, although the write lists
    // m first.
    EXPECT_EQ(mask, (std::vector<std::string>{"Experiments", "arr", "m.b", "m.`c d`"}));
    // Firestore's JSON carries integers as strings and doubles as numbers, hence "2" beside 0.5.
    EXPECT_EQ(json::parse(reqs[0].body), json::parse(R"({"fields":{
        "Experiments":{"stringValue":"{}"},
        "arr":{"arrayValue":{"values":[{"stringValue":"x"}]}},
        "m":{"mapValue":{"fields":{"b":{"integerValue":"2"},"c d":{"doubleValue":0.5}}}}}})"));
    // The keep entry survives because the mask names m.b and not m. A mask with plain m would
    // replace the whole map and lose it.
    MapFieldValue expected = {{"ParentId", V::String("p1")},
                              {"m", V::Map({{"keep", V::Integer(1)}, {"b", V::Integer(2)}, {"c d", V::Double(0.5)}})},
                              {"arr", V::Array({V::String("x")})},
                              {"Experiments", V::String("{}")}};
    EXPECT_EQ(fake.documents().at("AppExpProgress/d1"), expected);
}

// An empty merge has no leaf to put into a mask, and a Firestore PATCH without a mask replaces the
// whole document, which would wipe ParentId from a1. The client is therefore expected to send
// these writes through the commit endpoint.
TEST_F(RestFirestoreTest, AnEmptyMergeCreatesTheDocumentAndKeepsExistingFields) {
    fake.Put("Apps/a1", {{"ParentId", V::String("p1")}});
    auto db = Make(fake.host());
    auto keep = db->Document("Apps/a1").SetAsync({});
    auto create = db->Document("Apps/a2").SetAsync({});
    Wait(keep);
    Wait(create);
    ASSERT_TRUE(keep.isCompleted()) << keep.error();
    ASSERT_TRUE(create.isCompleted()) << create.error();
    auto docs = fake.documents();
    EXPECT_EQ(docs.at("Apps/a1"), (MapFieldValue{{"ParentId", V::String("p1")}}));
    EXPECT_TRUE(docs.count("Apps/a2"));
    EXPECT_EQ(fake.requests()[0].path, "/v1/projects/demo-arbook/databases/(default)/documents:commit");
}

TEST_F(RestFirestoreTest, GettingAMissingDocumentGivesASnapshotThatDoesNotExist) {
    fake.Put("Devices/Pixel 7", {{"dpi", V::Integer(401)}});
    auto db = Make(fake.host());
    // Both reads are started before either is settled. The check on requests()[1] at the end
    // relies on them reaching the fake in the order they were started.
    auto missing = db->Document("Devices/Nokia").GetSnapshotAsync();
    auto found = db->Document("Devices/Pixel 7").GetSnapshotAsync();
    Wait(missing);
    Wait(found);
    ASSERT_TRUE(missing.isCompleted()) << missing.error();
    // A missing document is a completed read whose snapshot says it does not exist, so callers
    // must test exists() as well as isCompleted().
    EXPECT_FALSE(missing.result().exists());
    ASSERT_TRUE(found.isCompleted()) << found.error();
    EXPECT_EQ(found.result().Get("dpi"), V::Integer(401));
    // The space in the document id has to survive the trip through the URL, and the fake logs it
    // as a plain space.
    EXPECT_EQ(fake.requests()[1].path, "/v1/projects/demo-arbook/databases/(default)/documents/Devices/Pixel 7");
}

TEST_F(RestFirestoreTest, RequestsOneAfterAnotherKeepOneConnectionAlive) {
    fake.Put("Devices/Pixel", {{"dpi", V::Integer(401)}});
    auto db = Make(fake.host());
    // From the client's worker and from this thread, reads and writes alike.
    for (int i = 0; i < 12; ++i) {
        // Every request is settled before the next one starts. Overlapping requests could call for
        // a second connection and upset the count at the end.
        auto read = db->Document("Devices/Pixel").GetSnapshotAsync();
        Wait(read);
        ASSERT_TRUE(read.isCompleted()) << read.error();
        auto write = db->Document("Devices/Pixel").SetAsync({{"n", V::Integer(i)}});
        Wait(write);
        ASSERT_TRUE(write.isCompleted()) << write.error();
        // This read skips the document API and uses the client's HTTP layer directly on the test's
        // thread. It has to name the full URL and the bearer token itself.
        HttpRequest get;
        get.url =
            "http://" + fake.host() + "/v1/projects/demo-arbook/databases/(default)/documents/Devices/Pixel";
        get.headers = {{"Authorization", "Bearer test-id-token"}};
        ASSERT_TRUE(db->http().Send(get).ok());
    }
    // A handle that sent a write carries none of it into the next read.
    auto requests = fake.requests();
    // 12 rounds of read, write and direct read make 36 requests.
    ASSERT_EQ(requests.size(), 36u);
    for (size_t i = 0; i < requests.size(); ++i) {
        // Each round logs GET, PATCH, GET, so the write is the one whose index leaves 1 when
        // divided by 3: requests 1, 4, 7 and so on.
        EXPECT_EQ(requests[i].method, i % 3 == 1 ? "PATCH" : "GET") << "request " << i;
        if (i % 3 != 1) {
            EXPECT_EQ(requests[i].body, "") << "request " << i;
        }
    }
    EXPECT_EQ(db->http().connectionsOpened(), 1);
}

// Runs one client through a table of staged replies. Timeouts, 503, 429, 504 and an ABORTED 409
// are tried again. A 400, a 403, a 500 without a readable message and a 200 whose body cannot be
// used end the request at the first reply.
TEST_F(RestFirestoreTest, FaultsAreRetriedOnlyWhenSafeAndReportedWithTheServiceMessage) {
    const std::string unavailable = R"({"error":{"code":503,"message":"The service is currently unavailable.","status":"UNAVAILABLE"}})";
    const std::string invalid = R"({"error":{"code":400,"message":"Invalid field path.","status":"INVALID_ARGUMENT"}})";
    const std::string quota = R"({"error":{"code":429,"message":"Quota exceeded.","status":"RESOURCE_EXHAUSTED"}})";
    const std::string deadline =
        R"({"error":{"code":504,"message":"Deadline exceeded.","status":"DEADLINE_EXCEEDED"}})";
    const std::string aborted =
        R"({"error":{"code":409,"message":"Too much contention on these documents.","status":"ABORTED"}})";
    const std::string denied =
        R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})";
    using Fault = FirestoreFake::Fault;
    // One row of the table. requests counts everything sent, the first try included, and error is
    // compared only when succeeds is false.
    struct Case {
        const char* name;
        std::vector<Fault> faults;
        bool succeeds;
        size_t requests;
        std::string error;
    };
    // A row with one fault and 2 requests fails first and then gets the fake's ordinary answer.
    // The row with three 503s uses up all three attempts, so the last reply's message becomes the
    // error. The timeout row holds 1.5 against the half-second request timeout set in Make.
    std::vector<Case> cases = {
        {"503 then success", {{503, unavailable}}, true, 2, ""},
        {"429 then success", {{429, quota}}, true, 2, ""},
        {"timeout then success", {{0, "", 1.5, true}}, true, 2, ""},
        {"503 every time",
         {{503, unavailable}, {503, unavailable}, {503, unavailable}},
         false,
         3,
         "The service is currently unavailable."},
        {"504 then success", {{504, deadline}}, true, 2, ""},
        {"409 ABORTED then success", {{409, aborted}}, true, 2, ""},
        {"400 is not retried", {{400, invalid}}, false, 1, "Invalid field path."},
        {"403 is not retried", {{403, denied}}, false, 1, "Missing or insufficient permissions."},
        {"malformed JSON",
         {{200, "[{\"document\": "}},
         false,
         1,
         "Malformed reply from the document database: runQuery response: not valid JSON"},
        {"error without a body",
         {{500, "<html>oops</html>"}},
         false,
         1,
         "The document database answered HTTP 500 without an error message"},
        {"a document without a name",
         {{200, R"([{"document":{"fields":{}}}])"}},
         false,
         1,
         "Malformed reply from the document database: runQuery response: document without a \"name\""},
    };
    // The single document the query matches, so a recovered request must return exactly one
    // result.
    fake.Put("Apps/a1", {{"ParentId", V::String("p1")}});
    auto db = Make(fake.host());
    for (auto& c : cases) {
        // The fake and the client are shared by all rows, so the log is emptied here to make the
        // request count belong to this row alone.
        fake.ClearRequests();
        // Faults are used one per request, in the order queued. A row has to consume all of its
        // own, since a leftover would hit the next row's query.
        for (auto& f : c.faults) fake.PushFault(f);
        auto q = db->Collection("Apps").WhereEqualTo("ParentId", V::String("p1")).GetSnapshotAsync();
        Wait(q);
        EXPECT_EQ(q.isCompleted(), c.succeeds) << c.name << ": " << q.error();
        if (c.succeeds) {
            EXPECT_EQ(q.result().size(), 1u) << c.name;
        } else {
            EXPECT_EQ(q.error(), c.error) << c.name;
        }
        EXPECT_EQ(fake.requests().size(), c.requests) << c.name;
    }
}

TEST_F(RestFirestoreTest, AFailedWriteChangesNothingAndARetriedWriteLandsOnce) {
    fake.Put("AppProgress/p", {{"Book", V::Integer(10)}, {"ParentId", V::String("u")}});
    auto db = Make(fake.host());
    // The 400 is final, so Book must still be 10 afterwards and not 99.
    fake.PushFault({400, R"({"error":{"code":400,"message":"Value too large.","status":"INVALID_ARGUMENT"}})"});
    auto refused = db->Document("AppProgress/p").SetAsync({{"Book", V::Integer(99)}});
    Wait(refused);
    EXPECT_TRUE(refused.isFailed());
    EXPECT_EQ(refused.error(), "Value too large.");
    EXPECT_EQ(fake.documents().at("AppProgress/p").at("Book"), V::Integer(10));

    // The 503 is used up by the first attempt and the second one lands. Sending the merge twice
    // gives the same document, because it sets Book to 45 and does not add to it.
    fake.PushFault({503, R"({"error":{"code":503,"message":"busy","status":"UNAVAILABLE"}})"});
    auto retried = db->Document("AppProgress/p").SetAsync({{"Book", V::Integer(45)}});
    Wait(retried);
    ASSERT_TRUE(retried.isCompleted()) << retried.error();
    EXPECT_EQ(fake.documents().at("AppProgress/p"),
              (MapFieldValue{{"Book", V::Integer(45)}, {"ParentId", V::String("u")}}));
}

TEST_F(RestFirestoreTest, AnUnreachableServerFailsWithANetworkErrorAfterTheRetries) {
    // Stays in scope for the whole test, so its port goes on refusing while the client makes its
    // attempts.
    arbook::testing::RefusingPort nobody;
    auto db = Make("127.0.0.1:" + std::to_string(nobody.port()));
    auto q = db->Collection("Apps").WhereEqualTo("ParentId", V::String("p1")).GetSnapshotAsync();
    Wait(q);
    ASSERT_TRUE(q.isFailed());
    // rfind with position 0 matches at the very start only, so this is a prefix test. The rest of
    // the message is left open, as it describes the network failure itself.
    EXPECT_EQ(q.error().rfind("Could not reach the document database: ", 0), 0u) << q.error();
}

TEST_F(RestFirestoreTest, ATokenThatCannotBeRefreshedFailsTheRequestWithoutSendingIt) {
    // A provider reports failure through the second part of its result. That text must reach the
    // caller unchanged, and the request log must stay empty because there is no token to send.
    auto db = Make(fake.host(), [](bool) {
        return IdTokenResult{{}, "The user account has been disabled by an administrator."};
    });
    auto q = db->Collection("Apps").GetSnapshotAsync();
    Wait(q);
    ASSERT_TRUE(q.isFailed());
    EXPECT_EQ(q.error(), "The user account has been disabled by an administrator.");
    EXPECT_TRUE(fake.requests().empty());
}

// The service's own wait is honoured whole, never cut short; a wait longer than a client should
// make ends the retries with the service's message instead.
TEST_F(RestFirestoreTest, RetryAfterIsWaitedInFullOrEndsTheRetries) {
    const std::string busy = R"({"error":{"code":503,"message":"Busy.","status":"UNAVAILABLE"}})";
    // One Retry-After value, given either as seconds or as an HTTP date, and whether the client is
    // expected to wait for it.
    struct Case {
        const char* retryAfter;
        bool retried;
        double atLeast;  // the wait before the second attempt
    };
    fake.Put("Apps/a1", {{"ParentId", V::String("p1")}});
    auto db = Make(fake.host());
    std::vector<double> waits;
    // Replaces real sleeping with a recorder, so a 30 second wait costs no time and can be
    // measured. The callback holds waits by reference, which is why each query is settled before
    // the loop clears the list.
    db->http().set_sleep([&](double s) { waits.push_back(s); });
    // 30 and 0 are waited for and lead to a second request. The date in 2099 and the 600 seconds
    // are longer than the client will wait, so the first reply is final and one request is logged.
    for (Case c : {Case{"30", true, 30}, Case{"0", true, 0}, Case{"Wed, 21 Oct 2099 07:28:00 GMT", false, 0},
                   Case{"600", false, 0}}) {
        waits.clear();
        fake.ClearRequests();
        fake.PushFault({503, busy, 0, false, c.retryAfter});
        auto q = db->Collection("Apps").WhereEqualTo("ParentId", V::String("p1")).GetSnapshotAsync();
        Wait(q);
        EXPECT_EQ(q.isCompleted(), c.retried) << c.retryAfter << ": " << q.error();
        EXPECT_EQ(fake.requests().size(), c.retried ? 2u : 1u) << c.retryAfter;
        if (c.retried) {
            ASSERT_EQ(waits.size(), 1u) << c.retryAfter;
            // A lower bound, so a client that adds some delay of its own still passes, while one
            // that cuts the 30 seconds short does not.
            EXPECT_GE(waits[0], c.atLeast) << c.retryAfter;
        } else {
            EXPECT_EQ(q.error(), "Busy.");
        }
    }
}

// A token the service refuses (revoked, or expired early) is refreshed and the request sent once
// more; a second refusal is the request's error.
TEST_F(RestFirestoreTest, UnauthenticatedIsRetriedOnceWithARefreshedToken) {
    fake.Put("Apps/a1", {{"ParentId", V::String("p1")}});
    int refreshed = 0;
    std::string current = "stale-token";
    // Without force the provider repeats the current token; with force it makes a new numbered one
    // and keeps it for later requests. The locals are captured by reference, so the test can count
    // the refreshes.
    auto db = Make(fake.host(), [&](bool force) {
        if (force) current = "fresh-token-" + std::to_string(++refreshed);
        return IdTokenResult{current, {}};
    });
    // The first request carries stale-token and is refused. The forced refresh then yields
    // fresh-token-1, which the fake accepts on the second request.
    fake.RequireToken("fresh-token-1");
    auto q = db->Collection("Apps").WhereEqualTo("ParentId", V::String("p1")).GetSnapshotAsync();
    Wait(q);
    ASSERT_TRUE(q.isCompleted()) << q.error();
    EXPECT_EQ(q.result().size(), 1u);
    auto reqs = fake.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].authorization, "Bearer stale-token");
    EXPECT_EQ(reqs[1].authorization, "Bearer fresh-token-1");

    // No refresh can produce this token. The write goes out with fresh-token-1, is refused, goes
    // out again with fresh-token-2 and then fails. That makes 2 requests and a total of 2
    // refreshes, even though maxAttempts is 3.
    fake.RequireToken("a-token-never-given");
    fake.ClearRequests();
    auto refused = db->Document("Apps/a1").SetAsync({{"Book", V::String("owned")}});
    Wait(refused);
    ASSERT_TRUE(refused.isFailed());
    EXPECT_EQ(refused.error().rfind("Request had invalid authentication credentials.", 0), 0u)
        << refused.error();
    EXPECT_EQ(fake.requests().size(), 2u);
    EXPECT_EQ(refreshed, 2);
}

// A wrong project id or a database that does not exist answers 404 too: it is an error, not a
// document that does not exist (which would hide the mistake behind an empty result).
TEST_F(RestFirestoreTest, A404ThatNamesNoDocumentIsAnErrorNotAMissingDocument) {
    auto db = Make(fake.host());
    fake.PushFault(
        {404,
         R"({"error":{"code":404,"message":"The database (default) does not exist for project demo-arbook )"
         R"(Please visit https://console.cloud.google.com/datastore/setup?project=demo-arbook to add a )"
         R"(Cloud Datastore or Cloud Firestore database. ","status":"NOT_FOUND"}})"});
    auto doc = db->Document("Devices/Pixel 7").GetSnapshotAsync();
    Wait(doc);
    ASSERT_TRUE(doc.isFailed());
    // The service's message is kept, behind a hint at the setting to check. Only the beginning is
    // compared.
    EXPECT_EQ(
        doc.error().rfind("The document database was not found (check the ProjectId setting): The database "
                          "(default) does not exist for project demo-arbook",
                          0),
        0u)
        << doc.error();
    // Here the body is not the service's JSON, so nothing in it says that a document was looked up
    // and found missing.
    fake.PushFault({404, "Not Found"});
    auto page = db->Document("Devices/Pixel 7").GetSnapshotAsync();
    Wait(page);
    EXPECT_TRUE(page.isFailed()) << "a 404 without the service's answer is no document's";
}

// A document in the form of the public REST reference, with a value of every kind.
TEST_F(RestFirestoreTest, ADocumentOfEveryValueKindReadsAsTheReferenceDescribesIt) {
    auto db = Make(fake.host());
    // A queued fault with status 200 serves as a scripted reply, so the client parses exactly this
    // text and not something the fake has written.
    fake.PushFault({200, R"({
      "name": "projects/demo-arbook/databases/(default)/documents/ChildInfo/kid1",
      "fields": {
        "nothing": {"nullValue": null},
        "done": {"booleanValue": true},
        "age": {"integerValue": "-9007199254740993"},
        "score": {"doubleValue": 0.25},
        "notANumber": {"doubleValue": "NaN"},
        "at": {"timestampValue": "2024-05-06T07:08:09.123456Z"},
        "nick": {"stringValue": "Ann"},
        "raw": {"bytesValue": "AAEC/w=="},
        "parent": {"referenceValue": "projects/demo-arbook/databases/(default)/documents/Apps/a1"},
        "home": {"geoPointValue": {"latitude": 48.8566, "longitude": 2.3522}},
        "equator": {"geoPointValue": {"longitude": -70.5}},
        "steps": {"arrayValue": {"values": [{"stringValue": "a"}, {"integerValue": "2"}]}},
        "empty": {"arrayValue": {}},
        "nested": {"mapValue": {"fields": {"x": {"booleanValue": false}}}}
      },
      "createTime": "2024-05-06T07:08:09.123456Z",
      "updateTime": "2024-05-06T07:08:09.123456Z"
    })"});
    auto got = db->Document("ChildInfo/kid1").GetSnapshotAsync();
    Wait(got);
    ASSERT_TRUE(got.isCompleted()) << got.error();
    const auto& f = got.result().fields();
    EXPECT_TRUE(f.at("nothing").isNull());
    EXPECT_EQ(f.at("done"), V::Boolean(true));
    // This is -(2^53 + 1), which a double cannot hold. Parsing it by way of a double would give
    // -9007199254740992 and fail here.
    EXPECT_EQ(f.at("age"), V::Integer(-9007199254740993));
    EXPECT_EQ(f.at("score"), V::Double(0.25));
    // NaN is sent as a string and is unequal to itself, so it needs isnan where the other values
    // use EXPECT_EQ.
    EXPECT_TRUE(std::isnan(f.at("notANumber").doubleValue()));
    EXPECT_EQ(f.at("at").timestampValue().ToRfc3339(), "2024-05-06T07:08:09.123456Z");
    EXPECT_EQ(f.at("nick"), V::String("Ann"));
    EXPECT_EQ(f.at("raw"), V::Bytes({0, 1, 2, 255}));
    // The reply holds the full resource name; the client cuts it down to the path below documents.
    EXPECT_EQ(f.at("parent"), V::Reference("Apps/a1"));
    EXPECT_EQ(f.at("home"), V::FromGeoPoint({48.8566, 2.3522}));
    // The reply leaves latitude out, and an absent coordinate has to read as 0.
    EXPECT_EQ(f.at("equator"), V::FromGeoPoint({0, -70.5}));
    EXPECT_EQ(f.at("steps"), V::Array({V::String("a"), V::Integer(2)}));
    // An arrayValue without a values key is an empty array, not null and not a malformed reply.
    EXPECT_EQ(f.at("empty"), V::Array({}));
    EXPECT_EQ(f.at("nested"), V::Map({{"x", V::Boolean(false)}}));

    // Written back, the geo point is in the reference's form too, and the fake reads it so.
    auto write = db->Document("ChildInfo/kid2").SetAsync({{"home", V::FromGeoPoint({-33.9, 151.2})}});
    Wait(write);
    ASSERT_TRUE(write.isCompleted()) << write.error();
    // wireDocuments gives the stored fields as JSON, so this checks the written form itself and
    // not a value converted back by the fake.
    EXPECT_EQ(fake.wireDocuments().at("ChildInfo/kid2"),
              json::parse(R"({"home": {"geoPointValue": {"latitude": -33.9, "longitude": 151.2}}})"));
}

// Names the service refuses are refused before anything is sent, with the service's rule.
TEST_F(RestFirestoreTest, FieldNamesTheServiceRefusesAreRefusedBeforeSending) {
    auto db = Make(fake.host());
    // Fields to write and the exact error expected for them.
    struct Case {
        MapFieldValue fields;
        const char* error;
    };
    // The bad names appear at the top level, inside a map, and inside a map within an array, so
    // the check has to descend through both containers.
    for (auto& c : std::vector<Case>{
             {{{"", V::Integer(1)}}, "a field name is empty"},
             {{{"__name__", V::Integer(1)}}, "the field name \"__name__\" is reserved"},
             {{{"m", V::Map({{"__x__", V::Integer(1)}})}}, "the field name \"__x__\" is reserved"},
             {{{"list", V::Array({V::Map({{"", V::Integer(1)}})})}}, "a field name is empty"}}) {
        auto write = db->Document("Apps/a1").SetAsync(c.fields);
        Wait(write);
        ASSERT_TRUE(write.isFailed());
        EXPECT_EQ(write.error(), c.error);
    }
    // The log is never cleared in the loop, so this covers all four writes.
    EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace arbook
