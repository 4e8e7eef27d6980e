// The HTTP service against a real HTTP server on a loopback port.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTcpServer>

#include <optional>
#include <string>
#include <vector>

#include "local_http_server.h"
#include "model/app.h"
#include "services/http.h"
#include "support/qt_print.h"
#include "wait.h"

namespace Pelora {
namespace {

using PeloraTest::CannedResponse;
using PeloraTest::LocalHttpServer;

// Runs the service on a live event loop: the render hook and the completion in fetch() both append
// to events, so a test can check that each ran and in which order. The server records what reached
// it, which is the other half of the checks.
class HttpServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_qt_http(app);
        app.set_render_hook([this] { events.push_back("render"); });
    }

    // Sends the request and runs the event loop until its completion has run.
    HttpResponse fetch(const HttpRequest& request)
    {
        // Stays empty until the completion has run, so the check right after the call can tell a
        // late completion from one made inside app.http().
        std::optional<HttpResponse> response;
        app.http(request, [&](const HttpResponse& r) {
            response = r;
            events.push_back("completion");
        });
        EXPECT_FALSE(response) << "the completion must run later, not inside the call";
        // Waits for the render that follows the completion, not for the completion alone. A
        // "render" left in events by an earlier fetch does not end the wait early: response is
        // still empty then, and the completion puts "completion" at the back before filling it
        // counts.
        EXPECT_TRUE(
            wait_until([&] { return response.has_value() && !events.empty() && events.back() == "render"; }));
        // Status -1 marks a wait that ran out. It differs from 0, which the tests expect for a
        // transport failure, so the two cannot be mixed up.
        return response.value_or(HttpResponse{-1, "", "no completion"});
    }

    HttpRequest request_to(const QString& path)
    {
        HttpRequest request;
        request.url = server.url(path).toStdString();
        return request;
    }

    PApp app;
    LocalHttpServer server;
    std::vector<std::string> events;
};

// The first three fields go into the request; sent_method and sent_body are what the server must
// have recorded for it.
struct MethodCase {
    std::string method;
    std::string body;
    std::string content_type;
    QByteArray sent_method;
    QByteArray sent_body;
};

TEST_F(HttpServiceTest, MethodsAndBodiesArriveAsSent)
{
    // The length is given because the second byte is NUL; built from the plain literal, the string
    // would end after "a".
    const std::string binary("a\0b\xff", 4);
    // An empty method must go out as GET, and the bodies given with GET and DELETE must not
    // arrive. The lower-case "post" must reach the server unchanged, not turned into upper case.
    const MethodCase cases[] = {
        {"", "not sent", "", "GET", ""},
        {"GET", "not sent", "", "GET", ""},
        {"POST", "x=1&y=2", "application/x-www-form-urlencoded", "POST", "x=1&y=2"},
        {"POST", binary, "application/octet-stream", "POST", QByteArray(binary.data(), 4)},
        {"DELETE", "not sent", "", "DELETE", ""},
        {"PUT", R"({"a":1})", "application/json", "PUT", R"({"a":1})"},
        {"PATCH", "patch body", "text/plain", "PATCH", "patch body"},
        {"post", "lower", "text/plain", "post", "lower"},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE("method \"" + c.method + "\"");
        HttpRequest request = request_to("/items/7?q=1");
        request.method = c.method;
        request.body = c.body;
        request.content_type = c.content_type;
        // The server keeps its requests across the cases. Growth by exactly one shows that the
        // request went out once and that back() belongs to this case.
        const std::size_t before = server.requests().size();
        const HttpResponse response = fetch(request);
        EXPECT_EQ(response.status, 200);
        ASSERT_EQ(server.requests().size(), before + 1);
        const auto& received = server.requests().back();
        EXPECT_EQ(received.method, c.sent_method);
        EXPECT_EQ(received.target, "/items/7?q=1");
        EXPECT_EQ(received.body, c.sent_body);
        // A case without a content type makes no claim about the header here; for POST that is
        // checked in PostWithoutContentTypeInventsNone.
        if (!c.content_type.empty())
            EXPECT_EQ(received.header("Content-Type"), QByteArray::fromStdString(c.content_type));
    }
}

struct StatusCase {
    int status;
    QByteArray body;
};

// An HTTP error is still a completed exchange: 404 and 500 keep their status and body and leave
// error empty. The last case has a NUL as its first byte, so a body handled as a C string would
// come back empty.
TEST_F(HttpServiceTest, StatusAndBodyOfEveryAnswer)
{
    const StatusCase cases[] = {
        {200, R"({"version":"1.0"})"},
        {404, R"({"error":"not found"})"},
        {500, "internal trouble"},
        {204, ""},
        {200, QByteArray("\x00\x01\xfe\xff", 4)},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.status);
        server.set_response(CannedResponse{c.status, c.body, {{"Content-Type", "application/json"}}, false});
        const HttpResponse response = fetch(request_to("/"));
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body.toStdString());
        EXPECT_EQ(response.error, "");
    }
}

