/*
 * Produces the label and value lines of the properties window. fileRows works from the file
 * system, mediaRows from the engine's MediaDetails and tagRows from the file's tags;
 * pendingMediaRows and propertiesTitle supply the placeholder line and the window title. Before
 * any file system call, a path is turned into its exact bytes through systemPath; names are shown
 * through displayPath. A file that is missing, or that is not a regular file, counts as unreadable
 * (size -1), and then only its name and folder are given. Numbers and sizes are formatted in a
 * fixed Japanese locale.
 */
#include "shell/file_properties.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <QDateTime>
#include <QLocale>
#include <QMimeDatabase>
#include <QStringList>

#include "platform/duration_text.h"
#include "platform/local_path.h"

namespace fs = std::filesystem;

namespace {
// Labels are shared between functions; kUnknown stands for a value that could not be read, and
// kNone for a kind of track the file does not have.
const QString kName = QStringLiteral("名前");
const QString kFolder = QStringLiteral("フォルダ");
const QString kSize = QStringLiteral("サイズ");
const QString kType = QStringLiteral("種類");
const QString kModified = QStringLiteral("更新日時");
const QString kDuration = QStringLiteral("長さ");
const QString kVideo = QStringLiteral("映像");
const QString kAudio = QStringLiteral("音声");
const QString kPicture = QStringLiteral("画面サイズ");
const QString kBitRate = QStringLiteral("ビットレート");
const QString kUnknown = QStringLiteral("不明");
const QString kNone = QStringLiteral("なし");
// This many bytes from the start of the file are handed to the MIME database, so the type is
// judged by content as well as by name.
constexpr qsizetype kSniffBytes = 4096;

// The file names the system, by its exact bytes.
fs::path systemPath(const QString &path)
{
    const QByteArray bytes = localPathBytes(path);
    // The std::string is built with an explicit length, so the fs::path gets every byte of the
    // array unchanged.
    return fs::path(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QLocale displayLocale()
{
    // The locale is fixed rather than taken from the system, so digit grouping and size units look
    // the same on every machine.
    return QLocale(QLocale::Japanese, QLocale::Japan);
}

QString nameOf(const QString &path)
{
    // lastIndexOf gives -1 when there is no slash, so +1 starts at 0 and the whole path is the
    // name; "/a/b.mp3" gives "b.mp3".
    return displayPath(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

QString folderOf(const QString &path)
{
    // "b.mp3" gives an empty folder, "/b.mp3" gives "/" and "/a/b.mp3" gives "/a".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return displayPath(path.left(slash));
}

QString sizeText(qint64 bytes)
{
    const QLocale locale = displayLocale();
    const QString exact = QStringLiteral("%1 バイト").arg(locale.toString(bytes));
    // Below 1024 only the exact byte count is shown; 1536 shows a one-decimal size in 1024-based
    // units followed by the exact count in parentheses.
    if (bytes < 1024)
        return exact;
    return QStringLiteral("%1 (%2)").arg(
        locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat), exact);
}

QString typeText(const QString &path, const fs::path &file)
{
    QByteArray head(kSniffBytes, Qt::Uninitialized);
    std::ifstream in(file, std::ios::binary);
    in.read(head.data(), head.size());
    // A file shorter than 4096 bytes hits end of file and fails the stream, so gcount keeps just
    // the bytes that were read; a file that cannot be opened leaves 0 bytes, and the type then
    // rests on the name alone.
    head.resize(in ? head.size() : static_cast<qsizetype>(in.gcount()));
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(nameOf(path), head);
    const QString comment = type.comment();
    // An empty comment, or one that merely repeats the MIME name, gives the name alone; otherwise
    // the result is "comment (name)".
    if (comment.isEmpty() || comment == type.name())
        return type.name();
    return QStringLiteral("%1 (%2)").arg(comment, type.name());
}

QString modifiedText(const fs::path &file)
{
    std::error_code error;
    // The error_code overload reports failure as the unknown label rather than throwing.
    const fs::file_time_type written = fs::last_write_time(file, error);
    if (error)
        return kUnknown;
    // to_sys turns the file clock's time into system_clock time, so ms counts from the Unix epoch
    // and QDateTime shows it in local time.
    const auto systemTime = fs::file_time_type::clock::to_sys(written);
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(systemTime.time_since_epoch())
            .count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString durationText(qint64 ms)
{
    return ms < 0 ? kUnknown : formatDuration(ms);
}

QString channelsText(int channels)
{
    // Only 1 and 2 channels have names of their own; 6 gives "6" followed by the channel word.
    switch (channels) {
    case 1:
        return QStringLiteral("モノラル");
    case 2:
        return QStringLiteral("ステレオ");
    default:
        return QStringLiteral("%1 チャンネル").arg(channels);
    }
}

QString audioText(const QList<MediaDetails::AudioTrack> &tracks)
{
    QStringList parts;
    for (const auto &t : tracks) {
        QStringList extra;
        // Rate and channel count are added only when they are positive: codec "aac" at 48000 Hz
        // with 2 channels gives "aac (48000 Hz, " plus the stereo label and ")". Tracks are joined
        // with "; ".
        if (t.rate > 0)
            extra << QStringLiteral("%1 Hz").arg(t.rate);
        if (t.channels > 0)
            extra << channelsText(t.channels);
        const QString codec = t.codec.isEmpty() ? kUnknown : t.codec;
        parts << (extra.isEmpty() ? codec
                                  : QStringLiteral("%1 (%2)").arg(codec, extra.join(u", ")));
    }
    return parts.isEmpty() ? kNone : parts.join(u"; ");
}

QString videoText(const QList<MediaDetails::VideoTrack> &tracks)
{
    QStringList parts;
    for (const auto &t : tracks)
        parts << (t.codec.isEmpty() ? kUnknown : t.codec);
    return parts.isEmpty() ? kNone : parts.join(u"; ");
}

QString pictureText(const QList<MediaDetails::VideoTrack> &tracks)
{
    // The first track with both dimensions positive gives the picture size; any later tracks are
    // not looked at.
    for (const auto &t : tracks) {
        if (t.width > 0 && t.height > 0)
            return QStringLiteral("%1 × %2").arg(t.width).arg(t.height);
    }
    return kUnknown;
}

QString bitRateText(const MediaDetails &details, qint64 fileSize)
{
    // A reported rate in bits per second is rounded to the nearest kbps: 128400 gives 128.
    if (details.bitRate > 0)
        return QStringLiteral("%1 kbps").arg((details.bitRate + 500) / 1000);
    if (fileSize > 0 && details.durationMs > 0) {
        // The average comes from the size and the length: 4,000,000 bytes over 200,000 ms gives
        // 160000 bit/s, shown as 160 kbps. A size of -1 skips this.
        const qint64 average = fileSize * 8 * 1000 / details.durationMs;
        return QStringLiteral("%1 kbps (平均)").arg((average + 500) / 1000);
    }
    return kUnknown;
}
} // namespace

QList<PropertyRow> fileRows(const QString &path)
{
    // Name and folder come first in every case, even for a missing file.
    QList<PropertyRow> rows{{kName, nameOf(path)}, {kFolder, folderOf(path)}};
    const fs::path file = systemPath(path);
    const qint64 size = fileSizeOf(path);
    // Size, type and modified time all need a readable regular file, so a missing one gets a
    // status line in their place.
    if (size < 0) {
        rows << PropertyRow{QStringLiteral("状態"), QStringLiteral("ファイルが見つかりません")};
        return rows;
    }
    rows << PropertyRow{kSize, sizeText(size)} << PropertyRow{kType, typeText(path, file)}
         << PropertyRow{kModified, modifiedText(file)};
    return rows;
}

qint64 fileSizeOf(const QString &path)
{
    std::error_code error;
    const fs::path file = systemPath(path);
    // Directories and other non-regular entries give -1, and the error_code overloads never throw.
    if (!fs::is_regular_file(file, error))
        return -1;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? -1 : static_cast<qint64>(size);
}

QList<PropertyRow> mediaRows(const MediaDetails &details, qint64 fileSize)
{
    // gaveUp is checked before parsed, so a reading that gave up gets its own message whatever
    // parsed holds.
    if (details.gaveUp) {
        return {
            {QStringLiteral("メディア情報"),
             QStringLiteral("ファイルが大きすぎるか読み取りに時間がかかるため、表示できません")}};
    }
    if (!details.parsed) {
        return {{QStringLiteral("メディア情報"),
                 QStringLiteral("再生エンジンでは読み取れませんでした")}};
    }
    // A playlist file that has entries but no tracks of its own shows only its entry count.
    if (details.playlistItems > 0 && details.audio.isEmpty() && details.video.isEmpty())
        return {
            {QStringLiteral("プレイリスト"), QStringLiteral("%1 項目").arg(details.playlistItems)}};
    return {{kDuration, durationText(details.durationMs)},
            {kVideo, videoText(details.video)},
            {kAudio, audioText(details.audio)},
            {kPicture, pictureText(details.video)},
            {kBitRate, bitRateText(details, fileSize)}};
}

QList<PropertyRow> tagRows(const MediaTags &tags)
{
    QList<PropertyRow> rows;
    // The order is fixed as title, artist, album; empty values are left out, so a file with no
    // tags gives an empty list.
    for (const auto &[label, value] : {std::pair{QStringLiteral("タイトル"), tags.title},
                                       std::pair{QStringLiteral("アーティスト"), tags.artist},
                                       std::pair{QStringLiteral("アルバム"), tags.album}}) {
        if (!value.isEmpty())
            rows << PropertyRow{label, value};
    }
    return rows;
}

QList<PropertyRow> pendingMediaRows()
{
    return {{QStringLiteral("メディア情報"), QStringLiteral("調べています…")}};
}

QString propertiesTitle(const QString &path)
{
    // The title uses only the file's name, not its folder.
    return QStringLiteral("%1 のプロパティ").arg(nameOf(path));
}
