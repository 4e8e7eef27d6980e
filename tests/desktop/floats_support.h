#pragma once

// Waiting on the view's animations by their own signals, finding the running ones and reading what
// they produced.

#include <QAbstractAnimation>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstddef>
#include <vector>

namespace Pelora::Testing {

// Runs the event loop until `animation` emits finished; false when it stopped without finishing
// or never did. The guard only keeps a broken animation from hanging the suite.
inline bool wait_finished(QAbstractAnimation* animation)
{
    if (!animation)
        return false;
    QPointer<QAbstractAnimation> alive(animation);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(animation, &QAbstractAnimation::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(animation, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (alive && animation->state() != QAbstractAnimation::Stopped)
        loop.exec();
    return finished;
}

// The value animations running as direct children of `parent` (slides live under the root,
// collapse animations under the collapsing widget).
inline std::vector<QVariantAnimation*> running_animations(QObject* parent)
{
    std::vector<QVariantAnimation*> running;
    for (auto* animation : parent->findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly))
        if (animation->state() == QAbstractAnimation::Running)
            running.push_back(animation);
    return running;
}

// Lets the event loop run for a while, so that anything a stopped animation would still do has
// its chance to happen.
inline void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every value a running animation produces, as read from `read` right after the view saw it.
template <class Read> std::vector<double> record(QVariantAnimation* animation, Read read)
{
    std::vector<double> seen;
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [&seen, read] { seen.push_back(read()); });
    wait_finished(animation);
    return seen;
}

inline bool monotone(const std::vector<double>& values, bool falling)
{
    for (std::size_t i = 1; i < values.size(); ++i)
        if (falling ? values[i] > values[i - 1] : values[i] < values[i - 1])
            return false;
    return true;
}

}  // namespace Pelora::Testing