TEST_F(HttpServiceTest, HeadersInOrderAndLaterDuplicateWins)
{
    HttpRequest request = request_to("/");
    // X-Token is set twice and must go out once, as "second". The count is checked as well because
    // header() returns the last match and would give "second" even if both had been sent.
    request.headers = {{"X-Token", "first"}, {"X-Other", "o"}, {"X-Token", "second"}};
    request.content_type = "text/plain";
    request.method = "POST";
    fetch(request);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& received = server.requests()[0];
    EXPECT_EQ(received.header_count("X-Token"), 1);
    EXPECT_EQ(received.header("X-Token"), "second");
    EXPECT_EQ(received.header("X-Other"), "o");
    EXPECT_EQ(received.header("Content-Type"), "text/plain");
}

TEST_F(HttpServiceTest, CompletionIsFollowedByRender)
{
    server.set_response(CannedResponse{200, "ok", {}, false});
    fetch(request_to("/"));
    // Compares the whole list, so a render before the completion fails, as does a repeat of either
    // up to that point.
    EXPECT_EQ(events, (std::vector<std::string>{"completion", "render"}));
}

TEST_F(HttpServiceTest, EmptyCompletionStillSendsAndRenders)
{
    // With no completion to wait for, the render is the one sign on the client side that the
    // request has ended.
    app.http(request_to("/fire-and-forget"), nullptr);
    ASSERT_TRUE(wait_until([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"render"}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/fire-and-forget");
}

TEST_F(HttpServiceTest, RefusedConnectionIsTransportFailure)
{
    // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
    // block, which leaves a port number with no listener behind it.
    quint16 closed_port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed_port = probe.serverPort();
    }
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(closed_port) + "/";
    const HttpResponse response = fetch(request);
    EXPECT_EQ(response.status, 0);
    // Checks that there is an error text but not its wording.
    EXPECT_FALSE(response.error.empty());
    EXPECT_EQ(response.body, "");
}

TEST_F(HttpServiceTest, InvalidUrlsAreTransportFailures)
{
    // In turn: an empty address, text without a scheme, a scheme without a host, and a scheme that
    // is not HTTP. They go through fetch(), so even an address that cannot be used must complete
    // later and be followed by a render.
    for (const char* url : {"", "no scheme at all", "http://", "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        HttpRequest request;
        request.url = url;
        const HttpResponse response = fetch(request);
        EXPECT_EQ(response.status, 0);
        EXPECT_FALSE(response.error.empty());
    }
    EXPECT_TRUE(server.requests().empty());
}

// Qt writes methods and header texts out as they are; a line break in one would add headers or
// a second request. Such requests are refused like a failed connection and nothing is sent.
TEST_F(HttpServiceTest, LineBreaksCannotAddHeadersOrRequests)
{
    struct Case {
        const char* name;
        std::string method;
        HeaderList headers;
        std::string content_type;
        std::string error;
    };
    // The first three cases spoil a header value, the next three a header name, then come the
    // content type and the method. The NUL case passes its length, 3, or the string would stop at
    // "v" and be a legal value.
    const Case cases[] = {
        {"value", "GET", {{"X-A", "v\r\nX-Evil: 1"}}, "", "invalid HTTP header"},
        {"bare line feed", "GET", {{"X-A", "v\nX-Evil: 1"}}, "", "invalid HTTP header"},
        {"nul", "GET", {{"X-A", std::string("v\0w", 3)}}, "", "invalid HTTP header"},
        {"name", "GET", {{"X-B\r\nX-Evil", "2"}}, "", "invalid HTTP header"},
        {"name with space", "GET", {{"X B", "2"}}, "", "invalid HTTP header"},
        {"empty name", "GET", {{"", "2"}}, "", "invalid HTTP header"},
        {"content type", "PUT", {}, "text/plain\r\nX-Evil: 3", "invalid HTTP header"},
        {"method", "GET /evil HTTP/1.1\r\nX-Evil: 4\r\n\r\nPUT", {}, "", "invalid HTTP method"},
        {"method with space", "PU T", {}, "", "invalid HTTP method"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the comparison at the end of the loop covers this case alone: a refused
        // request also completes once and then renders.
        events.clear();
        HttpRequest request = request_to("/x");
        request.method = c.method;
        request.headers = c.headers;
        request.content_type = c.content_type;
        const HttpResponse response = fetch(request);
        EXPECT_EQ(response.status, 0);
        EXPECT_EQ(response.error, c.error);
        EXPECT_EQ(events, (std::vector<std::string>{"completion", "render"}));
    }
    // Checked before the legal request below, whose count of 1 relies on none of the refused ones
    // having arrived.
    EXPECT_TRUE(server.requests().empty());

    // Tabs and bytes beyond ASCII are legal in values and go out unchanged.
    HttpRequest legal = request_to("/ok");
    // A hyphen is legal in a method, so the check must not be limited to letters.
    legal.method = "M-SEARCH";
    legal.headers = {{"X-Name", "caf\xc3\xa9\tbar"}};
    EXPECT_EQ(fetch(legal).status, 200);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "M-SEARCH");
    EXPECT_EQ(server.requests()[0].header("X-Name"), "caf\xc3\xa9\tbar");
}

// Sends one request through a service installed with the given deadline and body limit. The
// service's network manager is deleted afterwards, which ends what Qt's network thread still holds
// for a reply that was cut off (it would otherwise outlive the test as a leak).
HttpResponse fetch_with(int timeout_ms, std::size_t body_limit, const HttpRequest& request)
{
    // Remembers the managers that already hang on the application object. Whatever is there
    // afterwards and not in this list came from the service installed below, and managers of other
    // services are left alone.
    const auto before =
        QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly);
    std::optional<HttpResponse> response;
    {
        // The app lives in its own block, so it is gone before the service's manager is deleted.
        PApp app;
        install_qt_http(app, timeout_ms, body_limit);
        app.http(request, [&](const HttpResponse& r) { response = r; });
        EXPECT_TRUE(wait_until([&] { return response.has_value(); }));
    }
    // findChildren returns a list of its own, so deleting a manager does not disturb the loop.
    for (QNetworkAccessManager* manager :
         QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly)) {
        if (!before.contains(manager))
            delete manager;
    }
    return response.value_or(HttpResponse{-1, "", "no completion"});
}

