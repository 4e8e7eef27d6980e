/*
 * Sends one user-chosen file as a multipart form and reports the outcome through a completion. A
 * request passes through the header checks, the file choice and the reading of the file, and each
 * of these can end it early with a completion called before the hook returns. Once sent, the reply
 * owns the form, and its finished signal produces the result later from the event loop. The
 * application model is captured by reference, so it must outlive the replies in flight.
 */
#include "services/uploader.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <string>

#include "model/app.h"
#include "services/request_checks.h"

namespace Pelora {
namespace {

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A file type narrows the choice only when it is the sole one of the two accepted: "image/png"
// gives the image filter, while "image/png,video/mp4" falls through to all files. The match is on
// the prefix, so "image/png" still offers the other image types listed.
QString filter_for(const std::string& accept)
{
    const bool images = accept.find("image/") != std::string::npos;
    const bool videos = accept.find("video/") != std::string::npos;
    if (images && !videos)
        return QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.gif);;All files (*)");
    if (videos && !images)
        return QStringLiteral("Videos (*.mp4 *.webm *.mov);;All files (*)");
    return QStringLiteral("All files (*)");
}

// A quote or line break inside a quoted header parameter would end the parameter or the header
// early and let a file name write its own headers; such bytes are percent-encoded the way
// browsers encode them in form uploads.
QByteArray quoted_parameter(const QByteArray& value)
{
    // For example, the name a"b.png becomes a%22b.png, and UTF-8 bytes pass through unchanged.
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

QHttpMultiPart* form_with_file(const QString& path, const QByteArray& contents, const std::string& field_name)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    part.setHeader(QNetworkRequest::ContentTypeHeader, mime.toUtf8());
    // Set as raw bytes so that a file name outside Latin-1 keeps its UTF-8 form.
    part.setRawHeader("Content-Disposition",
                      "form-data; name=\"" + quoted_parameter(bytes(field_name)) + "\"; filename=\"" +
                          quoted_parameter(QFileInfo(path).fileName().toUtf8()) + "\"");
    // The body is held in memory as part of the form, so the file itself need not stay open during
    // the transfer.
    part.setBody(contents);
    form->append(part);
    return form;
}

// An error text is set only when no HTTP status arrived, such as after a refused connection. A 404
// answer keeps its status and body and leaves the error empty, so callers must look at the status
// too.
UploadResult read_result(QNetworkReply& reply)
{
    UploadResult result;
    result.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply that failed may already be closed, and reading a closed device makes Qt print a
    // warning.
    if (reply.isReadable())
        result.body = reply.readAll().toStdString();
    if (reply.error() != QNetworkReply::NoError && result.status == 0)
        result.error = reply.errorString().toStdString();
    return result;
}

void upload(PApp& app, QNetworkAccessManager& manager, const ChooseUploadFile& choose,
            const std::string& method, const std::string& accept, const std::string& url,
            const HeaderList& headers, const std::string& field_name, const PApp::UploadCompletion& done)
{
    // A request that could not be sent safely is refused before the user picks anything.
    std::string fault =
        method.empty() ? std::string("invalid HTTP method") : request_fault(method, headers, {});
    // request_fault lets an empty method pass, so it is turned into a fault separately above; an
    // upload has no default verb.
    if (!fault.empty()) {
        UploadResult refused;
        refused.error = std::move(fault);
        if (done)
            done(refused);
        return;
    }
    const QString path = choose(QStringLiteral("Choose a file"), filter_for(accept));
    // An empty path means the user backed out, which is reported by its own flag and not as an
    // error.
    if (path.isEmpty()) {
        UploadResult cancelled;
        cancelled.cancelled = true;
        if (done)
            done(cancelled);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        UploadResult failed;
        failed.error = "Couldn't open the selected file.";
        if (done)
            done(failed);
        return;
    }
    const QByteArray contents = file.readAll();
    file.close();

    QNetworkRequest request(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
    for (const auto& [name, value] : headers)
        request.setRawHeader(bytes(name), bytes(value));
    // Large uploads may take minutes without the server saying anything.
    request.setTransferTimeout(0);

    QHttpMultiPart* form = form_with_file(path, contents, field_name);
    QNetworkReply* reply = manager.sendCustomRequest(request, bytes(method), form);
    // The form must live as long as the transfer reads from it. As a child of the reply it is
    // destroyed together with it.
    form->setParent(reply);
    // The completion is copied into the handler, because the reference received here refers to the
    // hook's own parameter, which is gone by the time the reply finishes.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &app, done] {
        const UploadResult result = read_result(*reply);
        // Deletion is deferred to the event loop, since the reply is still emitting the signal
        // being handled.
        reply->deleteLater();
        if (done)
            done(result);
        // Rendering comes after the completion so that the view shows whatever state the
        // completion changed.
        if (app.render_hook)
            app.render_hook();
    });
}

}  // namespace

void install_qt_uploader(PApp& app)
{
    install_qt_uploader(app, [](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, QString(), filter);
    });
}

// The chooser is called on the hook's own call and must return a path, or an empty string for a
// cancelled choice; passing another one replaces the dialog without touching the transfer.
void install_qt_uploader(PApp& app, ChooseUploadFile choose)
{
    // Owned by the application object, so it outlives every reply it creates.
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    app.set_upload_hook([&app, manager, choose = std::move(choose)](
                            const std::string& method, const std::string& accept, const std::string& url,
                            const HeaderList& headers, const std::string& field_name,
                            PApp::UploadCompletion done) {
        upload(app, *manager, choose, method, accept, url, headers, field_name, done);
    });
}

}  // namespace Pelora
