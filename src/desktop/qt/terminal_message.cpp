/*
 * Tells whether standard error is a terminal, and prints messages there, prefixed and flushed at
 * once.
 */
#include "desktop/qt/terminal_message.h"

#include <cstdio>

#include <unistd.h>

bool startedFromTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void TerminalMessage::showMessage(const QString &text)
{
    std::fprintf(stderr, "korvel: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}
