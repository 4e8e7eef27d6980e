// Hostile click lists (the PELORA_CLICK text): parsing never crashes, and every step it yields
// has a path of trimmed, non-empty segments and keeps its text exactly as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>
#include <QStringList>

#include "fuzz_require.h"
#include "runtime/automation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString list = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<Pelora::ClickStep> steps = Pelora::parse_click_list(list);
    require(steps.size() <= list.count(u',') + 1);
    for (const Pelora::ClickStep& step : steps) {
        for (const QString& segment : step.path) {
            require(!segment.isEmpty() && segment == segment.trimmed());
            require(!segment.contains(u'/'));
        }
        require(!step.text.contains(u','));
        require(step.enters_text || step.text.isEmpty());
        if (step.enters_text)
            require(list.contains(u'=' + step.text));
    }
    return 0;
}
