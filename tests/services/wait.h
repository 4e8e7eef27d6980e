#pragma once

// Runs the event loop until `done` holds. The cap only keeps a broken test from hanging the
// suite; nothing depends on how long the wait takes.

#include <QTest>

template <typename Predicate> bool wait_until(Predicate done)
{
    return QTest::qWaitFor(done, 60000);
}
