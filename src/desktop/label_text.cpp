#include "desktop/label_text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace Pelora::Desktop {

namespace {

// The measurements kept, bounded by two generations: when the newer one fills up it becomes the
// older one, and what the older one held is dropped unless it was asked for meanwhile.
struct TextKey {
    QString text;
    QFont font;
    // Fonts compare equal across screens of different resolutions, where they measure apart.
    qreal dpi;
    int flags;  // whole_text: the whole-text shaping; else the metrics' flags
    int width;
    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.dpi, key.flags, key.width);
}

constexpr int whole_text = -1;

class TextMeasures {
public:
    static TextMeasures& shared()
    {
        static TextMeasures measures;
        if (measures.app != qGuiApp) {
            // A new application may have other fonts; fonts added or removed may measure
            // differently.
            measures.forget();
            measures.app = qGuiApp;
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                             [] { measures.forget(); });
        }
        return measures;
    }

    // Long texts rarely repeat, and would make the kept texts large.
    static bool worth_keeping(const QString& text) { return text.size() <= 200; }

    std::optional<TextMeasure> find(const TextKey& key)
    {
        if (auto it = newer.constFind(key); it != newer.cend())
            return *it;
        auto it = older.constFind(key);
        if (it == older.cend())
            return std::nullopt;
        const TextMeasure measure = *it;
        keep(key, measure);
        return measure;
    }

    void keep(const TextKey& key, const TextMeasure& measure)
    {
        if (newer.size() >= generation) {
            older = std::move(newer);
            newer = {};
        }
        newer.insert(key, measure);
    }

private:
    void forget()
    {
        newer.clear();
        older.clear();
    }

    static constexpr qsizetype generation = 2048;
    QHash<TextKey, TextMeasure> newer;
    QHash<TextKey, TextMeasure> older;
    const QGuiApplication* app = nullptr;
};

TextKey whole_text_key(const QString& text, const QFont& font)
{
    return {text, font, QFontMetricsF(font).fontDpi(), whole_text, 0};
}

}  // namespace

int label_text_alignment(const QString& text, Qt::Alignment alignment, bool wrap)
{
    // A label keeps tab expansion and word wrap among its alignment bits and lays its text out in
    // the text's own direction.
    const int align = static_cast<int>(alignment) | Qt::TextExpandTabs | (wrap ? Qt::TextWordWrap : 0);
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    return static_cast<int>(QStyle::visualAlignment(direction, QFlag(align)));
}

QColor label_text_colour(const QString& color, double opacity, const QWidget* parent, const QWidget* label)
{
    QColor k = color.isEmpty() ? QColor() : QColor::fromString(color);
    if (opacity < 1 && !k.isValid())
        k = (parent ? parent->palette() : QApplication::palette(label)).color(QPalette::WindowText);
    if (k.isValid() && opacity < 1)
        k.setAlphaF(k.alphaF() * std::max(opacity, 0.0));
    return k;
}

QSize label_text_size(const QFont& font, const QString& text, int flags, int width)
{
    const QFontMetrics metrics(font);
    if (!TextMeasures::worth_keeping(text))
        return metrics.boundingRect(0, 0, width, 2000, flags, text).size();
    const TextKey key{text, font, metrics.fontDpi(), flags, width};
    TextMeasures& measures = TextMeasures::shared();
    if (const std::optional<TextMeasure> known = measures.find(key))
        return known->size;
    TextMeasure measure;
    measure.size = metrics.boundingRect(0, 0, width, 2000, flags, text).size();
    measures.keep(key, measure);
    return measure.size;
}

std::optional<TextMeasure> known_whole_text(const QString& text, const QFont& font)
{
    if (!TextMeasures::worth_keeping(text))
        return std::nullopt;
    return TextMeasures::shared().find(whole_text_key(text, font));
}

void keep_whole_text(const QString& text, const QFont& font, const TextMeasure& measure)
{
    if (TextMeasures::worth_keeping(text))
        TextMeasures::shared().keep(whole_text_key(text, font), measure);
}

void draw_label_text(QPainter& painter, const QWidget* widget, const QRect& rect, int alignment,
                     const QString& text, const QColor& colour)
{
    // The very calls a label makes for a plain text, with the colour put into a passing copy of
    // the palette instead of one of its own.
    QStyleOption option;
    option.initFrom(widget);
    if (colour.isValid())
        option.palette.setColor(QPalette::WindowText, colour);
    const int flags =
        alignment | (text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    widget->style()->drawItemText(&painter, rect, flags, option.palette, widget->isEnabled(), text,
                                  widget->foregroundRole());
}

}  // namespace Pelora::Desktop