TEST(HttpServiceTimeout, SilentServerEndsInTransportFailure)
{
    LocalHttpServer server;
    // The last value sets silent: the server takes the request and does not answer, which leaves
    // the 300 ms deadline to end the exchange.
    server.set_response(CannedResponse{200, "", {}, true});
    HttpRequest request;
    request.url = server.url("/silent").toStdString();
    const HttpResponse response = fetch_with(300, default_body_limit, request);
    // Shows that the request had arrived, so the failure comes from waiting for the answer and not
    // from connecting.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, "timed out after 300 ms");
}

// A server that keeps sending a byte now and then must not keep the request alive past its
// deadline: the limit is on the whole exchange, not on the pause between two bytes.
TEST(HttpServiceTimeout, DrippingServerHitsTheDeadline)
{
    LocalHttpServer server;
    // 200 bytes at 50 ms apart take about 10 s, ten times the deadline of 1000 ms. No single pause
    // comes near the deadline, so a timer restarted by each byte would not fire.
    CannedResponse drip{200, QByteArray(200, 'x'), {}, false};
    drip.drip_ms = 50;
    server.set_response(drip);
    HttpRequest request;
    request.url = server.url("/drip").toStdString();
    const HttpResponse response = fetch_with(1000, default_body_limit, request);
    EXPECT_EQ(response.status, 0);
    // A deadline of 1000 ms is reported as "1 s", while the 300 ms of the test above stay in
    // milliseconds.
    EXPECT_EQ(response.error, "timed out after 1 s");
    // The bytes that did arrive before the deadline are dropped, not handed over as a partial
    // body.
    EXPECT_EQ(response.body, "");
}

