// FLAC metadata blocks and Ogg (Vorbis, Opus) comment headers, at the start of the file.
#include <algorithm>
#include <optional>

#include "playback/media_tags_formats.h"

namespace tags {
namespace {
// The FLAC picture block: big-endian lengths throughout.
Picture flacPicture(QByteArrayView block)
{
    qsizetype at = 0;
    auto field = [&](qsizetype &out) {
        // Reads one big-endian 32-bit field at the cursor; it returns false and leaves the cursor
        // where it was when fewer than four bytes remain.
        if (at + 4 > block.size())
            return false;
        out = qsizetype(bigEndian(block, at, 4));
        at += 4;
        return true;
    };
    qsizetype kind = 0;
    qsizetype length = 0;
    // The picture type comes first, then the MIME type's length. Each length is checked against
    // the bytes left before it is skipped, so no skip can pass the block's end.
    if (!field(kind) || !field(length) || length > block.size() - at)
        return {};
    at += length; // MIME type
    if (!field(length) || length > block.size() - at)
        return {};
    at += length + 16; // description; width, height, depth, colours
    if (at > block.size() || !field(length) || length > block.size() - at)
        return {};
    // The picture type is clamped to fit a byte, so 300 becomes 255.
    return {block.sliced(at, length), static_cast<quint8>(std::min<qsizetype>(kind, 255))};
}

// Vorbis comments: a vendor string, then "NAME=value" pairs, little-endian lengths. Each
// ARTIST comment is one artist.
void vorbisComments(MediaTags &tags, bool &front, QByteArrayView block)
{
    qsizetype at = 0;
    // Reads a little-endian 32-bit length. It is false when the length runs past the block, which
    // keeps every slice taken after it in range.
    auto length = [&](qsizetype &out) {
        if (at + 4 > block.size())
            return false;
        out = qsizetype(littleEndian(block, at, 4));
        at += 4;
        return out <= block.size() - at;
    };
    qsizetype vendor = 0;
    if (!length(vendor))
        return;
    at += vendor;
    if (at + 4 > block.size())
        return;
    // The count is not bounded by the block's size. The loop ends at the first comment whose
    // length fails.
    const auto count = qsizetype(littleEndian(block, at, 4));
    at += 4;
    for (qsizetype i = 0; i < count; ++i) {
        qsizetype size = 0;
        if (!length(size))
            return;
        const QByteArrayView comment = block.sliced(at, size);
        at += size;
        const qsizetype eq = comment.indexOf('=');
        if (eq < 0)
            continue;
        // Names are upper-cased, so "title" and "Title" both match.
        const QByteArray name = comment.first(eq).toByteArray().toUpper();
        const QByteArrayView value = comment.sliced(eq + 1);
        if (name == "METADATA_BLOCK_PICTURE") {
            // A picture embedded as base64 of a FLAC picture block. It is skipped when the base64
            // does not decode.
            const auto picture = QByteArray::fromBase64Encoding(value.toByteArray());
            if (picture)
                offerCover(tags, front, flacPicture(*picture));
            continue;
        }
        const QString text = cleaned(QString::fromUtf8(value));
        if (text.isEmpty())
            continue;
        // The first TITLE and ALBUM win. Every ARTIST is added.
        if (name == "TITLE" && tags.title.isEmpty())
            tags.title = text;
        else if (name == "ALBUM" && tags.album.isEmpty())
            tags.album = text;
        else if (name == "ARTIST")
            addArtist(tags, text);
    }
}

// The second packet of the first logical stream of an Ogg file: its comment header.
QByteArray oggCommentPacket(QByteArrayView head)
{
    // An Ogg page header is 27 bytes. Its serial is at byte 14 and its segment count at byte 26.
    constexpr qsizetype kPageHeader = 27;
    QByteArray packet;
    int packets = 0;
    qsizetype at = 0;
    std::optional<quint32> serial;
    while (at + kPageHeader <= head.size() && head.sliced(at).startsWith("OggS")) {
        const auto pageSerial = quint32(littleEndian(head, at + 14, 4));
        const int segments = static_cast<quint8>(head[at + 26]);
        const qsizetype table = at + kPageHeader;
        if (table + segments > head.size())
            break;
        qsizetype data = table + segments;
        // The first page's serial is the stream followed. Pages of other streams are stepped over
        // by their segment sizes.
        const bool ours = !serial || *serial == pageSerial;
        serial = serial.value_or(pageSerial);
        for (int s = 0; s < segments; ++s) {
            const int lace = static_cast<quint8>(head[table + s]);
            if (data + lace > head.size())
                return QByteArray();
            // Only the second packet's segments are gathered, capped at kTagReadLimit.
            if (ours && packets == 1) {
                if (packet.size() + lace > kTagReadLimit)
                    return QByteArray();
                packet.append(head.sliced(data, lace));
            }
            data += lace;
            // A lace below 255 ends a packet. Laces 255, 255, 10 make one packet of 520 bytes,
            // even across pages.
            if (ours && lace < 255 && ++packets == 2)
                return packet;
        }
        at = data;
    }
    return QByteArray();
}
} // namespace

MediaTags readFlac(Source &source)
{
    const QByteArray head = source.read(0, kTagReadLimit);
    MediaTags tags;
    bool front = false;
    // Metadata blocks begin after the file's first four bytes.
    qsizetype at = 4;
    bool last = false;
    while (!last && at + 4 <= head.size()) {
        const auto type = static_cast<quint8>(head[at]);
        // The high bit marks the last block. The low seven bits give its type, followed by a
        // 3-byte big-endian size.
        last = type & 0x80;
        const auto size = qsizetype(bigEndian(head, at + 1, 3));
        at += 4;
        // A block running past what was read ends the scan, keeping the tags found so far.
        if (size > head.size() - at)
            break;
        const QByteArrayView block = QByteArrayView(head).sliced(at, size);
        at += size;
        if ((type & 0x7f) == 4)
            vorbisComments(tags, front, block);
        else if ((type & 0x7f) == 6)
            offerCover(tags, front, flacPicture(block));
    }
    return tags;
}

MediaTags readOgg(Source &source)
{
    MediaTags tags;
    const QByteArray packet = oggCommentPacket(source.read(0, kTagReadLimit));
    bool front = false;
    // The comment packet starts with a 7-byte Vorbis or 8-byte Opus marker. Any other packet
    // leaves the tags empty.
    if (packet.startsWith("\x03vorbis"))
        vorbisComments(tags, front, QByteArrayView(packet).sliced(7));
    else if (packet.startsWith("OpusTags"))
        vorbisComments(tags, front, QByteArrayView(packet).sliced(8));
    return tags;
}
} // namespace tags
