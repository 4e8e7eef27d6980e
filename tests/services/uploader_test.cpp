// The uploader against a real HTTP server that takes the multipart body apart. The file dialog
// is replaced through the installer's seam, except in one test that drives the real dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "dialog_driving.h"
#include "local_http_server.h"
#include "model/app.h"
#include "services/uploader.h"
#include "support/qt_print.h"
#include "wait.h"

namespace Pelora {
namespace {

using PeloraTest::CannedResponse;
using PeloraTest::LocalHttpServer;
using PeloraTest::RawHeaders;
using PeloraTest::ReceivedRequest;

// Sends files through the app's upload hook to a loopback server, then parses the received
// multipart body so that headers and file bytes can be compared as they arrived. The fixture swaps
// the file dialog for a lambda that records caption and filter and returns a path, where an empty
// path means cancel. Its upload() helper starts one upload and waits for the result and, where one
// is due, the render after it. The last two tests open the real dialog, which a timer has to
// answer because the upload call does not return while it is open.
const QString pixel_png = QStringLiteral(PELORA_FIXTURES "/services/pixel.png");

QByteArray read_file(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

struct FormPart {
    RawHeaders headers;
    QByteArray body;

    // Compares names without regard to case and returns the first match. A missing header gives an
    // empty array, the same as a header with an empty value.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// Splits a multipart/form-data body at the boundary named in its Content-Type.
std::vector<FormPart> parse_form(const ReceivedRequest& request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    // A body that cannot be parsed gives an empty list, here and in the loop below, so a caller's
    // check for one part fails instead of reading half a form.
    if (!type.startsWith("multipart/form-data") || at < 0)
        return {};
    // Skips the 9 characters of "boundary=" and takes the rest of the header, so an unquoted
    // boundary must be the last parameter.
    QByteArray boundary = type.mid(at + 9);
    // For "abc" in quotes the closing quote is at index 4, so 3 characters are taken from index 1.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    std::vector<FormPart> parts;
    qsizetype pos = request.body.indexOf(delimiter);
    // At the top of each round `pos` stands on the first dash of a delimiter.
    while (pos >= 0) {
        pos += delimiter.size();
        // The delimiter that ends the form is followed by two dashes instead of a line break.
        if (request.body.mid(pos, 2) == "--")
            break;
        pos += 2;  // CRLF after the delimiter
        const qsizetype head_end = request.body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, so it is part of the search
        // text and stays out of the body. Line breaks inside the file's own bytes are kept.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, head_end);
        if (head_end < 0 || next < 0)
            return {};
        FormPart part;
        // Splitting at the line feed leaves a carriage return on each line but the last, whose
        // line break is already cut off at head_end.
        for (const QByteArray& line : request.body.mid(pos, head_end - pos).split('\n')) {
            const QByteArray clean = line.endsWith('\r') ? line.chopped(1) : line;
            const qsizetype colon = clean.indexOf(':');
            part.headers.emplace_back(clean.left(colon), clean.mid(colon + 1).trimmed());
        }
        // The 4 skips the blank line that ends the headers; subtracting it again keeps the length
        // right.
        part.body = request.body.mid(head_end + 4, next - head_end - 4);
        parts.push_back(part);
        // Steps over the line break only, so that the next round starts on the delimiter itself.
        pos = next + 2;
    }
    return parts;
}

class UploaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads `choose` and `chosen` when a file is asked for, so a case can set them
        // after SetUp.
        install_qt_uploader(app, [this](const QString& caption, const QString& filter) {
            captions.push_back(caption);
            filters.push_back(filter);
            return choose ? choose() : chosen;
        });
        app.set_render_hook([this] { ++renders; });
        server.set_response(CannedResponse{201, R"({"id":"abc"})", {}, false});
    }

    // Runs one upload and waits for its completion and the render that follows it.
    UploadResult upload(const std::string& method = "POST", const std::string& accept = "image/png",
                        const HeaderList& headers = {}, const std::string& field = "file")
    {
        std::optional<UploadResult> result;
        // Renders are counted from here, so a case can call upload() several times.
        const int renders_before = renders;
        app.upload_hook(method, accept, server.url("/upload").toStdString(), headers, field,
                        [&](const UploadResult& r) { result = r; });
        EXPECT_TRUE(wait_until([&] { return result.has_value(); }));
        // A cancelled dialog or an unreadable file ends without a render, and waiting for one
        // would run into the cap of wait_until.
        if (result && !result->cancelled && result->error != "Couldn't open the selected file.")
            EXPECT_TRUE(wait_until([&] { return renders > renders_before; }));
        return result.value_or(UploadResult{});
    }

    PApp app;
    LocalHttpServer server;
    QTemporaryDir dir;
    QString chosen = pixel_png;
    // When set, it is called in place of `chosen`, so a case can act at the moment the dialog
    // would be open.
    std::function<QString()> choose;
    std::vector<QString> captions, filters;
    int renders = 0;
};

TEST_F(UploaderTest, PngArrivesAsOneFormPartForAnyVerb)
{
    for (const std::string method : {"POST", "PUT"}) {
        SCOPED_TRACE(method);
        // The server keeps the requests of both rounds, so each round counts from where it began.
        const std::size_t before = server.requests().size();
        const UploadResult result =
            upload(method, "image/png", {{"Authorization", "Bearer t0k"}, {"X-Trace", "7"}});
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.status, 201);
        EXPECT_EQ(result.body, R"({"id":"abc"})");
        EXPECT_EQ(result.error, "");

        ASSERT_EQ(server.requests().size(), before + 1);
        const ReceivedRequest& request = server.requests().back();
        EXPECT_EQ(request.method, QByteArray::fromStdString(method));
        EXPECT_EQ(request.target, "/upload");
        EXPECT_EQ(request.header("Authorization"), "Bearer t0k");
        EXPECT_EQ(request.header("X-Trace"), "7");
        const std::vector<FormPart> parts = parse_form(request);
        ASSERT_EQ(parts.size(), 1u) << request.body.left(400).toStdString();
        // The form carries the bare file name, without the directories of the chosen path.
        EXPECT_EQ(parts[0].header("Content-Disposition"), R"(form-data; name="file"; filename="pixel.png")");
        EXPECT_EQ(parts[0].header("Content-Type"), "image/png");
        EXPECT_EQ(parts[0].body, read_file(pixel_png));
    }
}

// Neither the ".data" ending nor the empty accept hint points to an image, so the PNG bytes have
// to decide.
TEST_F(UploaderTest, MimeTypeComesFromContentWhenTheNameSaysNothing)
{
    chosen = dir.filePath("snapshot.data");
    ASSERT_TRUE(QFile::copy(pixel_png, chosen));
    upload("POST", "", {}, "picture");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::vector<FormPart> parts = parse_form(server.requests()[0]);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].header("Content-Type"), "image/png");
    EXPECT_EQ(parts[0].header("Content-Disposition"),
              R"(form-data; name="picture"; filename="snapshot.data")");
}

