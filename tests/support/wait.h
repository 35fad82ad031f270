#pragma once

// The one way the tests wait for something to happen: the event loop runs meanwhile (queued
// signals, timers and deferred deletes all get through), and every limit stretches in a slower
// build.
#include <chrono>
#include <functional>

#include <QtCore/qtestsupport_core.h>
#include <QtGlobal>

// The build's own factor (tests/CMakeLists.txt sets it: larger in a sanitizer build).
#ifndef KORVEL_BUILD_TIMEOUT_SCALE
#define KORVEL_BUILD_TIMEOUT_SCALE 1
#endif

/// The factor for every limit: the test run's (KORVEL_TEST_TIMEOUT_SCALE, which ctest sets),
/// else the build's, so that a test started by hand waits as long as under ctest.
inline int timeoutScale()
{
    const int fromRun = qEnvironmentVariableIntValue("KORVEL_TEST_TIMEOUT_SCALE");
    return fromRun > 0 ? fromRun : KORVEL_BUILD_TIMEOUT_SCALE;
}

/// A limit in milliseconds, stretched by the factor.
inline int scaled(int ms)
{
    return ms * timeoutScale();
}

/// Runs the event loop until done() holds, for at most ms (scaled); whether it held.
/// done() is asked first, so nothing runs when it already holds.
[[nodiscard]] inline bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    return QTest::qWaitFor(done, scaled(ms));
}

[[nodiscard]] inline bool waitUntil(const std::function<bool()> &done,
                                    std::chrono::milliseconds limit)
{
    return waitUntil(done, int(limit.count()));
}
