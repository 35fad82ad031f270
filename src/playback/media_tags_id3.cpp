// ID3v2 (2.2, 2.3, 2.4) at the start of a file, ID3v1 at the end of an MP3.
#include <algorithm>

#include <QStringDecoder>

#include "playback/media_tags_formats.h"

namespace tags {
namespace {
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
        return utf16be(bytes);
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
QStringList textValues(QByteArrayView data)
{
    if (data.isEmpty() || static_cast<quint8>(data[0]) > 3)
        return {};
    const auto e = static_cast<Encoding>(data[0]);
    QStringList values;
    for (qsizetype at = 1; at < data.size();) {
        const qsizetype end = stringEnd(data, at, e);
        const QString value = cleaned(decoded(e, data.sliced(at, end - at)));
        if (!value.isEmpty() && !values.contains(value))
            values << value;
        at = end + terminatorSize(e);
    }
    return values;
}

QString textFrame(QByteArrayView data)
{
    return cleaned(textValues(data).join(QStringLiteral(" / ")));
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
        if (tags.artists.isEmpty()) {
            for (const QString &artist : textValues(data))
                addArtist(tags, artist);
        }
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

constexpr qsizetype kHeaderSize = 10;

MediaTags readTag(QByteArrayView head)
{
    MediaTags tags;
    if (head.size() < kHeaderSize || !syncSafeBytes(head, 6))
        return tags;
    const int major = static_cast<quint8>(head[3]);
    const auto flags = static_cast<quint8>(head[5]);
    if (major < 2 || major > 4)
        return tags;
    // 2.2's second flag is compression, which it never defined: such a tag is unreadable.
    if (major == 2 && (flags & 0x40))
        return tags;
    const qint64 declared = syncSafe(head, 6);
    QByteArrayView body = head.sliced(kHeaderSize);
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
            size = qint64(bigEndian(body, at + 3, 3));
        else if (major == 3 || !syncSafeBytes(body, at + 4))
            size = qint64(bigEndian(body, at + 4, 4)); // some 2.4 writers kept 2.3's plain sizes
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

constexpr qsizetype kId3v1Size = 128;

// An ID3v1 field: fixed width, ended by a NUL or padded with spaces.
QString id3v1Field(QByteArrayView tag, qsizetype at, qsizetype width)
{
    QByteArrayView field = tag.sliced(at, width);
    const qsizetype nul = field.indexOf('\0');
    if (nul >= 0)
        field.truncate(nul);
    while (!field.isEmpty() && field.back() == ' ')
        field.chop(1);
    return cleaned(latin1OrShiftJis(field));
}
} // namespace

bool isId3v2(QByteArrayView head)
{
    return head.size() >= kHeaderSize && head.startsWith("ID3") && syncSafeBytes(head, 6);
}

// An MP3 starts with its ID3v2 tag or with the sync of its first frame.
bool mayEndWithId3v1(QByteArrayView head)
{
    if (head.startsWith("ID3"))
        return true;
    return head.size() >= 2 && static_cast<quint8>(head[0]) == 0xff &&
           (static_cast<quint8>(head[1]) & 0xe0) == 0xe0;
}

MediaTags readId3v2(Source &source)
{
    const QByteArray header = source.read(0, kHeaderSize);
    if (!isId3v2(header))
        return {};
    const qint64 size = std::min<qint64>(kHeaderSize + syncSafe(header, 6), kTagReadLimit);
    return readTag(header + source.read(kHeaderSize, size - kHeaderSize));
}

void addId3v1(MediaTags &tags, Source &source)
{
    if (source.size() < kId3v1Size)
        return;
    const QByteArray tag = source.read(source.size() - kId3v1Size, kId3v1Size);
    if (tag.size() != kId3v1Size || !tag.startsWith("TAG"))
        return;
    if (tags.title.isEmpty())
        tags.title = id3v1Field(tag, 3, 30);
    if (tags.artists.isEmpty())
        addArtist(tags, id3v1Field(tag, 33, 30));
    if (tags.album.isEmpty())
        tags.album = id3v1Field(tag, 63, 30);
}
} // namespace tags