// A file name may hold quotes and line breaks; they must not end the header or add new ones.
TEST_F(UploaderTest, FileNamesCannotWriteTheirOwnHeaders)
{
    const QString hostile = QString::fromUtf8("a\"b\r\nX-Injected: 1\xe5\x9b\xbe.png");
    chosen = dir.filePath(hostile);
    // Needs a file system that allows quotes and line breaks in names.
    ASSERT_TRUE(QFile::copy(pixel_png, chosen));
    upload("POST", "image/png", {}, "up\"load");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::vector<FormPart> parts = parse_form(server.requests()[0]);
    ASSERT_EQ(parts.size(), 1u);
    // A raw line break in the name would make parse_form see X-Injected as a header of its own.
    EXPECT_EQ(parts[0].header("X-Injected"), "");
    // The quote becomes %22 and the line break %0D%0A, in the field name as well as the file name,
    // while the non-ASCII character stays as plain UTF-8.
    EXPECT_EQ(parts[0].header("Content-Disposition"),
              "form-data; name=\"up%22load\"; filename=\"a%22b%0D%0AX-Injected: 1\xe5\x9b\xbe.png\"");
    EXPECT_EQ(parts[0].body, read_file(pixel_png));
}

TEST_F(UploaderTest, FilterFollowsTheAcceptHint)
{
    // A hint gets its own filter only when it names one known kind. A list of two kinds, an
    // unknown type and upper case all fall back to every file.
    const std::pair<std::string, QString> cases[] = {
        {"image/png", "Images (*.jpg *.jpeg *.png *.webp *.gif);;All files (*)"},
        {"image/*", "Images (*.jpg *.jpeg *.png *.webp *.gif);;All files (*)"},
        {"video/mp4", "Videos (*.mp4 *.webm *.mov);;All files (*)"},
        {"image/png,video/mp4", "All files (*)"},
        {"", "All files (*)"},
        {"application/pdf", "All files (*)"},
        {"IMAGE/PNG", "All files (*)"},
    };
    // An empty choice cancels each upload, so just the arguments given to the dialog are tested.
    chosen.clear();
    for (const auto& [accept, filter] : cases) {
        SCOPED_TRACE(accept);
        filters.clear();
        captions.clear();
        upload("POST", accept);
        ASSERT_EQ(filters.size(), 1u);
        EXPECT_EQ(filters[0], filter);
        EXPECT_EQ(captions[0], "Choose a file");
    }
}

