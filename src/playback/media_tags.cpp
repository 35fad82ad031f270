#include "playback/media_tags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>

#include "platform/local_path.h"
#include "playback/media_tags_formats.h"

namespace tags {

QByteArray Source::read(qint64 offset, qint64 count)
{
    if (offset < 0 || offset >= m_size || count <= 0)
        return QByteArray();
    count = std::min({count, m_size - offset, m_left});
    if (count <= 0)
        return QByteArray();
    m_left -= count;
    return readAt(offset, count);
}

quint64 bigEndian(QByteArrayView b, qsizetype at, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<quint8>(b[at + i]);
    return v;
}

quint64 littleEndian(QByteArrayView b, qsizetype at, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b[at + i]);
    return v;
}

QString cleaned(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    text = text.trimmed();
    if (text.size() > kTagTextLimit) {
        text.truncate(kTagTextLimit);
        // Never end on half of a surrogate pair.
        if (text.back().isHighSurrogate())
            text.chop(1);
        text = text.trimmed();
    }
    return text;
}

QString utf16(QByteArrayView bytes)
{
    // A byte order mark says which; without one, the byte order most writers used.
    QStringConverter::Encoding order = QStringConverter::Utf16LE;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<quint8>(bytes[0]);
        const auto b1 = static_cast<quint8>(bytes[1]);
        if (b0 == 0xfe && b1 == 0xff) {
            order = QStringConverter::Utf16BE;
            bytes = bytes.sliced(2);
        } else if (b0 == 0xff && b1 == 0xfe) {
            bytes = bytes.sliced(2);
        }
    }
    bytes.truncate(bytes.size() & ~qsizetype(1));
    return QStringDecoder(order, QStringDecoder::Flag::Stateless)(bytes);
}

QString utf16be(QByteArrayView bytes)
{
    return QStringDecoder(QStringConverter::Utf16BE, QStringDecoder::Flag::Stateless)(
        bytes.first(bytes.size() & ~qsizetype(1)));
}

// " / " rather than "、": the names are as often Latin as Japanese, and it is how ID3v2.3
// taggers joined artists into one frame, so both kinds of file show alike.
void addArtist(MediaTags &tags, const QString &name)
{
    const QString artist = cleaned(name);
    if (artist.isEmpty() || tags.artists.contains(artist) || tags.artists.size() >= kTagArtistLimit)
        return;
    tags.artists << artist;
    tags.artist = cleaned(tags.artists.join(QStringLiteral(" / ")));
}

QString pictureType(QByteArrayView data)
{
    if (data.startsWith("\xff\xd8\xff"))
        return QStringLiteral("image/jpeg");
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("image/png");
    return QString();
}

void offerCover(MediaTags &tags, bool &front, const Picture &picture)
{
    const QString type = pictureType(picture.data);
    if (type.isEmpty() || front || (!tags.cover.isEmpty() && picture.kind != kFrontCover))
        return;
    tags.cover = picture.data.toByteArray();
    tags.coverType = type;
    front = picture.kind == kFrontCover;
}

namespace {
class MemorySource : public Source {
public:
    explicit MemorySource(QByteArrayView bytes) : Source(bytes.size()), m_bytes(bytes) {}

protected:
    QByteArray readAt(qint64 offset, qint64 count) override
    {
        return m_bytes.sliced(offset, count).toByteArray();
    }

private:
    QByteArrayView m_bytes;
};

class FileSource : public Source {
public:
    FileSource(int fd, qint64 size) : Source(size), m_fd(fd) {}

protected:
    QByteArray readAt(qint64 offset, qint64 count) override
    {
        QByteArray out;
        while (out.size() < count) {
            const qsizetype had = out.size();
            out.resize(count);
            const ssize_t got = ::pread(m_fd, out.data() + had, size_t(count - had), offset + had);
            out.resize(had + std::max<ssize_t>(got, 0));
            if (got <= 0)
                break;
        }
        return out;
    }

private:
    int m_fd;
};

// What the first bytes show the file to be decides its reader, whatever its name says.
MediaTags readFrom(Source &source)
{
    const QByteArray head = source.read(0, 64);
    MediaTags found;
    if (isId3v2(head))
        found = readId3v2(source);
    else if (head.startsWith("fLaC"))
        found = readFlac(source);
    else if (head.startsWith("OggS"))
        found = readOgg(source);
    else if (isMp4(head))
        found = readMp4(source);
    else if (isMatroska(head))
        found = readMatroska(source);
    else if (isAsf(head))
        found = readAsf(source);
    if (mayEndWithId3v1(head))
        addId3v1(found, source);
    return found;
}
} // namespace
} // namespace tags

