#include "desktop/cover_art_file.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

QString CoverArtFile::defaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/korvel");
}

CoverArtFile::CoverArtFile(QString folder) : m_folder(std::move(folder)) {}

CoverArtFile::~CoverArtFile()
{
    clear();
}

void CoverArtFile::clear()
{
    remove();
    // Left when another window still keeps its picture there.
    if (!m_folder.isEmpty())
        QDir().rmdir(m_folder);
}

QString CoverArtFile::show(const QByteArray &picture, const QString &type)
{
    if (!m_path.isEmpty() && picture.size() == m_picture.size() &&
        (picture.constData() == m_picture.constData() || picture == m_picture))
        return m_url;
    remove();
    if (picture.isEmpty() || m_folder.isEmpty() || !makeFolder())
        return QString();
    // A new name for each picture: a desktop that keeps pictures by address shows the new one.
    const QString path = QStringLiteral("%1/cover-%2-%3.%4")
                             .arg(m_folder)
                             .arg(QCoreApplication::applicationPid())
                             .arg(++m_written)
                             .arg(type == QStringLiteral("image/png") ? QStringLiteral("png")
                                                                      : QStringLiteral("jpg"));
    QFile file(path);
    // Never through a file that is there already; readable by the user alone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QString();
    const bool written = file.write(picture) == picture.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(path);
        return QString();
    }
    m_picture = picture;
    m_path = path;
    m_url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    return m_url;
}

void CoverArtFile::remove()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
    m_url.clear();
    m_picture.clear();
}

bool CoverArtFile::makeFolder() const
{
    QDir().mkpath(m_folder);
    // Ours alone: a folder of another user, or a link to elsewhere, is not written into.
    const QFileInfo info(m_folder);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::geteuid())
        return false;
    return QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
}
