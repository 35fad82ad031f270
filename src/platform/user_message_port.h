#pragma once

#include <QString>

/// Tells the user something in a message box of the main window.
class UserMessagePort {
public:
    virtual ~UserMessagePort() = default;

    /// Shows a short Japanese message and returns when the user has closed it.
    virtual void showMessage(const QString &text) = 0;
};
