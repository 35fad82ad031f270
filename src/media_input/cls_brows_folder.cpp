#include "media_input/cls_brows_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "media_input/folder_dialog_port.h"
#include "platform/local_path.h"

namespace {

// The shell's numbers for the folders a desktop user knows; everything else, 0 among them,
// starts in the home folder.
QString knownFolder(qint32 id)
{
    QStandardPaths::StandardLocation location;
    switch (id) {
    case 5:
        location = QStandardPaths::DocumentsLocation;
        break;
    case 13:
        location = QStandardPaths::MusicLocation;
        break;
    case 14:
        location = QStandardPaths::MoviesLocation;
        break;
    case 16:
        location = QStandardPaths::DesktopLocation;
        break;
    case 39:
        location = QStandardPaths::PicturesLocation;
        break;
    default:
        return QDir::homePath();
    }
    const QString folder = QStandardPaths::writableLocation(location);
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// Text crosses to the file system in its 8-bit encoding and back; bytes of a name that are
// not valid UTF-8 stay as they were.
QString throughFileSystemEncoding(const QString &text)
{
    return pathFromLocalBytes(localPathBytes(text));
}

// A returned text ends at its first NUL.
QString upToNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace

clsBrowsFolder::clsBrowsFolder(FolderDialogPort &dialog) : m_dialog(dialog) {}

QString clsBrowsFolder::rootFolder()
{
    if (!m_pUseDir)
        return knownFolder(m_pInitDir);
    if (m_pUseInitDir.isEmpty())
        return knownFolder(0);
    m_pUseInitDir = throughFileSystemEncoding(m_pUseInitDir);
    // A folder that cannot be found gives no root, which means the default one.
    return QFileInfo(m_pUseInitDir).isDir() ? m_pUseInitDir : knownFolder(0);
}

bool clsBrowsFolder::mShowDialog()
{
    BrowseInfo info;
    info.owner = m_pTarget;
    info.flags = m_pFlags;
    info.title = m_pDialogTitle;
    info.rootFolder = rootFolder();

    const std::optional<QUrl> chosen = m_dialog.browseForFolder(info);

    m_pPathName.clear();
    m_pDisplayName.clear();
    if (chosen) {
        if (chosen->isLocalFile()) {
            m_pPathName = upToNul(QDir::cleanPath(chosen->toLocalFile()));
            const QString name = QFileInfo(m_pPathName).fileName();
            m_pDisplayName = name.isEmpty() ? m_pPathName : name;
        } else {
            // A place the dialog offers that has no path on this computer.
            const QString name = chosen->fileName();
            m_pDisplayName = upToNul(name.isEmpty() ? chosen->toDisplayString() : name);
        }
    }
    return !(m_pPathName.isEmpty() && m_pDisplayName.isEmpty());
}
