#pragma once

#include <QString>

/// The open-file dialog `CommonDialog1` of the main window.
class OpenFileDialogPort {
public:
    virtual ~OpenFileDialogPort() = default;

    /// Shows the modal dialog with a filter text of "description|patterns|" pairs, the
    /// first pair selected, and returns the full path of the chosen file, or the empty
    /// text when the user cancelled. UI thread only.
    virtual QString showOpen(const QString &filterText) = 0;
};