TEST_F(UploaderTest, CancelSendsNothing)
{
    chosen.clear();
    const UploadResult result = upload();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.error, "");
    // Gives a request that was sent by mistake the chance to arrive before the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(renders, 0);
}

TEST_F(UploaderTest, FileThatVanishedAfterTheDialogIsReported)
{
    // Returns a path whose file is already deleted. The path is not empty, so this counts as a
    // failed open and not as a cancel.
    choose = [this] {
        const QString path = dir.filePath("gone.png");
        QFile::copy(pixel_png, path);
        QFile::remove(path);
        return path;
    };
    const UploadResult result = upload();
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "Couldn't open the selected file.");
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(renders, 0);

    chosen = dir.path();  // a directory cannot be read as a file either
    EXPECT_EQ(upload().error, "Couldn't open the selected file.");
}

TEST_F(UploaderTest, HttpErrorsAndTransportFailures)
{
    // An answer with an error status is still an answer: status and body are passed on and `error`
    // stays empty. The refused connection below is the reverse, with status 0 and a text in
    // `error`.
    server.set_response(CannedResponse{500, "disk full", {}, false});
    const UploadResult failed = upload();
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "disk full");
    EXPECT_EQ(failed.error, "");

    quint16 closed_port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed_port = probe.serverPort();
    }
    std::optional<UploadResult> refused;
    // Calls the hook directly because upload() always targets the running server.
    app.upload_hook("POST", "", "http://127.0.0.1:" + std::to_string(closed_port) + "/", {}, "file",
                    [&](const UploadResult& r) { refused = r; });
    ASSERT_TRUE(wait_until([&] { return refused.has_value(); }));
    EXPECT_FALSE(refused->cancelled);
    EXPECT_EQ(refused->status, 0);
    EXPECT_FALSE(refused->error.empty());
}

