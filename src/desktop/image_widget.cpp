/*
 * Loads an image from a file or a web address and paints it fitted to the widget. Setting a source
 * clears the old picture, then takes one of three paths: the shared cache, an asynchronous
 * download, or a local file read at once. SVG content lives in the frame player and raster content
 * in the pixmap, and painting and sizing ask the player first. The source text doubles as the key
 * by which a late download is matched to what the widget wants now.
 */
#include "desktop/image_widget.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace Pelora::Desktop {

namespace {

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
    // The application object owns the manager. When it is destroyed the guard turns null, so a
    // later call makes a new manager instead of returning a dangling one.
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

ImageWidget::ImageWidget(const Layers::ComputedStyle& value) : player_(this)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    style = value;
    update();
    // Runs after the style is stored, because loading an SVG reads its text colour.
    set_source(style.resolved_source);
}

ImageWidget::~ImageWidget() = default;

void ImageWidget::apply_style(const Layers::ComputedStyle& value)
{
    // Compared before the style is overwritten; afterwards the old colour is gone. Only a real
    // colour change pays for rendering the SVG frame again.
    const bool recolour = value.text_color != style.text_color;
    style = value;
    player_.set_color(style.text_color);
    if (player_.renderer().isValid() && recolour)
        player_.render_frame();
    update();
}

void ImageWidget::set_source(const std::string& text)
{
    // The same text alone is not enough to return: with no pixmap, no download under way and no
    // valid SVG, the earlier attempt failed and is repeated.
    if (text == source && (!pixmap.isNull() || loading || player_.renderer().isValid()))
        return;
    // Stored before any download starts, since the reply compares it with the address it was asked
    // for.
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
        // Only finished downloads are shared, so two widgets asking for the same new address each
        // send a request.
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
    return player_.renderer().isValid() ? player_.renderer().defaultSize() : pixmap.size();
}

void ImageWidget::clear()
{
    // A running request is not aborted; its reply still fills the cache.
    loading = false;
    pixmap = QPixmap();
    player_.clear();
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
                         // The widget may be gone or may have moved to another source; a late
                         // picture must not replace the newer one.
                         if (!widget || widget->source != text)
                             return;
                         // Reset on failure too. The pixmap then stays null, which lets the next
                         // call with the same source try again.
                         widget->loading = false;
                         if (ok) {
                             widget->pixmap = decoded;
                             widget->update();
                         }
                     });
}

void ImageWidget::load_svg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    player_.set_svg(QString::fromUtf8(file.readAll()));
    player_.set_color(style.text_color);
    // The colour is set first so that the first frame is already drawn in it.
    if (!player_.svg_text().isEmpty())
        player_.render_frame();
}

void ImageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint_background(painter, style);
    const bool contain = style.fit == "Contain" || style.fit == "Aspect";
    const QSvgRenderer& renderer = player_.renderer();
    const QSize svg_size = renderer.isValid() ? renderer.defaultSize() : QSize();
    // An SVG with an empty default size cannot be fitted, so it is not painted.
    if (!svg_size.isEmpty())
        player_.paint(painter, fitted_rect(svg_size, size(), contain));
    else if (!pixmap.isNull())
        painter.drawPixmap(fitted_rect(pixmap.size(), size(), contain), pixmap, QRectF(pixmap.rect()));
}

}  // namespace Pelora::Desktop
