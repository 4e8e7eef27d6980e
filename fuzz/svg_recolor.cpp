// Hostile SVG text through recolouring: never a crash or a hang, the output is UTF-8, an empty
// colour changes nothing, and a text without any fill or stop colour comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QString>

#include "fuzz_require.h"
#include "svg/recolor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the colour: the style system only ever hands over its own "#aarrggbb"
    // texts, or nothing.
    static const std::string colors[] = {"#ff112233", "#80ffffff", "#00000000", ""};
    const std::string color = size ? colors[data[0] % std::size(colors)] : std::string();
    const QByteArray bytes(reinterpret_cast<const char*>(data) + (size ? 1 : 0),
                           static_cast<qsizetype>(size ? size - 1 : 0));
    const QString text = QString::fromUtf8(bytes);

    const QByteArray once = Pelora::recolor_svg(text, color);
    require(QString::fromUtf8(once).toUtf8() == once);
    if (color.empty() ||
        (!text.contains(u"fill", Qt::CaseInsensitive) && !text.contains(u"stop", Qt::CaseInsensitive)))
        require(once == text.toUtf8());
    return 0;
}
