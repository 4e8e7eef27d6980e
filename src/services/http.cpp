#include "services/http.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "model/app.h"
#include "services/request_checks.h"

namespace Pelora {
namespace {

constexpr int default_transfer_timeout_ms = 30000;

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QNetworkReply* send(QNetworkAccessManager& manager, const HttpRequest& request, int timeout_ms)
{
    QNetworkRequest qrequest(QUrl(QString::fromStdString(request.url), QUrl::TolerantMode));
    qrequest.setTransferTimeout(timeout_ms);
    if (!request.content_type.empty())
        qrequest.setHeader(QNetworkRequest::ContentTypeHeader, bytes(request.content_type));
    for (const auto& [name, value] : request.headers)
        qrequest.setRawHeader(bytes(name), bytes(value));

    const std::string& method = request.method;
    if (method.empty() || method == "GET")
        return manager.get(qrequest);
    if (method == "POST")
        return manager.post(qrequest, bytes(request.body));
    if (method == "DELETE")
        return manager.deleteResource(qrequest);
    return manager.sendCustomRequest(qrequest, bytes(method), bytes(request.body));
}

HttpResponse read_response(QNetworkReply& reply)
{
    HttpResponse response;
    response.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.isReadable())
        response.body = reply.readAll().toStdString();
    if (reply.error() != QNetworkReply::NoError && response.status == 0)
        response.error = reply.errorString().toStdString();
    return response;
}

}  // namespace

void install_qt_http(PApp& app)
{
    install_qt_http(app, default_transfer_timeout_ms);
}

void install_qt_http(PApp& app, int transfer_timeout_ms)
{
    // Owned by the application object, so it outlives every reply it creates.
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    app.set_http_hook(
        [&app, manager, transfer_timeout_ms](const HttpRequest& request, PApp::HttpCompletion done) {
            const auto complete = [&app, done = std::move(done)](const HttpResponse& response) {
                if (done)
                    done(response);
                if (app.render_hook)
                    app.render_hook();
            };
            if (std::string fault = request_fault(request.method, request.headers, request.content_type);
                !fault.empty()) {
                // Refused like a failed connection, and just as asynchronously.
                QTimer::singleShot(0, manager, [complete, fault = std::move(fault)] {
                    complete({0, {}, fault});
                });
                return;
            }
            QNetworkReply* reply = send(*manager, request, transfer_timeout_ms);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, complete] {
                const HttpResponse response = read_response(*reply);
                reply->deleteLater();
                complete(response);
            });
        });
}

}  // namespace Pelora
