#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "media_input/last_folder.h"
#include "media_input/open_file_dialog_port.h"

class QWidget;

/// CommonDialog1 as Qt's own file dialog: its name filters match in any case, where the
/// desktop's native dialogs match case-sensitively. It does not list files whose names are
/// not UTF-8: Qt's directory iterator skips them before its model sees them, and the dialog
/// refuses a chosen path that Qt cannot stat. The add-folder command still adds them.
/// It starts in the folder last used in this run (shared with the folder dialog through
/// lastFolder), and at home before that.
class QtOpenFileDialog : public OpenFileDialogPort {
public:
    explicit QtOpenFileDialog(
        QWidget *owner, std::shared_ptr<LastFolder> lastFolder = std::make_shared<LastFolder>());

    QString showOpen(const QString &filterText) override;

    /// The Qt name filters of a "description|patterns|" filter text, one per pair.
    static QStringList nameFilters(const QString &filterText);

private:
    QWidget *m_owner;
    std::shared_ptr<LastFolder> m_lastFolder;
};
