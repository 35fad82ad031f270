#include "playback/media_tags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>

#include "platform/local_path.h"

namespace {
quint32 bigEndian(QByteArrayView b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<quint8>(b[at + i]);
    return v;
}

quint32 littleEndian32(QByteArrayView b, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b[at + i]);
    return v;
}

// Seven bits a byte, the high bit always clear: ID3v2 sizes that never look like a sync.
qint64 syncSafe(QByteArrayView b, qsizetype at)
{
    qint64 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 7) | (static_cast<quint8>(b[at + i]) & 0x7f);
    return v;
}

bool syncSafeBytes(QByteArrayView b, qsizetype at)
{
    for (int i = 0; i < 4; ++i) {
        if (static_cast<quint8>(b[at + i]) & 0x80)
            return false;
    }
    return true;
}

// Undoes ID3v2 unsynchronisation: every 0xFF 0x00 was written for a 0xFF.
QByteArray resynchronised(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out.append(bytes[i]);
        if (static_cast<quint8>(bytes[i]) == 0xff && i + 1 < bytes.size() && bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

// A field as it is shown on one line: no control characters, no outer spaces, bounded.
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
    }
    return text;
}

QString decodeWith(QStringDecoder &&decoder, QByteArrayView bytes)
{
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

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

enum class Encoding { Latin1, Utf16, Utf16BE, Utf8 };

bool wide(Encoding e)
{
    return e == Encoding::Utf16 || e == Encoding::Utf16BE;
}

QString decoded(Encoding e, QByteArrayView bytes)
{
    switch (e) {
    case Encoding::Latin1:
        return latin1OrShiftJis(bytes);
    case Encoding::Utf16:
        return utf16(bytes);
    case Encoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, QStringDecoder::Flag::Stateless)(
            bytes.first(bytes.size() & ~qsizetype(1)));
    case Encoding::Utf8:
        return QString::fromUtf8(bytes);
    }
    return QString();
}

// Where the string that starts at from ends: at its terminating NUL (two for UTF-16, on a
// character boundary), or at the end.
qsizetype stringEnd(QByteArrayView bytes, qsizetype from, Encoding e)
{
    if (!wide(e)) {
        const qsizetype nul = bytes.indexOf('\0', from);
        return nul < 0 ? bytes.size() : nul;
    }
    for (qsizetype i = from; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return i;
    }
    return bytes.size();
}

qsizetype terminatorSize(Encoding e)
{
    return wide(e) ? 2 : 1;
}

// The values of a text frame: one, or several separated by NULs (ID3v2.4).
QString textFrame(QByteArrayView data)
{
    if (data.isEmpty() || static_cast<quint8>(data[0]) > 3)
        return QString();
    const auto e = static_cast<Encoding>(data[0]);
    QStringList values;
    for (qsizetype at = 1; at < data.size();) {
        const qsizetype end = stringEnd(data, at, e);
        const QString value = cleaned(decoded(e, data.sliced(at, end - at)));
        if (!value.isEmpty() && !values.contains(value))
            values << value;
        at = end + terminatorSize(e);
    }
    return cleaned(values.join(QStringLiteral(" / ")));
}

// The type a picture's own bytes show: JPEG or PNG, whatever its frame claims.
QString pictureType(QByteArrayView data)
{
    if (data.startsWith("\xff\xd8\xff"))
        return QStringLiteral("image/jpeg");
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("image/png");
    return QString();
}

constexpr quint8 kFrontCover = 3;

struct Picture {
    QByteArrayView data;
    quint8 kind = 0;
};

// Keeps the front cover, or else the first picture there is.
void offerCover(MediaTags &tags, bool &front, const Picture &picture)
{
    const QString type = pictureType(picture.data);
    if (type.isEmpty() || front || (!tags.cover.isEmpty() && picture.kind != kFrontCover))
        return;
    tags.cover = picture.data.toByteArray();
    tags.coverType = type;
    front = picture.kind == kFrontCover;
}

// APIC (2.3, 2.4): encoding, MIME type, picture type, description, data. PIC (2.2) has a
// three-letter format in place of the MIME type.
Picture pictureFrame(QByteArrayView data, bool v22)
{
    if (data.size() < 2 || static_cast<quint8>(data[0]) > 3)
        return {};
    const auto e = static_cast<Encoding>(data[0]);
    qsizetype at = 1;
    if (v22) {
        at += 3;
    } else {
        const qsizetype nul = data.indexOf('\0', at);
        if (nul < 0)
            return {};
        at = nul + 1;
    }
    if (at >= data.size())
        return {};
    const auto kind = static_cast<quint8>(data[at++]);
    at = stringEnd(data, at, e) + terminatorSize(e);
    if (at >= data.size())
        return {};
    return {data.sliced(at), kind};
}

