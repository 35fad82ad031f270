#pragma once

#include <QString>

class FolderDialogPort;

/// The folder browser: set the properties, call mShowDialog, read pPathName and
/// pDisplayName. The results stay readable until the next mShowDialog.
class clsBrowsFolder {
public:
    explicit clsBrowsFolder(FolderDialogPort &dialog);

    /// File-system path of the chosen folder; empty after a cancel or for a choice that
    /// has no path on this computer.
    const QString &pPathName() const { return m_pPathName; }
    /// Display name of the chosen item; empty after a cancel.
    const QString &pDisplayName() const { return m_pDisplayName; }

    /// Shows the dialog and waits for the user. Returns false when nothing was chosen
    /// (both results empty), true otherwise, also for a choice without a path.
    bool mShowDialog();

    void pFlags(qint32 enumNewFlags) { m_pFlags = enumNewFlags; }
    qint32 pFlags() const { return m_pFlags; }
    void pDialogTitle(QString strNewTitle) { m_pDialogTitle = std::move(strNewTitle); }
    const QString &pDialogTitle() const { return m_pDialogTitle; }
    /// The well-known folder to start in while pUseDir is false: 0 the home folder,
    /// 5 documents, 13 music, 14 videos, 16 desktop, 39 pictures; others the home folder.
    qint32 pInitDir() const { return m_pInitDir; }
    void pInitDir(qint32 enumNewRoot) { m_pInitDir = enumNewRoot; }
    bool pUseDir() const { return m_pUseDir; }
    void pUseDir(bool booUse) { m_pUseDir = booUse; }
    /// The folder to start in while pUseDir is true; a folder that does not exist falls
    /// back to the home folder.
    const QString &pUseInitDir() const { return m_pUseInitDir; }
    void pUseInitDir(QString strNewRoot) { m_pUseInitDir = std::move(strNewRoot); }
    void pTarget(qint32 lngNewWindow) { m_pTarget = lngNewWindow; }
    qint32 pTarget() const { return m_pTarget; }

private:
    QString rootFolder();

    FolderDialogPort &m_dialog;
    qint32 m_pTarget = 0;
    qint32 m_pFlags = 0;
    QString m_pDialogTitle;
    QString m_pUseInitDir;
    qint32 m_pInitDir = 0;
    bool m_pUseDir = false;
    QString m_pPathName;
    QString m_pDisplayName;
};
