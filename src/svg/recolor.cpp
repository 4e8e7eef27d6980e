#include "svg/recolor.h"

#include <QRegularExpression>

#include <algorithm>
#include <string_view>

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

// A literal word that a pattern needs: when the text lacks it, that pattern is not run. Animated
// icons recolour every 16 ms; on short tags this plain search is cheaper than QString's.
bool contains_word(QStringView text, std::u16string_view word)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()))
               .find(word) != std::u16string_view::npos;
}

using MatchOptions = QRegularExpression::MatchOptions;

// Whether the text is well-formed UTF-16: a branch-free pass unless it holds surrogates.
bool is_valid_utf16(QStringView text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const std::size_t size = std::size_t(text.size());
    unsigned surrogates = 0;  // an integer reduction, so the compiler vectorises the pass
    for (std::size_t i = 0; i < size; ++i)
        surrogates |= unsigned((units[i] & 0xF800) == 0xD800);
    if (surrogates == 0)
        return true;
    for (std::size_t i = 0; i < size; ++i) {
        if ((units[i] & 0xF800) != 0xD800)
            continue;
        if (units[i] >= 0xDC00 || i + 1 == size || (units[i + 1] & 0xFC00) != 0xDC00)
            return false;
        ++i;
    }
    return true;
}

// PCRE validates a subject's UTF-16 before each match, which here costs about a fifth of the
// whole rewrite. The texts are validated once instead and, only when valid, matched without the
// check (matching invalid text unchecked is undefined). Text cut from valid text at match
// boundaries and joined with the valid colour stays valid.
MatchOptions match_options(QStringView text, QStringView colour)
{
    return is_valid_utf16(text) && is_valid_utf16(colour)
               ? QRegularExpression::DontCheckSubjectStringMatchOption
               : QRegularExpression::NoMatchOption;
}

QRegularExpressionMatch first_match(const QRegularExpression& pattern, QStringView text, MatchOptions options)
{
    return pattern.match(text, 0, QRegularExpression::NormalMatch, options);
}

// Every match of pattern in text, left to right, as the global walk finds them.
template <typename Visit>
void for_each_match(const QString& text, const QRegularExpression& pattern, MatchOptions options, Visit visit)
{
    auto matches = pattern.globalMatch(text, 0, QRegularExpression::NormalMatch, options);
    while (matches.hasNext())
        visit(matches.next());
}

// The text with every match of pattern replaced by what rewrite appends in its place.
template <typename Rewrite>
QString replace_matches(const QString& text, const QRegularExpression& pattern, MatchOptions options,
                        Rewrite rewrite)
{
    QString out;
    out.reserve(text.size() + 64);
    qsizetype last = 0;
    for_each_match(text, pattern, options, [&](const QRegularExpressionMatch& match) {
        out += QStringView(text).mid(last, match.capturedStart() - last);
        rewrite(out, match);
        last = match.capturedEnd();
    });
    out += QStringView(text).mid(last);
    return out;
}

QSet<QString> excluded_ids(const QString& text, MatchOptions options)
{
    QSet<QString> ids;
    for_each_match(text, exclude_pattern(), options, [&](const QRegularExpressionMatch& match) {
        for (const auto part : match.capturedView(1).split(u' ', Qt::SkipEmptyParts))
            ids.insert(part.toString());
    });
    return ids;
}

// One gradient element's text with both forms of its stop colours set to the colour.
QString recolor_stops(const QString& gradient, QStringView colour, MatchOptions options)
{
    const QString styled = replace_matches(gradient, stop_style_pattern(), options,
                                           [&](QString& out, const QRegularExpressionMatch& m) {
                                               out += m.capturedView(1);
                                               out += colour;
                                           });
    return replace_matches(styled, stop_attribute_pattern(), options,
                           [&](QString& out, const QRegularExpressionMatch& m) {
                               out += m.capturedView(1);
                               out += colour;
                               out += m.capturedView(3);
                           });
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
    const QString colour = svg_color_text(color);
    const QStringView text(svg_text);
    const MatchOptions options = match_options(text, colour);
    const QSet<QString> excluded =
        contains_word(text, u"exclude") ? excluded_ids(svg_text, options) : QSet<QString>{};
    QSet<QString> gradients;

    QString out;
    out.reserve(text.size() + 64);
    qsizetype last = 0;
    for_each_match(svg_text, shape_pattern(), options, [&](const QRegularExpressionMatch& match) {
        const QStringView tag = match.capturedView(0);
        out += text.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        if (!excluded.isEmpty()) {
            const QStringView id = first_match(id_pattern(), tag, options).capturedView(1);
            if (!id.isEmpty() && excluded.contains(id.toString())) {
                out += tag;
                return;
            }
        }
        // Every fill pattern needs the word, and a gradient reference needs "url(" as well.
        if (!contains_word(tag, u"fill")) {
            out += tag;
            return;
        }
        if (contains_word(tag, u"url(")) {
            if (const auto reference = first_match(gradient_reference_pattern(), tag, options);
                reference.hasMatch()) {
                gradients.insert(reference.captured(1));
                out += tag;
                return;
            }
        }
        const auto existing = first_match(fill_pattern(), tag, options);
        if (existing.hasMatch() && existing.capturedView(1) != u"none") {
            out += tag.left(existing.capturedStart());
            out += u"fill=\"";
            out += colour;
            out += u'"';
            out += tag.mid(existing.capturedEnd());
        } else {
            out += tag;
        }
    });
    out += text.mid(last);
    if (!gradients.isEmpty())
        out = recolor_gradients(out, gradients, color);
    return out.toUtf8();
}

QString recolor_gradients(const QString& text, const QSet<QString>& gradient_ids, const std::string& color)
{
    const QString colour = svg_color_text(color);
    const MatchOptions options = match_options(text, colour);
    return replace_matches(text, gradient_pattern(), options,
                           [&](QString& out, const QRegularExpressionMatch& gradient) {
                               if (gradient_ids.contains(gradient.captured(1)))
                                   out += recolor_stops(gradient.captured(0), colour, options);
                               else
                                   out += gradient.capturedView(0);
                           });
}

}  // namespace Pelora