TEST(HttpServiceLimits, BodiesBeyondTheLimitFail)
{
    // 1 << 20 is 1048576 bytes, which the error text calls 1 MB.
    const std::size_t limit = std::size_t{1} << 20;
    struct Case {
        const char* name;
        CannedResponse response;
        std::size_t request_limit;
        int status;
        std::string error;
    };
    // Sends 2 MB without announcing a length, so the excess can be noticed only by counting the
    // bytes as they arrive.
    CannedResponse unannounced{200, QByteArray(2 << 20, 'u'), {}, false};
    unannounced.send_length = false;
    // Announces far more than it sends and stays open: only the announcement can end it early.
    CannedResponse announced{200, "only this", {}, false};
    // 200 << 20 declares 209715200 bytes, while the body holds 9.
    announced.declared_length = qint64{200} << 20;
    // The limit is inclusive: 1048576 bytes pass and 1048577 fail. A request limit of 0 leaves the
    // service's limit in force, 1000 lowers it so that 1001 bytes fail, and four times the limit
    // does not raise it. An error page that is too large loses its status 500 and becomes a
    // transport failure with status 0.
    const Case cases[] = {
        {"exactly the limit", CannedResponse{200, QByteArray(limit, 'e'), {}, false}, 0, 200, ""},
        {"one byte more", CannedResponse{200, QByteArray(limit + 1, 'o'), {}, false}, 0, 0,
         "response body is larger than 1 MB"},
        {"no length given", unannounced, 0, 0, "response body is larger than 1 MB"},
        {"length announced", announced, 0, 0, "response body is larger than 1 MB"},
        {"error page too", CannedResponse{500, QByteArray(limit + 10, 'p'), {}, false}, 0, 0,
         "response body is larger than 1 MB"},
        {"request asks for less", CannedResponse{200, QByteArray(1001, 'r'), {}, false}, 1000, 0,
         "response body is larger than 1000 bytes"},
        {"request cannot ask for more", CannedResponse{200, QByteArray(limit + 1, 'm'), {}, false}, 4 * limit,
         0, "response body is larger than 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case also ends the connection that the announced case leaves open.
        LocalHttpServer server;
        server.set_response(c.response);
        HttpRequest request;
        request.url = server.url("/big").toStdString();
        request.max_body_bytes = c.request_limit;
        const HttpResponse response = fetch_with(0, limit, request);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.error, c.error);
        // A success carries the full body, a failure none of it, not even the part below the
        // limit.
        EXPECT_EQ(response.body.size(), c.status ? c.response.body.size() : 0u);
    }
}

// Only web addresses leave the program: Qt would answer the others from local files and
// resources, handing their contents to whoever chose the address.
TEST(HttpServiceLimits, OnlyHttpAndHttpsAreFetched)
{
    // The scheme is reported in lower case, so "FILE" and "file" give the same text. A bare path
    // has no scheme to name and gets its own message.
    const std::pair<const char*, const char*> cases[] = {
        {"file:///etc/hostname", "unsupported URL scheme \"file\"; only http and https are fetched"},
        {"FILE:///etc/hostname", "unsupported URL scheme \"file\"; only http and https are fetched"},
        {"data:text/plain,hello", "unsupported URL scheme \"data\"; only http and https are fetched"},
        {"qrc:/qt-project.org/qmime/freedesktop.org.xml",
         "unsupported URL scheme \"qrc\"; only http and https are fetched"},
        {"ftp://127.0.0.1/", "unsupported URL scheme \"ftp\"; only http and https are fetched"},
        {"/etc/hostname", "URL has no scheme; only http and https are fetched"},
    };
    for (const auto& [url, error] : cases) {
        SCOPED_TRACE(url);
        HttpRequest request;
        request.url = url;
        const HttpResponse response = fetch_with(0, default_body_limit, request);
        EXPECT_EQ(response.status, 0);
        EXPECT_EQ(response.error, error);
        EXPECT_EQ(response.body, "");
    }
}

// Global because Qt takes a plain function as message handler, which cannot capture a local list.
QStringList g_messages;

// The message type is ignored, so even a debug message counts as a complaint.
void record_message(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

// A POST without a content type goes out with the caller's headers only, and Qt has nothing to
// complain about.
TEST(HttpServiceHeaders, PostWithoutContentTypeInventsNone)
{
    LocalHttpServer server;
    HttpRequest request;
    request.method = "POST";
    request.body = "raw bytes";
    request.url = server.url("/post").toStdString();
    g_messages.clear();
    // The handler applies to the whole process. The previous one is put back right after the
    // fetch, before the first ASSERT, because a failing ASSERT leaves the test and would skip the
    // restoring.
    const QtMessageHandler previous = qInstallMessageHandler(record_message);
    const HttpResponse response = fetch_with(0, default_body_limit, request);
    qInstallMessageHandler(previous);
    EXPECT_EQ(response.status, 200);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].body, "raw bytes");
    // Uses the count because header() returns an empty value both for a missing header and for an
    // empty one.
    EXPECT_EQ(server.requests()[0].header_count("Content-Type"), 0);
    EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(u'\n').toStdString();
}

TEST(HttpServiceInstall, ReplacesEarlierHook)
{
    PApp app;
    bool old_called = false;
    // The old hook never runs its completion. If it were still installed, done would stay false
    // and the wait would fail.
    app.set_http_hook([&](const HttpRequest&, PApp::HttpCompletion) { old_called = true; });
    install_qt_http(app);
    LocalHttpServer server;
    HttpRequest request;
    request.url = server.url().toStdString();
    bool done = false;
    app.http(request, [&](const HttpResponse& r) { done = r.status == 200; });
    ASSERT_TRUE(wait_until([&] { return done; }));
    EXPECT_FALSE(old_called);
}

}  // namespace
}  // namespace Pelora
