// MP4 and its kin (M4A, M4V, 3GP, QuickTime): the iTunes-style items in moov/udta/meta/ilst.
#include <optional>

#include "playback/media_tags_formats.h"

namespace tags {
namespace {
struct Box {
    QByteArrayView type;
    qint64 start = 0; // where its contents start
    qint64 size = 0;  // of its contents
};

// The box whose header is the start of header, at offset at of a parent that ends at end:
// a 32-bit size, or 1 and a 64-bit size after the type, or 0 for "to the end". A box that
// runs past the end is cut there; a size smaller than its own header is no box.
std::optional<Box> boxAt(QByteArrayView header, qint64 at, qint64 end)
{
    if (header.size() < 8 || end - at < 8)
        return std::nullopt;
    quint64 size = bigEndian(header, 0, 4);
    qint64 headerSize = 8;
    if (size == 1) {
        if (header.size() < 16 || end - at < 16)
            return std::nullopt;
        size = bigEndian(header, 8, 8);
        headerSize = 16;
    } else if (size == 0) {
        size = quint64(end - at);
    }
    if (size < quint64(headerSize))
        return std::nullopt;
    size = std::min(size, quint64(end - at));
    return Box{header.sliced(4, 4), at + headerSize, qint64(size) - headerSize};
}

// Calls found(type, contents) for each box in parent, in order, until it returns false.
template <typename Found> void eachBox(QByteArrayView parent, Found found)
{
    qint64 at = 0;
    while (const auto box = boxAt(parent.sliced(at), at, parent.size())) {
        if (!found(box->type, parent.sliced(box->start, box->size)))
            return;
        at = box->start + box->size;
    }
}

QByteArrayView child(QByteArrayView parent, QByteArrayView type)
{
    QByteArrayView contents;
    eachBox(parent, [&](QByteArrayView t, QByteArrayView c) {
        if (t != type)
            return true;
        contents = c;
        return false;
    });
    return contents;
}

// The value of an item's data box, after its type (a version byte and three bytes of
// well-known type) and its locale.
struct Value {
    quint32 type = 0;
    QByteArrayView bytes;
};

QList<Value> values(QByteArrayView item)
{
    QList<Value> out;
    eachBox(item, [&](QByteArrayView type, QByteArrayView contents) {
        if (type == "data" && contents.size() >= 8)
            out.append({quint32(bigEndian(contents, 1, 3)), contents.sliced(8)});
        return true;
    });
    return out;
}

QString text(const Value &value)
{
    constexpr quint32 kUtf8 = 1;
    constexpr quint32 kUtf16 = 2;
    if (value.type == kUtf8)
        return cleaned(QString::fromUtf8(value.bytes));
    if (value.type == kUtf16)
        return cleaned(utf16be(value.bytes));
    return QString();
}

QString firstText(QByteArrayView item)
{
    for (const Value &value : values(item)) {
        if (const QString t = text(value); !t.isEmpty())
            return t;
    }
    return QString();
}

MediaTags readMoov(QByteArrayView moov)
{
    MediaTags tags;
    QByteArrayView meta = child(child(moov, "udta"), "meta");
    // The ISO meta box starts with a version and flags; QuickTime's goes straight to its
    // handler box.
    if (meta.size() >= 8 && meta.sliced(4, 4) != "hdlr")
        meta = meta.sliced(4);
    QStringList albumArtists;
    bool front = false;
    eachBox(child(meta, "ilst"), [&](QByteArrayView type, QByteArrayView item) {
        if (type == "\xa9nam" && tags.title.isEmpty()) {
            tags.title = firstText(item);
        } else if (type == "\xa9"
                           "alb" &&
                   tags.album.isEmpty()) {
            tags.album = firstText(item);
        } else if (type == "\xa9"
                           "ART") {
            for (const Value &value : values(item))
                addArtist(tags, text(value));
        } else if (type == "aART") {
            for (const Value &value : values(item))
                albumArtists << text(value);
        } else if (type == "covr") {
            for (const Value &value : values(item))
                offerCover(tags, front, {value.bytes});
        }
        return true;
    });
    // The album's artist stands in for a track that names none.
    if (tags.artists.isEmpty()) {
        for (const QString &artist : albumArtists)
            addArtist(tags, artist);
    }
    return tags;
}

// The top-level boxes looked at in search of moov. Each costs a read of 16 bytes; a
// fragmented file keeps its moov before its many fragments.
constexpr int kTopLevelBoxes = 256;
} // namespace

// The first box of the file is one an MP4 or QuickTime file starts with.
bool isMp4(QByteArrayView head)
{
    if (head.size() < 8)
        return false;
    const QByteArrayView type = head.sliced(4, 4);
    return type == "ftyp" || type == "moov" || type == "mdat" || type == "wide" || type == "free" ||
           type == "skip";
}

// moov may come after the media data, at the end of a large file: the boxes before it are
// skipped by their headers, and only moov itself is read.
MediaTags readMp4(Source &source)
{
    qint64 at = 0;
    for (int i = 0; i < kTopLevelBoxes; ++i) {
        const QByteArray header = source.read(at, 16);
        const auto box = boxAt(header, at, source.size());
        if (!box)
            break;
        if (box->type == "moov") {
            if (box->size > kTagBoxReadLimit)
                return {};
            return readMoov(source.read(box->start, box->size));
        }
        at = box->start + box->size;
    }
    return {};
}
} // namespace tags
