/*
 * Judges a local file from its status alone, turns a problem into the text shown to the user,
 * formats play times and sorts names by extension. checkMediaFile runs its tests in a fixed order
 * and the first that fails decides, so a missing file is never reported as Unreadable or a folder
 * as Empty. The extension helpers compare case-insensitively against fixed lists built once.
 */
#include "playback/media_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include "platform/local_path.h"

MediaProblem checkMediaFile(const QString &path)
{
    const QByteArray native = localPathBytes(path);
    struct stat st {};
    // An empty path is Missing without calling stat; stat follows symbolic links, so a link to a
    // regular file is judged as that file.
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0)
        return MediaProblem::Missing;
    if (S_ISDIR(st.st_mode))
        return MediaProblem::Folder;
    if (!S_ISREG(st.st_mode))
        return MediaProblem::NotRegularFile;
    // Permission is asked of the system rather than learnt by opening, so nothing here can block
    // on the file.
    if (::access(native.constData(), R_OK) != 0)
        return MediaProblem::Unreadable;
    // Reached only for a readable regular file, where a size of zero means nothing to decode.
    if (st.st_size == 0)
        return MediaProblem::Empty;
    return MediaProblem::None;
}

QString cannotPlayMessage(const QString &path, MediaProblem problem)
{
    QString reason;
    QString advice;
    switch (problem) {
    case MediaProblem::None:
        return {};
    case MediaProblem::Missing:
        reason = QStringLiteral("ファイルが見つかりません");
        advice = QStringLiteral("場所を確かめてください。");
        break;
    case MediaProblem::Folder:
        reason = QStringLiteral("フォルダーです");
        advice = QStringLiteral("フォルダーの追加を使ってください。");
        break;
    case MediaProblem::NotRegularFile:
        reason = QStringLiteral("通常のファイルではありません");
        advice = QStringLiteral("メディアファイルを選んでください。");
        break;
    case MediaProblem::Unreadable:
        reason = QStringLiteral("読み取りが許可されていません");
        advice = QStringLiteral("ファイルのアクセス権を確かめてください。");
        break;
    case MediaProblem::Empty:
        reason = QStringLiteral("ファイルが空です");
        advice = QStringLiteral("別のファイルを選んでください。");
        break;
    case MediaProblem::Undecodable:
        reason = QStringLiteral("形式が不明か、ファイルが壊れています");
        advice = QStringLiteral("別のファイルを選んでください。");
        break;
    case MediaProblem::NoPlayableItem:
        reason = QStringLiteral("再生できる項目がありません");
        advice = QStringLiteral("プレイリストの中身を確かめてください。");
        break;
    }
    // A path ending in '/' has an empty file name, so the whole path is shown instead.
    QString name = displayPath(QFileInfo(path).fileName());
    if (name.isEmpty())
        name = displayPath(path);
    return QStringLiteral("再生できません: %1（%2）\n%3").arg(name, reason, advice);
}

QString formatPlayTime(qint64 milliseconds)
{
    // Zero and negative times clamp to 0. For example, 3725000 ms gives 3725 s, so h=1, m=2, s=5
    // and the result is "1:02:05".
    const qint64 seconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    // Under an hour the minutes are not padded: 65000 ms shows as "1:05".
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

namespace {
// The extension of a path's file name, without the dot; empty when it has none.
QString extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot followed later by '/' belongs to a folder name, so "/a.b/c" has no extension; "x."
    // gives an empty one.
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
    // Case is ignored, so "SONG.MP3" counts as sound only.
    return kSoundOnly.contains(extensionOf(path), Qt::CaseInsensitive);
}

bool isPlaylistFile(const QString &path)
{
    static const QStringList kPlaylists{QStringLiteral("asx"), QStringLiteral("wax"),
                                        QStringLiteral("ram")};
    return kPlaylists.contains(extensionOf(path), Qt::CaseInsensitive);
}