void id3Frame(MediaTags &tags, bool &front, QByteArrayView id, QByteArrayView data)
{
    if (id == "TIT2" || id == "TT2") {
        if (tags.title.isEmpty())
            tags.title = textFrame(data);
    } else if (id == "TPE1" || id == "TP1") {
        if (tags.artist.isEmpty())
            tags.artist = textFrame(data);
    } else if (id == "TALB" || id == "TAL") {
        if (tags.album.isEmpty())
            tags.album = textFrame(data);
    } else if (id == "APIC" || id == "PIC") {
        offerCover(tags, front, pictureFrame(data, id == "PIC"));
    }
}

bool frameIdChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr qsizetype kId3HeaderSize = 10;

MediaTags readId3v2(QByteArrayView head)
{
    MediaTags tags;
    if (head.size() < kId3HeaderSize || !syncSafeBytes(head, 6))
        return tags;
    const int major = static_cast<quint8>(head[3]);
    const auto flags = static_cast<quint8>(head[5]);
    if (major < 2 || major > 4)
        return tags;
    // 2.2's second flag is compression, which it never defined: such a tag is unreadable.
    if (major == 2 && (flags & 0x40))
        return tags;
    const qint64 declared = syncSafe(head, 6);
    QByteArrayView body = head.sliced(kId3HeaderSize);
    body.truncate(std::min<qint64>(declared, body.size()));
    const bool tagUnsync = flags & 0x80;
    // Before 2.4 the whole tag is unsynchronised, frame headers included.
    QByteArray whole;
    if (tagUnsync && major < 4) {
        whole = resynchronised(body);
        body = whole;
    }
    qsizetype at = 0;
    if (major >= 3 && (flags & 0x40)) {
        if (body.size() < 4)
            return tags;
        // 2.3 counts the extended header without its size field, 2.4 with it.
        const qint64 extended = major == 3 ? qint64(bigEndian(body, 0, 4)) + 4 : syncSafe(body, 0);
        if (extended < 4 || extended > body.size())
            return tags;
        at = extended;
    }
    const qsizetype idSize = major == 2 ? 3 : 4;
    const qsizetype headerSize = major == 2 ? 6 : 10;
    bool front = false;
    while (at + headerSize <= body.size()) {
        const QByteArrayView id = body.sliced(at, idSize);
        if (!std::all_of(id.begin(), id.end(), frameIdChar))
            break; // padding, or the end of what can be read
        qint64 size = 0;
        if (major == 2)
            size = bigEndian(body, at + 3, 3);
        else if (major == 3 || !syncSafeBytes(body, at + 4))
            size = bigEndian(body, at + 4, 4); // some 2.4 writers kept 2.3's plain sizes
        else
            size = syncSafe(body, at + 4);
        const quint8 format = major == 2 ? 0 : static_cast<quint8>(body[at + 9]);
        at += headerSize;
        if (size > body.size() - at)
            break; // past what was read: cut off, or a size that lies
        QByteArrayView data = body.sliced(at, size);
        at += size;
        QByteArray frameBytes;
        if (major == 3) {
            if (format & 0xc0) // compressed or encrypted
                continue;
            if (format & 0x20) // a group byte
                data = data.sliced(std::min<qsizetype>(1, data.size()));
        } else if (major == 4) {
            if (format & 0x0c) // compressed or encrypted
                continue;
            if (format & 0x40)
                data = data.sliced(std::min<qsizetype>(1, data.size()));
            if (format & 0x01) // a data length, of the data after resynchronisation
                data = data.sliced(std::min<qsizetype>(4, data.size()));
            if ((format & 0x02) || tagUnsync) {
                frameBytes = resynchronised(data);
                data = frameBytes;
            }
        }
        id3Frame(tags, front, id, data);
    }
    return tags;
}

// The FLAC picture block: big-endian lengths throughout.
Picture flacPicture(QByteArrayView block)
{
    qsizetype at = 0;
    auto field = [&](qsizetype &out) {
        if (at + 4 > block.size())
            return false;
        out = bigEndian(block, at, 4);
        at += 4;
        return true;
    };
    qsizetype kind = 0;
    qsizetype length = 0;
    if (!field(kind) || !field(length) || length > block.size() - at)
        return {};
    at += length; // MIME type
    if (!field(length) || length > block.size() - at)
        return {};
    at += length + 16; // description; width, height, depth, colours
    if (at > block.size() || !field(length) || length > block.size() - at)
        return {};
    return {block.sliced(at, length), static_cast<quint8>(std::min<qsizetype>(kind, 255))};
}

