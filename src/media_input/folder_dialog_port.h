#pragma once

#include <optional>

#include <QString>
#include <QUrl>

/// What the folder dialog is shown with.
struct BrowseInfo {
    /// Native handle of the owner window; 0 for none.
    qint32 owner = 0;
    /// The folder the dialog starts in.
    QString rootFolder;
    /// Instruction text shown in the dialog.
    QString title;
    /// Flag word, handed over unchanged.
    qint32 flags = 0;
};

/// The desktop's folder chooser.
class FolderDialogPort {
public:
    virtual ~FolderDialogPort() = default;

    /// Shows the modal dialog and returns the chosen location (a file: URL for a folder of
    /// this computer, another scheme for a remote one), or nothing when the user cancelled.
    /// UI thread only.
    virtual std::optional<QUrl> browseForFolder(const BrowseInfo &info) = 0;
};
