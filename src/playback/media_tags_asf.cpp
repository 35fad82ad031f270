// ASF (WMA, WMV): the Content Description object (title, author) and the Extended Content
// Description (WM/AlbumTitle, WM/AlbumArtist, WM/Picture) in the header at the start.
#include <optional>

#include "playback/media_tags_formats.h"

namespace tags {
namespace {
// GUIDs as they are stored: the first three fields little-endian.
const QByteArrayView kHeader("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c",
                             16);
const QByteArrayView kContent("\x33\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c",
                              16);
const QByteArrayView kExtended("\x40\xa4\xd0\xd2\x07\xe3\xd2\x11\x97\xf0\x00\xa0\xc9\x5e\xa8\x50",
                               16);

constexpr qsizetype kHeaderSize = 30;   // GUID, size, object count, two reserved bytes
constexpr qsizetype kObjectHeader = 24; // GUID, size
// The header objects looked at; a header holds a dozen or so.
constexpr quint64 kObjects = 256;

// UTF-16LE up to its first NUL.
QString wideText(QByteArrayView bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0) {
            bytes.truncate(i);
            break;
        }
    }
    return cleaned(utf16(bytes.first(bytes.size() & ~qsizetype(1))));
}

// A little-endian 16-bit length and the bytes it counts, taken from the front of bytes.
std::optional<QByteArrayView> counted(QByteArrayView &bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const auto length = qsizetype(littleEndian(bytes, 0, 2));
    if (length > bytes.size() - 2)
        return std::nullopt;
    const QByteArrayView out = bytes.sliced(2, length);
    bytes = bytes.sliced(2 + length);
    return out;
}

// Title, author, copyright, description, rating: five lengths, then the five strings.
void contentDescription(MediaTags &tags, QByteArrayView data)
{
    if (data.size() < 10)
        return;
    qsizetype at = 10;
    for (int field = 0; field < 2; ++field) {
        const auto length = qsizetype(littleEndian(data, field * 2, 2));
        if (length > data.size() - at)
            return;
        const QString text = wideText(data.sliced(at, length));
        at += length;
        if (field == 0)
            tags.title = text;
        else
            addArtist(tags, text);
    }
}

// WM/Picture: picture type, data length, MIME type and description (NUL-ended UTF-16LE),
// then the data.
Picture wmPicture(QByteArrayView value)
{
    if (value.size() < 5)
        return {};
    const auto kind = static_cast<quint8>(value[0]);
    const quint64 length = littleEndian(value, 1, 4);
    qsizetype at = 5;
    for (int text = 0; text < 2; ++text) {
        while (at + 1 < value.size() && (value[at] != 0 || value[at + 1] != 0))
            at += 2;
        at += 2;
    }
    if (at > value.size() || length > quint64(value.size() - at))
        return {};
    return {value.sliced(at, qsizetype(length)), kind};
}

void extendedDescription(MediaTags &tags, bool &front, QByteArrayView data,
                         QStringList &albumArtists)
{
    if (data.size() < 2)
        return;
    const auto count = littleEndian(data, 0, 2);
    data = data.sliced(2);
    for (quint64 i = 0; i < count; ++i) {
        const auto name = counted(data);
        if (!name || data.size() < 2)
            return;
        const auto type = littleEndian(data, 0, 2);
        data = data.sliced(2);
        const auto value = counted(data);
        if (!value)
            return;
        constexpr quint64 kText = 0;
        constexpr quint64 kBytes = 1;
        const QString key = wideText(*name);
        if (key == u"WM/AlbumTitle" && type == kText && tags.album.isEmpty())
            tags.album = wideText(*value);
        else if (key == u"WM/AlbumArtist" && type == kText)
            albumArtists << wideText(*value);
        else if (key == u"WM/Picture" && type == kBytes)
            offerCover(tags, front, wmPicture(*value));
    }
}
} // namespace

bool isAsf(QByteArrayView head)
{
    return head.startsWith(kHeader);
}

// The header is read whole, up to kTagBoxReadLimit; objects that run past what was read are
// left out.
MediaTags readAsf(Source &source)
{
    const QByteArray start = source.read(0, kHeaderSize);
    if (start.size() < kHeaderSize || !start.startsWith(kHeader))
        return {};
    const quint64 declared = littleEndian(start, 16, 8);
    const quint64 objects = std::min(littleEndian(start, 24, 4), kObjects);
    const QByteArray header =
        source.read(0, qint64(std::min<quint64>(declared, quint64(kTagBoxReadLimit))));
    MediaTags tags;
    QStringList albumArtists;
    bool front = false;
    qsizetype at = kHeaderSize;
    for (quint64 i = 0; i < objects && at + kObjectHeader <= header.size(); ++i) {
        const quint64 size = littleEndian(header, at + 16, 8);
        if (size < quint64(kObjectHeader) || size > quint64(header.size() - at))
            break;
        const QByteArrayView guid = QByteArrayView(header).sliced(at, 16);
        const QByteArrayView data =
            QByteArrayView(header).sliced(at + kObjectHeader, qsizetype(size) - kObjectHeader);
        if (guid == kContent)
            contentDescription(tags, data);
        else if (guid == kExtended)
            extendedDescription(tags, front, data, albumArtists);
        at += qsizetype(size);
    }
    // The album's artist stands in for a file whose author is not given.
    if (tags.artists.isEmpty()) {
        for (const QString &artist : albumArtists)
            addArtist(tags, artist);
    }
    return tags;
}
} // namespace tags
