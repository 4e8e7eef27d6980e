#pragma once

// Waiting on the view's animations by their own signals, and finding the running ones.

#include <QAbstractAnimation>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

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

}  // namespace Pelora::Testing
