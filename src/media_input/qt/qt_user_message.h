#pragma once

#include "platform/user_message_port.h"

class QWidget;

/// Messages to the user as a modal message box over the main window.
class QtUserMessage : public UserMessagePort {
public:
    explicit QtUserMessage(QWidget *mainWindow);

    void showMessage(const QString &text) override;

private:
    QWidget *m_mainWindow;
};
