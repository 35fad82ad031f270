#include "media_input/qt/qt_folder_dialog.h"

#include <QFileDialog>
#include <QWidget>

QtFolderDialog::QtFolderDialog(std::shared_ptr<LastFolder> lastFolder)
    : m_lastFolder(std::move(lastFolder))
{}

std::optional<QUrl> QtFolderDialog::browseForFolder(const BrowseInfo &info)
{
    // Without an owner the dialog is still modal to the whole program, so no command can
    // start while it is open. The flag word has no counterpart here.
    QWidget *owner = info.owner != 0 ? QWidget::find(static_cast<WId>(info.owner)) : nullptr;
    const QStringList schemes{QStringLiteral("file"), QStringLiteral("smb"),
                              QStringLiteral("sftp"), QStringLiteral("ftp"),
                              QStringLiteral("davs"), QStringLiteral("dav")};
    QFileDialog dialog(owner, info.title);
    dialog.setObjectName(QStringLiteral("folderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setSupportedSchemes(schemes);
    dialog.setDirectoryUrl(QUrl::fromLocalFile(m_lastFolder->startIn(info.rootFolder)));
    // Qt's own dialog names the field with its word for a folder; the menus say フォルダ.
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("フォルダ:"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QUrl url = dialog.selectedUrls().value(0);
    if (url.isEmpty())
        return std::nullopt;
    if (url.isLocalFile())
        m_lastFolder->remember(url.toLocalFile());
    return url;
}