// Vorbis comments: a vendor string, then "NAME=value" pairs, little-endian lengths.
void vorbisComments(MediaTags &tags, bool &front, QByteArrayView block)
{
    qsizetype at = 0;
    auto length = [&](qsizetype &out) {
        if (at + 4 > block.size())
            return false;
        out = littleEndian32(block, at);
        at += 4;
        return out <= block.size() - at;
    };
    qsizetype vendor = 0;
    if (!length(vendor))
        return;
    at += vendor;
    qsizetype count = 0;
    if (at + 4 > block.size())
        return;
    count = littleEndian32(block, at);
    at += 4;
    QStringList artists;
    for (qsizetype i = 0; i < count; ++i) {
        qsizetype size = 0;
        if (!length(size))
            return;
        const QByteArrayView comment = block.sliced(at, size);
        at += size;
        const qsizetype eq = comment.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray name = comment.first(eq).toByteArray().toUpper();
        const QByteArrayView value = comment.sliced(eq + 1);
        if (name == "METADATA_BLOCK_PICTURE") {
            const auto picture = QByteArray::fromBase64Encoding(value.toByteArray());
            if (picture)
                offerCover(tags, front, flacPicture(*picture));
            continue;
        }
        const QString text = cleaned(QString::fromUtf8(value));
        if (text.isEmpty())
            continue;
        if (name == "TITLE" && tags.title.isEmpty())
            tags.title = text;
        else if (name == "ALBUM" && tags.album.isEmpty())
            tags.album = text;
        else if (name == "ARTIST" && !artists.contains(text))
            artists << text;
    }
    tags.artist = cleaned(artists.join(QStringLiteral(" / ")));
}

MediaTags readFlac(QByteArrayView head)
{
    MediaTags tags;
    bool front = false;
    qsizetype at = 4;
    bool last = false;
    while (!last && at + 4 <= head.size()) {
        const auto type = static_cast<quint8>(head[at]);
        last = type & 0x80;
        const qsizetype size = bigEndian(head, at + 1, 3);
        at += 4;
        if (size > head.size() - at)
            break;
        const QByteArrayView block = head.sliced(at, size);
        at += size;
        if ((type & 0x7f) == 4)
            vorbisComments(tags, front, block);
        else if ((type & 0x7f) == 6)
            offerCover(tags, front, flacPicture(block));
    }
    return tags;
}

// The second packet of the first logical stream of an Ogg file: its comment header.
QByteArray oggCommentPacket(QByteArrayView head)
{
    constexpr qsizetype kPageHeader = 27;
    QByteArray packet;
    int packets = 0;
    qsizetype at = 0;
    std::optional<quint32> serial;
    while (at + kPageHeader <= head.size() && head.sliced(at).startsWith("OggS")) {
        const quint32 pageSerial = littleEndian32(head, at + 14);
        const int segments = static_cast<quint8>(head[at + 26]);
        const qsizetype table = at + kPageHeader;
        if (table + segments > head.size())
            break;
        qsizetype data = table + segments;
        const bool ours = !serial || *serial == pageSerial;
        serial = serial.value_or(pageSerial);
        for (int s = 0; s < segments; ++s) {
            const int lace = static_cast<quint8>(head[table + s]);
            if (data + lace > head.size())
                return QByteArray();
            if (ours && packets == 1) {
                if (packet.size() + lace > kTagReadLimit)
                    return QByteArray();
                packet.append(head.sliced(data, lace));
            }
            data += lace;
            if (ours && lace < 255 && ++packets == 2)
                return packet;
        }
        at = data;
    }
    return QByteArray();
}

MediaTags readOgg(QByteArrayView head)
{
    MediaTags tags;
    const QByteArray packet = oggCommentPacket(head);
    bool front = false;
    if (packet.startsWith("\x03vorbis"))
        vorbisComments(tags, front, QByteArrayView(packet).sliced(7));
    else if (packet.startsWith("OpusTags"))
        vorbisComments(tags, front, QByteArrayView(packet).sliced(8));
    return tags;
}

// How much of the file's start holds its tags: an ID3v2 tag says its own size; FLAC and Ogg
// keep theirs in the first blocks or pages. Other files have none there.
qsizetype tagBytes(QByteArrayView first)
{
    if (first.size() >= kId3HeaderSize && first.startsWith("ID3") && syncSafeBytes(first, 6))
        return std::min<qint64>(kId3HeaderSize + syncSafe(first, 6), kTagReadLimit);
    if (first.startsWith("fLaC") || first.startsWith("OggS"))
        return kTagReadLimit;
    return 0;
}
} // namespace

QString latin1OrShiftJis(QByteArrayView bytes)
{
    if (looksShiftJis(bytes) && !plausibleLatin1(bytes)) {
        // The Windows form of Shift_JIS, which Japanese taggers wrote.
        const QString text = decodeWith(QStringDecoder("windows-31j"), bytes);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromLatin1(bytes);
}

MediaTags readTags(QByteArrayView head)
{
    head.truncate(std::min(head.size(), kTagReadLimit));
    if (head.startsWith("ID3"))
        return readId3v2(head);
    if (head.startsWith("fLaC"))
        return readFlac(head);
    if (head.startsWith("OggS"))
        return readOgg(head);
    return {};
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
    QByteArray head;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        auto readUpTo = [&](qsizetype wanted) {
            while (head.size() < wanted) {
                const qsizetype had = head.size();
                head.resize(wanted);
                const ssize_t got = ::pread(fd, head.data() + had, size_t(wanted - had), had);
                head.resize(had + std::max<ssize_t>(got, 0));
                if (got <= 0)
                    break;
            }
        };
        readUpTo(kId3HeaderSize);
        readUpTo(tagBytes(head));
    }
    ::close(fd);
    return readTags(head);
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
