#pragma once

#include <utility>

#include "platform/event_guard.h"

/// Runs each statement in turn; a statement that throws is reported under event, as a
/// failed event handler is (a line on stderr), then skipped, and the next one runs.
/// Used only by the handlers that must go on past a failing statement.
template <typename... Statements> void resumeNext(const char *event, Statements &&...statements)
{
    (guardEvent(event, std::forward<Statements>(statements)), ...);
}
