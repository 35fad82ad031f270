/*
 * Writes a handler's uncaught failure to stderr and flushes it at once.
 */
#include "platform/event_guard.h"

#include <cstdio>

void reportEventFailure(const char *event, const char *reason)
{
    std::fprintf(stderr, "korvel: %s failed: %s\n", event, reason);
    std::fflush(stderr);
}
