#pragma once

#include "platform/user_message_port.h"

/// True when Korvel was started from a terminal (its standard error is one), where the
/// problems of a start are printed instead of shown in a message box.
bool startedFromTerminal();

/// Messages to the user as lines on standard error.
class TerminalMessage : public UserMessagePort {
public:
    void showMessage(const QString &text) override;
};
