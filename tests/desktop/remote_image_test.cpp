// Remote images against a real HTTP server on a loopback port: a download paints and fills the
// process-wide cache, bad answers leave the background and are retried, and a reply for a source
// the widget no longer shows is only cached.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "desktop/image_widget.h"
#include "media_support.h"
#include "support/qt_print.h"

namespace Pelora::Desktop {
namespace {

using Testing::bluish;
using Testing::drain_events;
using Testing::media_fixture_dir;
using Testing::reddish;
using Testing::snapshot;
using Testing::wait_until;

// An aggregate, so tests fill it by position: {200, {}, true} is a silent answer with an empty
// body.
struct Answer {
    int status = 200;
    QByteArray body;
    bool silent = false;  // take the request and never answer
};

// Answers GET requests by path; every answer closes its connection.
class ImageServer : public QObject {
public:
    ImageServer()
    {
        // Port 0 lets the system pick a free port, so url() has to ask the listening server for
        // the number.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Several connections can be waiting when the signal is handled; the loop takes them
            // until nextPendingConnection() returns null.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Nothing deletes a socket earlier, so closed ones stay children of this object
                // and hang_up() can still check their state.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    QHash<QString, Answer> answers;
    // Requests per path, counted in read() even for silent or unknown paths; tests use it to prove
    // that the cache, not the network, answered.
    QHash<QString, int> hits;

    // Ends the requests it never answered: the client gives them up, and the test waits until
    // their connections are closed (so Qt's network thread is done with them) before it ends.
    void hang_up()
    {
        // findChildren() searches the application's object tree recursively, so replies are found
        // however deep their owner sits.
        for (QNetworkReply* reply : QCoreApplication::instance()->findChildren<QNetworkReply*>()) {
            if (!reply->isFinished())
                reply->abort();
        }
        // Closing takes turns of the event loop, hence the wait. With no sockets at all, all_of is
        // true at once.
        EXPECT_TRUE(wait_until([this] {
            const auto sockets = findChildren<QTcpSocket*>();
            return std::all_of(sockets.begin(), sockets.end(),
                               [](QTcpSocket* s) { return s->state() == QAbstractSocket::UnconnectedState; });
        }));
        drain_events();
    }

private:
    void read(QTcpSocket* socket)
    {
        // A request may arrive in pieces, so bytes are collected per socket until the blank line
        // that ends the headers.
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // "GET /silent.png HTTP/1.1" splits into three parts, and the second is the path. A
        // malformed line gives an empty path, which is answered like an unknown one.
        const QList<QByteArray> request_line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffer.clear();
        const QString path = request_line.size() > 1 ? QString::fromLatin1(request_line[1]) : QString();
        ++hits[path];
        // value() with a default answers unlisted paths with 404 and, unlike operator[], adds no
        // entry to the map.
        const Answer answer = answers.value(path, Answer{404, "not here"});
        if (answer.silent)
            return;
        // The length is that of the body actually sent, so even a truncated picture is a complete
        // HTTP answer and can fail only when it is decoded.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
                           " X\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                           "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        // disconnectFromHost() waits until the written bytes are sent before it closes, so the
        // reply is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

QByteArray fixture_bytes(const QString& name)
{
    QFile file(QString::fromStdString(media_fixture_dir()) + "/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// A 100x100 widget with an opaque green fill, so a pure green pixel in a snapshot means that no
// picture covers it.
std::unique_ptr<ImageWidget> remote(const QString& address)
{
    Layers::ComputedStyle s;
    s.fill = "#ff00ff00";
    s.fit = "Contain";
    s.resolved_source = address.toStdString();
    auto image = std::make_unique<ImageWidget>(s);
    image->resize(100, 100);
    return image;
}

TEST(RemoteImage, DownloadPaintsAndTheCacheServesTheNextWidget)
{
    ImageServer server;
    // The cache outlives each test, so every test uses its own path prefix and cannot be served a
    // picture another one fetched.
    server.answers["/cache/wide.png"] = {200, fixture_bytes("wide.png")};
    const QString address = server.url("/cache/wide.png");

    auto first = remote(address);
    // The reply needs the event loop, which has not run since the widget was made, so the loading
    // state can be checked without a race.
    EXPECT_TRUE(first->loading);
    EXPECT_TRUE(first->pixmap.isNull());
    EXPECT_EQ(snapshot(first.get()).pixelColor(20, 50), QColor(0, 255, 0));
    ASSERT_TRUE(wait_until([&] { return !first->loading; }));
    ASSERT_FALSE(first->pixmap.isNull());
    const QImage shot = snapshot(first.get());
    // Contain scales the 200x100 picture to 100x50; x 20 and 80 fall in its left and right halves,
    // which differ in colour.
    EXPECT_TRUE(reddish(shot.pixelColor(20, 50)));
    EXPECT_TRUE(bluish(shot.pixelColor(80, 50)));
    EXPECT_FALSE(cached_remote_image(address).isNull());

    auto second = remote(address);
    // Checked before any event is processed: the cache has to fill the widget while it is being
    // constructed.
    EXPECT_FALSE(second->loading);
    EXPECT_EQ(second->natural_size(), QSize(200, 100));
    drain_events();
    EXPECT_EQ(server.hits.value("/cache/wide.png"), 1);
}

TEST(RemoteImage, BadAnswersLeaveTheBackgroundAndAreRetried)
{
    ImageServer server;
    // Three ways to fail: bytes that are no picture, a picture cut short, and a valid picture
    // under status 404, which must be refused for its status alone.
    server.answers["/bad/garbage.png"] = {200, QByteArray(3000, 'g')};
    server.answers["/bad/truncated.png"] = {200, fixture_bytes("truncated.png")};
    server.answers["/bad/missing.png"] = {404, fixture_bytes("wide.png")};
    for (const QString path : {"/bad/garbage.png", "/bad/truncated.png", "/bad/missing.png"}) {
        const QString address = server.url(path);
        auto image = remote(address);
        ASSERT_TRUE(wait_until([&] { return !image->loading; })) << path.toStdString();
        EXPECT_TRUE(image->pixmap.isNull()) << path.toStdString();
        EXPECT_TRUE(cached_remote_image(address).isNull()) << path.toStdString();
        EXPECT_EQ(snapshot(image.get()).pixelColor(50, 50), QColor(0, 255, 0)) << path.toStdString();

        // Setting the same source again starts a new request because the widget is no longer
        // loading and nothing was cached, which brings the hits to 2.
        image->set_source(address.toStdString());
        EXPECT_TRUE(image->loading) << path.toStdString();
        ASSERT_TRUE(wait_until([&] { return !image->loading; })) << path.toStdString();
        EXPECT_EQ(server.hits.value(path), 2) << path.toStdString();
    }
}

TEST(RemoteImage, AServerThatNeverAnswersLeavesTheWidgetLoading)
{
    ImageServer server;
    server.answers["/silent.png"] = {200, {}, true};
    auto image = remote(server.url("/silent.png"));
    // Waiting for the hit shows that the request reached the server, so the widget is still
    // loading for want of an answer and not of a connection.
    ASSERT_TRUE(wait_until([&] { return server.hits.value("/silent.png") == 1; }));
    drain_events();
    EXPECT_TRUE(image->loading);
    // Busy: the same source is not asked for twice.
    image->set_source(server.url("/silent.png").toStdString());
    drain_events();
    EXPECT_EQ(server.hits.value("/silent.png"), 1);
    EXPECT_EQ(snapshot(image.get()).pixelColor(50, 50), QColor(0, 255, 0));
    // The widget goes first, so the reply that hang_up() aborts no longer has a widget to update.
    image.reset();
    server.hang_up();
}

TEST(RemoteImage, AReplyForAnOldSourceIsCachedButNotShown)
{
    ImageServer server;
    server.answers["/stale/wide.png"] = {200, fixture_bytes("wide.png")};
    server.answers["/stale/next.png"] = {200, {}, true};
    const QString old_address = server.url("/stale/wide.png");

    auto image = remote(old_address);
    // The source changes before the event loop runs, so the first reply is certain to arrive when
    // the widget already wants another picture.
    image->set_source(server.url("/stale/next.png").toStdString());
    ASSERT_TRUE(wait_until([&] { return !cached_remote_image(old_address).isNull(); }));
    EXPECT_TRUE(image->pixmap.isNull());
    // The new source is never answered, so a widget that stopped loading here would have taken the
    // old reply for its own.
    EXPECT_TRUE(image->loading);

    // Going back to the old address now comes straight from the cache.
    image->set_source(old_address.toStdString());
    EXPECT_FALSE(image->loading);
    EXPECT_FALSE(image->pixmap.isNull());
    EXPECT_EQ(server.hits.value("/stale/wide.png"), 1);
    server.hang_up();
}

TEST(RemoteImage, AWidgetDestroyedBeforeTheReplyReceivesNothing)
{
    ImageServer server;
    server.answers["/gone/wide.png"] = {200, fixture_bytes("wide.png")};
    const QString address = server.url("/gone/wide.png");
    // The widget dies with its request still under way. The cache fills all the same, so the
    // download does not depend on the widget's life.
    remote(address).reset();
    ASSERT_TRUE(wait_until([&] { return !cached_remote_image(address).isNull(); }));
    // Gives late events a chance to run; a delivery to the destroyed widget would show as a crash,
    // not as a failed check.
    drain_events();
}

}  // namespace
}  // namespace Pelora::Desktop
