#include "desktop/image_widget.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "svg/document.h"
#include "svg/icon_files.h"
#include "svg/recolor.h"

namespace Pelora::Desktop {

namespace {

constexpr int frame_interval_ms = 16;
// A server that never answers would otherwise keep the widget loading for good, and a loading
// widget never retries its source.
constexpr int remote_timeout_ms = 30000;

// Every successful download, for the whole run. Never freed, so no pixmap outlives the
// application object in a static destructor.
QHash<QString, QPixmap>& remote_cache()
{
    static auto* cache = new QHash<QString, QPixmap>;
    return *cache;
}

QNetworkAccessManager* network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

bool is_remote(const std::string& text)
{
    return text.starts_with("http://") || text.starts_with("https://");
}

}  // namespace

QPixmap cached_remote_image(const QString& address)
{
    return remote_cache().value(address);
}

ImageWidget::ImageWidget(const Layers::ComputedStyle& value)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    style = value;
    update();
    set_source(style.resolved_source);
}

ImageWidget::~ImageWidget() = default;

bool ImageWidget::is_animated() const
{
    return animation_ && animation_->is_animated();
}

void ImageWidget::apply_style(const Layers::ComputedStyle& value)
{
    const bool recolour = value.text_color != style.text_color;
    style = value;
    if (renderer_.isValid() && recolour)
        render_frame();
    update();
}

void ImageWidget::set_source(const std::string& text)
{
    if (text == source && (!pixmap.isNull() || loading || renderer_.isValid()))
        return;
    source = text;
    clear();
    if (text.empty()) {
        update();
        return;
    }
    if (is_remote(text)) {
        const QString address = QString::fromStdString(text);
        const auto cached = remote_cache().constFind(address);
        if (cached != remote_cache().constEnd()) {
            pixmap = *cached;
            update();
            return;
        }
        loading = true;
        fetch(address);
        update();
        return;
    }
    const QString path = resolve_media_path(text);
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        load_svg(path);
    else if (!path.isEmpty())
        pixmap.load(path);
    update();
}

QSize ImageWidget::natural_size() const
{
    return renderer_.isValid() ? renderer_.defaultSize() : pixmap.size();
}

void ImageWidget::clear()
{
    loading = false;
    pixmap = QPixmap();
    if (frame_timer_) {
        frame_timer_->stop();
        frame_timer_->deleteLater();
        frame_timer_ = nullptr;
    }
    animation_.reset();
    svg_text.clear();
    if (renderer_.isValid())
        renderer_.load(QByteArray());
}

void ImageWidget::fetch(const QString& address)
{
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(remote_timeout_ms);
    QNetworkReply* reply = network()->get(request);
    // The reply is its own context so that it is released and cached even when the widget that
    // asked is gone; the widget itself is reached only through the guard.
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, widget = QPointer<ImageWidget>(this), address, text = address.toStdString()] {
                         reply->deleteLater();
                         QPixmap decoded;
                         const bool ok = reply->error() == QNetworkReply::NoError &&
                                         decoded.loadFromData(reply->readAll());
                         if (ok)
                             remote_cache().insert(address, decoded);
                         if (!widget || widget->source != text)
                             return;
                         widget->loading = false;
                         if (ok) {
                             widget->pixmap = decoded;
                             widget->update();
                         }
                     });
}

void ImageWidget::load_svg(const QString& path)
{
    const std::optional<QByteArray> bytes = read_svg_file(path, "images");
    if (!bytes)
        return;
    svg_text = QString::fromUtf8(*bytes);
    animation_ = std::make_unique<AnimatedSvg>(svg_text.toStdString());
    if (animation_->is_animated()) {
        clock_.start();
        frame_timer_ = new QTimer(this);
        connect(frame_timer_, &QTimer::timeout, this, &ImageWidget::next_frame);
        frame_timer_->start(frame_interval_ms);
    }
    render_frame();
}

void ImageWidget::render_frame()
{
    if (svg_text.isEmpty())
        return;
    if (is_animated()) {
        shown_frame_ = current_frame();
        load_frame(QString::fromStdString(shown_frame_));
    } else {
        load_frame(svg_text);
    }
}

void ImageWidget::next_frame()
{
    // As with icons: a finished or holding animation is not parsed and painted again every tick.
    std::string frame = current_frame();
    if (frame == shown_frame_)
        return;
    shown_frame_ = std::move(frame);
    load_frame(QString::fromStdString(shown_frame_));
}

std::string ImageWidget::current_frame() const
{
    return animation_->render_at(static_cast<double>(clock_.elapsed()));
}

void ImageWidget::load_frame(const QString& text)
{
    renderer_.load(recolor_svg(text, style.text_color));
    update();
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint_background(painter, style);
    const bool contain = style.fit == "Contain" || style.fit == "Aspect";
    const QSize svg_size = renderer_.isValid() ? renderer_.defaultSize() : QSize();
    if (!svg_size.isEmpty())
        renderer_.render(&painter, fitted_rect(svg_size, size(), contain));
    else if (!pixmap.isNull())
        painter.drawPixmap(fitted_rect(pixmap.size(), size(), contain), pixmap, QRectF(pixmap.rect()));
}

}  // namespace Pelora::Desktop
