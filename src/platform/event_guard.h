#pragma once

#include <exception>
#include <utility>

void reportEventFailure(const char *event, const char *reason);

/// The boundary of every event handler: a failure that no handler caught is written to
/// stderr and the event ends there, so that no failure ever ends the program.
/// Returns false when the handler failed.
template <typename Handler> bool guardEvent(const char *event, Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception &e) {
        reportEventFailure(event, e.what());
    } catch (...) {
        reportEventFailure(event, "unknown failure");
    }
    return false;
}
