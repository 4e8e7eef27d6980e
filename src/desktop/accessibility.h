#pragma once

// What the view's widgets tell assistive technology. Buttons and check boxes are pressable boxes
// that name themselves after their caption (or their first text, or their node); images describe
// themselves by their node's name. Texts, editors and combo boxes are Qt's own labels, line edits
// and combo boxes, which need only their names set.

#include <QString>

class QWidget;

namespace Pelora::Desktop {

// Registers the interfaces with Qt's accessibility layer; later calls do nothing.
void install_accessibility();

// The name a pressable box gives itself: its accessible name when one is set, else the text of
// the first label in layout order (its caption comes first), else its node's name.
QString pressable_name(const QWidget* box);

}  // namespace Pelora::Desktop
