#include "media_input/qt/qt_open_file_dialog.h"

#include <QDir>
#include <QFileDialog>

#include "media_input/media_patterns.h"

QtOpenFileDialog::QtOpenFileDialog(QWidget *owner) : m_owner(owner) {}

QStringList QtOpenFileDialog::nameFilters(const QString &filterText)
{
    QStringList filters;
    for (const FileFilterPair &pair : parseFileFilter(filterText))
        filters << pair.description + QStringLiteral(" (") + pair.patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    return filters;
}

QString QtOpenFileDialog::showOpen(const QString &filterText)
{
    QFileDialog dialog(m_owner, QStringLiteral("開く"));
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters(filterText));
    dialog.setDirectory(m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return QString();
    m_lastFolder = dialog.directory().absolutePath();
    return files.first();
}
