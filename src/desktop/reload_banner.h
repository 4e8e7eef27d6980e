#pragma once

// A small strip along the bottom of the main window that shows why the last change of the style
// files could not be shown (live reload). It floats over the interface and hides when the
// problems are gone.

#include <QLabel>
#include <QStringList>

namespace Pelora::Desktop {

class ReloadBanner : public QLabel {
    Q_OBJECT

public:
    // Follows the size of `window`, over which it floats.
    explicit ReloadBanner(QWidget& window);

    // One line per problem; an empty list hides the banner. Nothing happens when unchanged.
    void set_problems(const QStringList& problems);
    const QStringList& problems() const { return problems_; }

    // The most lines shown; the rest is summed up in a last line.
    static constexpr int max_lines = 6;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QStringList problems_;
};

}  // namespace Pelora::Desktop