namespace {
// Shift_JIS lead bytes of the JIS X 0208 rows and of the vendor extensions Windows added;
// the user-defined rows in between hold nothing a tag would carry.
bool shiftJisLead(quint8 b)
{
    return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xef) || (b >= 0xfa && b <= 0xfc);
}

bool shiftJisTrail(quint8 b)
{
    return b >= 0x40 && b <= 0xfc && b != 0x7f;
}

// Valid Shift_JIS with at least one double-byte character.
bool looksShiftJis(QByteArrayView bytes)
{
    bool doubleByte = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<quint8>(bytes[i]);
        if (b < 0x80 || (b >= 0xa1 && b <= 0xdf)) // ASCII, half-width katakana
            continue;
        if (!shiftJisLead(b) || i + 1 >= bytes.size() ||
            !shiftJisTrail(static_cast<quint8>(bytes[i + 1])))
            return false;
        doubleByte = true;
        ++i;
    }
    return doubleByte;
}

// Latin-1 text has no C1 control codes (0x80-0x9F, which Shift_JIS uses for kana and most
// kanji), and a word seldom has two accented letters side by side.
bool plausibleLatin1(QByteArrayView bytes)
{
    bool lastHigh = false;
    for (const char c : bytes) {
        const auto b = static_cast<quint8>(c);
        if (b >= 0x80 && b <= 0x9f)
            return false;
        const bool high = b >= 0xa0;
        if (high && lastHigh)
            return false;
        lastHigh = high;
    }
    return true;
}
} // namespace

QString latin1OrShiftJis(QByteArrayView bytes)
{
    if (looksShiftJis(bytes) && !plausibleLatin1(bytes)) {
        // The Windows form of Shift_JIS, which Japanese taggers wrote.
        QStringDecoder decoder("windows-31j");
        const QString text = decoder(bytes);
        if (!decoder.hasError() && !text.isEmpty())
            return text;
    }
    return QString::fromLatin1(bytes);
}

MediaTags readTags(QByteArrayView file)
{
    tags::MemorySource source(file);
    return tags::readFrom(source);
}

QString taggedName(const MediaTags &tags)
{
    if (tags.title.isEmpty())
        return QString();
    if (tags.artist.isEmpty())
        return tags.title;
    return QStringLiteral("%1 — %2").arg(tags.title, tags.artist);
}

MediaTags readFileTags(const QString &path)
{
    const QByteArray name = localPathBytes(path);
    if (name.isEmpty() || name.contains('\0'))
        return {};
    // Never wait on a FIFO or a device that a playlist names: regular files only.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    MediaTags found;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        tags::FileSource source(fd, info.st_size);
        found = tags::readFrom(source);
    }
    ::close(fd);
    return found;
}

void readFileTagsLater(const QString &path, QObject *context,
                       std::function<void(const MediaTags &)> done)
{
    QThreadPool::globalInstance()->start(
        [path, guard = QPointer<QObject>(context), done = std::move(done)]() mutable {
            const MediaTags tags = readFileTags(path);
            QCoreApplication *app = QCoreApplication::instance();
            if (!app)
                return;
            // The context is looked at on the UI thread only, where it is destroyed.
            QMetaObject::invokeMethod(
                app,
                [tags, guard = std::move(guard), done = std::move(done)] {
                    if (guard)
                        done(tags);
                },
                Qt::QueuedConnection);
        });
}
