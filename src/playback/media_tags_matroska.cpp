// Matroska and WebM: Segment/Tags (TITLE, ARTIST, ALBUM), Segment/Info/Title, and a cover
// among the attachments. Tags and attachments often sit at the end; the SeekHead says where.
#include <algorithm>
#include <optional>

#include "playback/media_tags_formats.h"

namespace tags {
namespace {
enum : quint32 {
    kEbml = 0x1a45dfa3,
    kSegment = 0x18538067,
    kSeekHead = 0x114d9b74,
    kSeek = 0x4dbb,
    kSeekId = 0x53ab,
    kSeekPosition = 0x53ac,
    kInfo = 0x1549a966,
    kTitle = 0x7ba9,
    kCluster = 0x1f43b675,
    kTags = 0x1254c367,
    kTag = 0x7373,
    kTargets = 0x63c0,
    kSimpleTag = 0x67c8,
    kTagName = 0x45a3,
    kTagString = 0x4487,
    kAttachments = 0x1941a469,
    kAttachedFile = 0x61a7,
    kFileName = 0x466e,
    kFileMimeType = 0x4660,
    kFileData = 0x465c,
};

// The UIDs a Tag's Targets name when it is about one track, edition, chapter or attachment
// rather than the whole file.
bool targetsAPart(quint32 id)
{
    return id == 0x63c5 || id == 0x63c9 || id == 0x63c4 || id == 0x63c6;
}

struct Element {
    quint32 id = 0;
    qint64 start = 0; // of its data
    qint64 size = 0;  // of its data
    bool unknownSize = false;
};

// An EBML number of one to maxBytes bytes, its length told by its first byte's leading
// zeros. Sizes lose that marker; IDs keep it.
std::optional<quint64> vint(QByteArrayView b, qsizetype &at, int maxBytes, bool keepMarker,
                            bool *allOnes = nullptr)
{
    if (at >= b.size())
        return std::nullopt;
    const auto first = static_cast<quint8>(b[at]);
    int length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1))))
        ++length;
    if (length > maxBytes || at + length > b.size())
        return std::nullopt;
    quint64 v = keepMarker ? first : first & (0xff >> length);
    bool ones = (first & (0xff >> length)) == (0xff >> length);
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<quint8>(b[at + i]);
        v = (v << 8) | byte;
        ones = ones && byte == 0xff;
    }
    at += length;
    if (allOnes)
        *allOnes = ones;
    return v;
}

// The element whose header starts header, found at offset at of a parent ending at end. An
// unknown size, or one past the end, reaches to the end.
std::optional<Element> elementAt(QByteArrayView header, qint64 at, qint64 end)
{
    qsizetype read = 0;
    bool unknown = false;
    const auto id = vint(header, read, 4, true);
    const auto size = id ? vint(header, read, 8, false, &unknown) : std::nullopt;
    if (!size || end - at < read)
        return std::nullopt;
    const qint64 left = end - at - read;
    return Element{quint32(*id), at + read, unknown ? left : qint64(std::min<quint64>(*size, left)),
                   unknown};
}

// Calls found(element, data) for each element in parent, in order.
template <typename Found> void eachElement(QByteArrayView parent, Found found)
{
    qint64 at = 0;
    while (const auto e = elementAt(parent.sliced(at), at, parent.size())) {
        found(*e, parent.sliced(e->start, e->size));
        at = e->start + e->size;
    }
}

std::optional<Element> elementIn(Source &source, qint64 at, qint64 end)
{
    return elementAt(source.read(at, 12), at, end);
}

QString utf8(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return cleaned(QString::fromUtf8(nul < 0 ? bytes : bytes.first(nul)));
}

void readTagsElement(MediaTags &tags, QByteArrayView data)
{
    eachElement(data, [&](const Element &tag, QByteArrayView tagData) {
        if (tag.id != kTag)
            return;
        bool ofAPart = false;
        QList<std::pair<QString, QString>> simple;
        eachElement(tagData, [&](const Element &e, QByteArrayView eData) {
            if (e.id == kTargets) {
                eachElement(eData, [&](const Element &target, QByteArrayView uid) {
                    ofAPart = ofAPart ||
                              (targetsAPart(target.id) &&
                               std::any_of(uid.begin(), uid.end(), [](char c) { return c != 0; }));
                });
            } else if (e.id == kSimpleTag) {
                QString name;
                QString value;
                eachElement(eData, [&](const Element &field, QByteArrayView fieldData) {
                    if (field.id == kTagName)
                        name = utf8(fieldData).toUpper();
                    else if (field.id == kTagString)
                        value = utf8(fieldData);
                });
                simple.append({name, value});
            }
        });
        if (ofAPart)
            return;
        for (const auto &[name, value] : simple) {
            if (name == u"TITLE" && tags.title.isEmpty())
                tags.title = value;
            else if (name == u"ALBUM" && tags.album.isEmpty())
                tags.album = value;
            else if (name == u"ARTIST")
                addArtist(tags, value);
        }
    });
}

