#include "svg/recolor.h"

#include <QRegularExpression>

#include <algorithm>

namespace Pelora {
namespace {

const QRegularExpression& exclude_pattern()
{
    static const QRegularExpression re(QStringLiteral(R"re(<!--\s*exclude\s*=\s*"([^"]+)"\s*-->)re"));
    return re;
}

const QRegularExpression& shape_pattern()
{
    static const QRegularExpression re(QStringLiteral(R"re(<(path|circle|rect|ellipse)\b[^>]*>)re"));
    return re;
}

const QRegularExpression& id_pattern()
{
    static const QRegularExpression re(QStringLiteral(R"re(id\s*=\s*"([^"]*)")re"));
    return re;
}

const QRegularExpression& fill_pattern()
{
    static const QRegularExpression re(QStringLiteral(R"re(fill\s*=\s*"([^"]*)")re"));
    return re;
}

const QRegularExpression& gradient_reference_pattern()
{
    static const QRegularExpression re(QStringLiteral(R"re(fill\s*[:=]\s*"?\s*url\(\s*#([^)\s]+))re"));
    return re;
}

const QRegularExpression& gradient_pattern()
{
    static const QRegularExpression re(
        QStringLiteral(
            R"re(<(?:linear|radial)Gradient\b[^>]*\bid\s*=\s*"([^"]*)"[^>]*>.*?</(?:linear|radial)Gradient>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression& stop_style_pattern()
{
    static const QRegularExpression re(QStringLiteral(R"re((stop-color\s*:\s*)([^;"']+))re"));
    return re;
}

const QRegularExpression& stop_attribute_pattern()
{
    static const QRegularExpression re(QStringLiteral(R"re((stop-color\s*=\s*")([^"]*)("))re"));
    return re;
}

bool is_hex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QSet<QString> excluded_ids(const QString& text)
{
    QSet<QString> ids;
    auto matches = exclude_pattern().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        for (const auto& part : match.captured(1).split(u' ', Qt::SkipEmptyParts))
            ids.insert(part);
    }
    return ids;
}

// Every match of the pattern in text becomes what the function makes of it.
template <typename Rewrite>
QString replace_matches(const QString& text, const QRegularExpression& pattern, Rewrite rewrite)
{
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += rewrite(match);
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

}  // namespace

QString svg_color_text(const std::string& color)
{
    QString text = QString::fromStdString(color);
    if (text.size() == 9 && text.front() == u'#' && std::all_of(text.begin() + 1, text.end(), is_hex))
        return u'#' + text.mid(3);
    return text;
}

QByteArray recolor_svg(const QString& svg_text, const std::string& color)
{
    if (color.empty())
        return svg_text.toUtf8();
    const QString fill = QStringLiteral("fill=\"") + svg_color_text(color) + u'"';
    // Each pattern needs its literal word, so tags without it skip that match (this runs 60 times
    // a second per animated icon).
    const QSet<QString> excluded = svg_text.contains(u"exclude") ? excluded_ids(svg_text) : QSet<QString>{};
    QSet<QString> gradients;

    QString out;
    out.reserve(svg_text.size() + 64);
    qsizetype last = 0;
    auto tags = shape_pattern().globalMatch(svg_text);
    while (tags.hasNext()) {
        const auto match = tags.next();
        const QStringView tag = match.capturedView(0);
        out += QStringView(svg_text).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        if (!excluded.isEmpty()) {
            const QStringView id = id_pattern().match(tag).capturedView(1);
            if (!id.isEmpty() && excluded.contains(id.toString())) {
                out += tag;
                continue;
            }
        }
        if (!tag.contains(u"fill")) {
            out += tag;
            continue;
        }
        if (tag.contains(u"url(")) {
            if (const auto reference = gradient_reference_pattern().match(tag); reference.hasMatch()) {
                gradients.insert(reference.captured(1));
                out += tag;
                continue;
            }
        }
        const auto existing = fill_pattern().match(tag);
        if (existing.hasMatch() && existing.capturedView(1) != u"none") {
            out += tag.left(existing.capturedStart());
            out += fill;
            out += tag.mid(existing.capturedEnd());
        } else {
            out += tag;
        }
    }
    out += QStringView(svg_text).mid(last);
    if (!gradients.isEmpty())
        out = recolor_gradients(out, gradients, color);
    return out.toUtf8();
}

QString recolor_gradients(const QString& text, const QSet<QString>& gradient_ids, const std::string& color)
{
    const QString colour = svg_color_text(color);
    return replace_matches(text, gradient_pattern(), [&](const QRegularExpressionMatch& gradient) {
        if (!gradient_ids.contains(gradient.captured(1)))
            return gradient.captured(0);
        const QString styled =
            replace_matches(gradient.captured(0), stop_style_pattern(),
                            [&](const QRegularExpressionMatch& m) { return m.captured(1) + colour; });
        return replace_matches(styled, stop_attribute_pattern(), [&](const QRegularExpressionMatch& m) {
            return m.captured(1) + colour + m.captured(3);
        });
    });
}

}  // namespace Pelora
