#include "playback/media_types.h"

#include <QStringList>

namespace {
// The extension of a path's file name, without the dot; empty when it has none.
QString extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return {};
    return path.mid(dot + 1);
}
} // namespace

bool isSoundOnlyFile(const QString &path)
{
    static const QStringList kSoundOnly{
        QStringLiteral("mpa"),  QStringLiteral("mp2"), QStringLiteral("mp3"),
        QStringLiteral("wma"),  QStringLiteral("aif"), QStringLiteral("aiff"),
        QStringLiteral("aifc"), QStringLiteral("au"),  QStringLiteral("snd"),
        QStringLiteral("mid"),  QStringLiteral("rmi")};
    return kSoundOnly.contains(extensionOf(path), Qt::CaseInsensitive);
}

bool isPlaylistFile(const QString &path)
{
    static const QStringList kPlaylists{QStringLiteral("asx"), QStringLiteral("wax"),
                                        QStringLiteral("ram")};
    return kPlaylists.contains(extensionOf(path), Qt::CaseInsensitive);
}