// Line breaks in the verb or a header would let them write headers or requests of their own.
TEST_F(UploaderTest, UnsafeRequestsAreRefusedBeforeTheDialog)
{
    // The first two cases have a bad verb. The others use a valid one, with a line break in a
    // header value and a space in a header name.
    const std::pair<std::string, HeaderList> cases[] = {
        {"POST\r\nX-Evil: 1", {}},
        {"", {}},
        {"POST", {{"X-A", "1\r\nX-Evil: 2"}}},
        {"POST", {{"Bad Name", "1"}}},
    };
    for (const auto& [method, headers] : cases) {
        SCOPED_TRACE(method);
        std::optional<UploadResult> result;
        app.upload_hook(method, "", server.url().toStdString(), headers, "file",
                        [&](const UploadResult& r) { result = r; });
        // There is no wait here: a refusal has to be reported before the hook returns.
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->cancelled);
        EXPECT_EQ(result->status, 0);
        EXPECT_EQ(result->error,
                  method.empty() || method != "POST" ? "invalid HTTP method" : "invalid HTTP header");
    }
    QCoreApplication::processEvents();
    // The dialog replacement records a filter on each call, so an empty list proves that no file
    // was asked for.
    EXPECT_TRUE(filters.empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(renders, 0);
}

TEST_F(UploaderTest, EmptyCompletionStillUploadsAndRenders)
{
    app.upload_hook("POST", "", server.url("/quiet").toStdString(), {}, "file", nullptr);
    // Without a completion callback the render is the one sign that the upload has ended.
    ASSERT_TRUE(wait_until([&] { return renders == 1; }));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(parse_form(server.requests()[0]).size(), 1u);
}

// The one test with the real dialog: it is found while open, inspected and answered.
TEST(UploaderDialog, RealDialogOffersTheFilterAndItsChoiceIsUploaded)
{
    // Does not use the fixture, whose SetUp would replace the dialog.
    PApp app;
    install_qt_uploader(app);
    LocalHttpServer server;
    QTemporaryDir dir;
    const QString file = dir.filePath("chosen.png");
    ASSERT_TRUE(QFile::copy(pixel_png, file));

    QString title;
    QStringList name_filters;
    int file_mode = -1;
    QTimer poll;
    // The dialog runs its own event loop inside upload_hook, so the test's next lines cannot reach
    // it. The timer fires in that loop and looks again every 10 ms until the dialog is the active
    // modal widget.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped first, so that a tick during the steps below cannot answer the dialog twice.
        poll.stop();
        // Copied while the dialog is open, since the checks run after it has closed.
        title = dialog->windowTitle();
        name_filters = dialog->nameFilters();
        file_mode = dialog->fileMode();
        type_file_name(*dialog, file);
        press_accept(*dialog);
    });
    poll.start(10);

    std::optional<UploadResult> result;
    app.upload_hook("POST", "image/png", server.url("/real").toStdString(), {}, "file",
                    [&](const UploadResult& r) { result = r; });
    EXPECT_EQ(title, "Choose a file");
    // The dialog splits the single filter string at ";;", which gives two entries.
    EXPECT_EQ(name_filters, (QStringList{"Images (*.jpg *.jpeg *.png *.webp *.gif)", "All files (*)"}));
    EXPECT_EQ(file_mode, QFileDialog::ExistingFile);
    ASSERT_TRUE(wait_until([&] { return result.has_value(); }));
    // No response was set in this test, so 200 is the server's own default.
    EXPECT_EQ(result->status, 200);
    ASSERT_EQ(server.requests().size(), 1u);
    const std::vector<FormPart> parts = parse_form(server.requests()[0]);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].header("Content-Disposition"), R"(form-data; name="file"; filename="chosen.png")");
    EXPECT_EQ(parts[0].body, read_file(pixel_png));
}

TEST(UploaderDialog, ClosingTheRealDialogCancels)
{
    PApp app;
    install_qt_uploader(app);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            dialog->reject();
        }
    });
    poll.start(10);
    std::optional<UploadResult> result;
    // The dialog is cancelled before anything is sent, so nothing has to listen at this address.
    app.upload_hook("POST", "video/webm", "http://127.0.0.1:1/", {}, "file",
                    [&](const UploadResult& r) { result = r; });
    // The cancel is reported before the hook returns, so no wait is needed.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->cancelled);
}

}  // namespace
}  // namespace Pelora