QString infoTitle(QByteArrayView data)
{
    QString title;
    eachElement(data, [&](const Element &e, QByteArrayView eData) {
        if (e.id == kTitle && title.isEmpty())
            title = utf8(eData);
    });
    return title;
}

// The attachments most looked at, and the fields of each: fonts and the like are skipped by
// their headers, never read.
constexpr int kAttachedFiles = 64;
constexpr int kAttachmentFields = 16;

// A cover is an attached JPEG or PNG named cover.*, as the Matroska attachment convention
// has it (small_cover and cover_land are its other sizes).
void readAttachments(MediaTags &tags, Source &source, const Element &attachments)
{
    const qint64 end = attachments.start + attachments.size;
    qint64 at = attachments.start;
    for (int i = 0; i < kAttachedFiles && tags.cover.isEmpty(); ++i) {
        const auto file = elementIn(source, at, end);
        if (!file)
            return;
        at = file->start + file->size;
        if (file->id != kAttachedFile)
            continue;
        QString name;
        QByteArray type;
        std::optional<Element> data;
        qint64 fieldAt = file->start;
        const qint64 fileEnd = file->start + file->size;
        for (int f = 0; f < kAttachmentFields; ++f) {
            const auto field = elementIn(source, fieldAt, fileEnd);
            if (!field)
                break;
            fieldAt = field->start + field->size;
            if (field->id == kFileName)
                name = utf8(source.read(field->start, std::min<qint64>(field->size, 1024)));
            else if (field->id == kFileMimeType)
                type = source.read(field->start, std::min<qint64>(field->size, 64));
            else if (field->id == kFileData)
                data = field;
        }
        const bool picture = type == "image/jpeg" || type == "image/png";
        if (picture && data &&
            name.section(u'.', 0, 0).compare(u"cover", Qt::CaseInsensitive) == 0 &&
            data->size <= kTagBoxReadLimit) {
            bool front = false;
            offerCover(tags, front, {source.read(data->start, data->size)});
        }
    }
}

// The Segment's children looked at in order before the first Cluster, the SeekHeads
// followed, and the places of Info, Tags and Attachments kept.
constexpr int kTopLevel = 64;
constexpr int kSeekHeads = 4;
constexpr int kPlaces = 16;
} // namespace

bool isMatroska(QByteArrayView head)
{
    return head.startsWith("\x1a\x45\xdf\xa3");
}

MediaTags readMatroska(Source &source)
{
    const auto ebml = elementIn(source, 0, source.size());
    if (!ebml || ebml->id != kEbml)
        return {};
    const auto segment = elementIn(source, ebml->start + ebml->size, source.size());
    if (!segment || segment->id != kSegment)
        return {};
    const qint64 end = segment->start + segment->size;
    QList<qint64> places; // of SeekHead, Info, Tags, Attachments, each once
    auto keep = [&](qint64 at) {
        if (at >= segment->start && at < end && !places.contains(at) && places.size() < kPlaces)
            places << at;
    };
    qint64 at = segment->start;
    for (int i = 0; i < kTopLevel; ++i) {
        const auto e = elementIn(source, at, end);
        if (!e || e->id == kCluster || e->unknownSize)
            break;
        if (e->id == kSeekHead || e->id == kInfo || e->id == kTags || e->id == kAttachments)
            keep(at);
        at = e->start + e->size;
    }
    MediaTags tags;
    QString title;
    int seekHeads = 0;
    // places grows as SeekHeads name more; it is bounded, and each place is visited once.
    for (qsizetype p = 0; p < places.size(); ++p) {
        const auto e = elementIn(source, places[p], end);
        if (!e)
            continue;
        if (e->id == kAttachments) {
            readAttachments(tags, source, *e);
            continue;
        }
        if (e->id == kSeekHead && ++seekHeads > kSeekHeads)
            continue;
        const QByteArray data = source.read(e->start, std::min<qint64>(e->size, kTagReadLimit));
        if (e->id == kSeekHead) {
            eachElement(data, [&](const Element &seek, QByteArrayView seekData) {
                if (seek.id != kSeek)
                    return;
                QByteArrayView id;
                std::optional<quint64> position;
                eachElement(seekData, [&](const Element &field, QByteArrayView value) {
                    if (field.id == kSeekId)
                        id = value;
                    else if (field.id == kSeekPosition && value.size() <= 8)
                        position = bigEndian(value, 0, int(value.size()));
                });
                const bool wanted = id == "\x11\x4d\x9b\x74" || id == "\x15\x49\xa9\x66" ||
                                    id == "\x12\x54\xc3\x67" || id == "\x19\x41\xa4\x69";
                if (wanted && position && *position < quint64(end - segment->start))
                    keep(segment->start + qint64(*position));
            });
        } else if (e->id == kInfo) {
            if (title.isEmpty())
                title = infoTitle(data);
        } else if (e->id == kTags) {
            readTagsElement(tags, data);
        }
    }
    // The segment's own title names the file when no tag does.
    if (tags.title.isEmpty())
        tags.title = title;
    return tags;
}
} // namespace tags
