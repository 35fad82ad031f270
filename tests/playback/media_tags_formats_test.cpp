// The tags of MP4, Matroska and ASF files and of ID3v1, on bytes built here: tags where each
// format keeps them, several artists kept apart, and hostile sizes, counts and nesting.
#include <gtest/gtest.h>

#include "playback/media_tags.h"
#include "playback/tag_bytes.h"

using namespace Qt::StringLiterals;

namespace {
using namespace tag_bytes;

// One input and what readTags should make of it; name labels the trace when a check fails.
struct Case {
    const char *name;
    QByteArray bytes;
    MediaTags expected;
};

// Builds an expected result the way readTags fills it: artists are also joined with " / " into
// artist, and a cover type is set only when a cover is given.
MediaTags expect(const QString &title, const QStringList &artists, const QString &album,
                 const QByteArray &cover = {})
{
    MediaTags tags;
    tags.title = title;
    tags.artists = artists;
    tags.artist = artists.join(u" / "_s);
    tags.album = album;
    tags.cover = cover;
    if (!cover.isEmpty())
        tags.coverType = cover.startsWith("\x89PNG") ? u"image/png"_s : u"image/jpeg"_s;
    return tags;
}

void expectTags(const std::vector<Case> &cases)
{
    // Checks every field, then tries about 60 shorter starts, with a step of size/60 but at least
    // one: 4000 bytes are tried at 0, 66, 132 and so on.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MediaTags tags = readTags(c.bytes);
        EXPECT_EQ(tags.title, c.expected.title);
        EXPECT_EQ(tags.artist, c.expected.artist);
        EXPECT_EQ(tags.artists, c.expected.artists);
        EXPECT_EQ(tags.album, c.expected.album);
        // Covers are compared as hex text so that a mismatch prints readable bytes.
        EXPECT_EQ(tags.cover.toHex(), c.expected.cover.toHex());
        EXPECT_EQ(tags.coverType, c.expected.coverType);
        // Every shorter start reads without harm, and never finds a longer title.
        for (qsizetype n = 0; n < c.bytes.size(); n += std::max<qsizetype>(1, c.bytes.size() / 60))
            EXPECT_LE(readTags(c.bytes.left(n)).title.size(), c.expected.title.size()) << n;
    }
}

// MP4: boxes of a 32-bit size and a type, or of size 1 and a 64-bit size after the type.
QByteArray box(QByteArrayView type, const QByteArray &contents)
{
    return be(quint32(8 + contents.size()), 4) + type.toByteArray() + contents;
}

// Size 1 in the first field means the real size follows the type as 64 bits, so the header is 16
// bytes; a nonzero size replaces the true one for the cases whose sizes lie.
QByteArray box64(QByteArrayView type, const QByteArray &contents, quint64 size = 0)
{
    return be(1, 4) + type.toByteArray() + be(size ? size : quint64(16 + contents.size()), 8) +
           contents;
}

// An ilst item's value: well-known type 1 is UTF-8, 2 UTF-16BE, 13 JPEG, 14 PNG.
QByteArray data(quint32 type, const QByteArray &value)
{
    return box("data", be(type, 4) + be(0, 4) + value);
}

QByteArray utf8(const QString &text)
{
    return data(1, text.toUtf8());
}

// isoMeta puts four bytes of version and flags before hdlr; false builds the form without them
// that the QuickTime case uses.
QByteArray moov(const QByteArray &items, bool isoMeta = true)
{
    const QByteArray handler = box("hdlr", be(0, 4) + be(0, 4) + "mdirappl" + be(0, 9));
    return box("moov", box("mvhd", QByteArray(100, '\0')) +
                           box("udta", box("meta", (isoMeta ? be(0, 4) : QByteArray()) + handler +
                                                       box("ilst", items))));
}

const QByteArray kFtyp = box("ftyp", "M4A \0\0\0\0M4A isom"_ba);
const QByteArray kNam = "\xa9nam"_ba;
// The © byte and the letters are split into two literals so the hex escape ends after two digits
// instead of taking in "A", which is itself a hex digit.
const QByteArray kArt = "\xa9"
                        "ART"_ba;
const QByteArray kAlb = "\xa9"
                        "alb"_ba;

std::vector<Case> mp4Cases()
{
    // The expected results show the reader's choices. Both ©ART values become two artists. aART's
    // "Various" is left out when ©ART is present. In covr, the type-14 value that is not a picture
    // is passed over for the JPEG.
    const QByteArray full = box(kNam, utf8(kTokyo)) + box(kArt, utf8(kArtist) + utf8(u"Bob"_s)) +
                            box("aART", utf8(u"Various"_s)) + box(kAlb, utf8(u"夜景"_s)) +
                            box("covr", data(14, "not a picture") + data(13, kJpeg));
    const QByteArray mdat = box("mdat", QByteArray(4000, '\x55'));
    // In the size-0 case, be(0, 4) stands in for moov's own size field, which sliced(4) removes,
    // so moov runs to the end of the bytes. An mdat of size ~0 and a box of size 4, shorter than
    // its 8-byte header, both leave everything after them unread, and the result is empty.
    return {
        {"moov before the media", kFtyp + moov(full) + mdat,
         expect(kTokyo, {kArtist, u"Bob"_s}, u"夜景"_s, kJpeg)},
        {"moov after the media, a 64-bit mdat, QuickTime's meta",
         kFtyp + box64("mdat", QByteArray(4000, '\x55')) + box("free", {}) +
             moov(box(kNam, data(2, utf16(kTokyo, true, false))) + box("aART", utf8(u"Various"_s)) +
                      box("covr", data(14, kPng)),
                  false),
         expect(kTokyo, {u"Various"_s}, {}, kPng)},
        {"moov of size 0, to the end of the file",
         kFtyp + mdat + be(0, 4) + moov(box(kNam, utf8(u"Song"_s))).sliced(4),
         expect(u"Song"_s, {}, {})},
        {"an item's data past the end of its item",
         kFtyp + moov(box(kNam, be(0x7ffffff0, 4) + "data" + QByteArray(12, '\0')) +
                      box(kAlb, utf8(u"Best"_s))),
         expect({}, {}, u"Best"_s)},
        {"an mdat whose 64-bit size overflows: moov behind it is out of reach",
         kFtyp + box64("mdat", "xx", ~quint64(0)) + moov(box(kNam, utf8(u"Song"_s))),
         {}},
        {"a box smaller than its header",
         kFtyp + be(4, 4) + "free" + moov(box(kNam, utf8(u"Song"_s))),
         {}},
        {"a text of an unknown type", kFtyp + moov(box(kNam, data(99, "Song"))), {}},
        {"no ftyp, a QuickTime file starting with its moov", moov(box(kNam, utf8(u"Song"_s))),
         expect(u"Song"_s, {}, {})},
    };
}

// Matroska: EBML IDs keep their marker bit; sizes are written in eight bytes here, or all
// ones for "unknown".
QByteArray id(quint32 value)
{
    // Drops leading zero bytes of the big-endian value so each ID keeps its natural width: 0x4282
    // becomes the two bytes 42 82.
    QByteArray b = be(value, 4);
    while (b.size() > 1 && b[0] == 0)
        b.remove(0, 1);
    return b;
}

QByteArray el(quint32 elementId, const QByteArray &contents, quint64 size = 0)
{
    // The byte 0x01 opens an eight-byte EBML size, leaving seven bytes for the value: five bytes
    // of contents give 01 00 00 00 00 00 00 05. A nonzero size claims a length other than the
    // contents' own.
    return id(elementId) + '\x01' + be(size ? size : quint64(contents.size()), 7) + contents;
}

QByteArray unknownSize(quint32 elementId, const QByteArray &contents)
{
    return id(elementId) + "\x01\xff\xff\xff\xff\xff\xff\xff"_ba + contents;
}

QByteArray simpleTag(const QByteArray &name, const QString &value)
{
    // Wraps name and the UTF-8 bytes of value in one SimpleTag.
    return el(0x67c8, el(0x45a3, name) + el(0x4487, value.toUtf8()));
}

QByteArray mkvTag(const QByteArray &simpleTags, const QByteArray &targets = {})
{
    // The targets come first and are empty by default, so the tag is the file's. The "one track"
    // case shows a nonzero value there makes the reader skip the tag, while a zero value still
    // counts as the file's.
    return el(0x7373, el(0x63c0, targets) + simpleTags);
}

QByteArray attachment(const QByteArray &name, const QByteArray &type, const QByteArray &bytes)
{
    return el(0x61a7,
              el(0x466e, name) + el(0x4660, type) + el(0x465c, bytes) + el(0x46ae, be(7, 8)));
}

const QByteArray kEbmlHeader = el(0x1a45dfa3, el(0x4282, "matroska"));
// 3000 filler bytes that stand between the elements placed before the cluster and those placed
// after it.
const QByteArray kCluster = el(0x1f43b675, el(0xe7, "\x00"_ba) + el(0xa3, QByteArray(3000, 'c')));

QByteArray segment(const QByteArray &children)
{
    return kEbmlHeader + el(0x18538067, children);
}

QByteArray seekHead(const QList<std::pair<quint32, qint64>> &entries)
{
    QByteArray seeks;
    // Each entry gives a target ID and its position, counted from the start of the segment's
    // contents, always written in eight bytes.
    for (const auto &[target, position] : entries)
        seeks += el(0x4dbb, el(0x53ab, id(target)) + el(0x53ac, be(quint64(position), 8)));
    return el(0x114d9b74, seeks);
}

std::vector<Case> matroskaCases()
{
    // "ARTIST" and "artist" both count, so tag names match in any case, and they give two artists.
    const QByteArray tags =
        el(0x1254c367, mkvTag(simpleTag("TITLE", kTokyo) + simpleTag("ARTIST", kArtist) +
                              simpleTag("artist", u"Bob"_s) + simpleTag("ALBUM", u"夜景"_s)));
    // The info carries the title "Reel", which the reader falls back to only when no tag gives a
    // title.
    const QByteArray info = el(0x1549a966, el(0x2ad7b1, be(1000000, 3)) + el(0x7ba9, "Reel"));
    // Tags and attachments at the end, after a cluster: only the SeekHead tells where.
    const QByteArray attachments =
        el(0x1941a469, attachment("font.ttf", "application/x-truetype-font", "font") +
                           attachment("small_cover.png", "image/png", kPng) +
                           attachment("cover.jpg", "image/jpeg", kJpeg));
    // A first SeekHead with zero positions is built only for its size; positions are always eight
    // bytes wide, so the real one built below has the same size.
    const qint64 headSize = seekHead({{0x1254c367, 0}, {0x1941a469, 0}}).size();
    const QByteArray body = info + kCluster;
    // The tags start right after the SeekHead, info and cluster, and the attachments right after
    // the tags.
    const QByteArray atEnd = seekHead({{0x1254c367, headSize + body.size()},
                                       {0x1941a469, headSize + body.size() + tags.size()}}) +
                             body + tags + attachments;
    // A SimpleTag inside a SimpleTag, many thousands deep, beside the title.
    QByteArray bomb = simpleTag("ARTIST", u"Deep"_s);
    // 3000 SimpleTags nested around an ARTIST "Deep". The expected result has no artist, so the
    // reader leaves that depth unread, yet still finds the TITLE "Top" beside it.
    for (int i = 0; i < 3000; ++i)
        bomb = el(0x67c8, bomb);
    // With an unknown-sized cluster the walk stops there, so only the info's title before it is
    // found. In the oversized case, tags.sliced(12) drops the built element's 4-byte ID and 8-byte
    // size, and its children are rewrapped under a size of 0xffffffffffff. They are still read, up
    // to the end of the bytes.
    return {
        {"Tags at the start, two ARTIST tags", segment(info + tags + kCluster),
         expect(kTokyo, {kArtist, u"Bob"_s}, u"夜景"_s)},
        {"the segment's title without tags", segment(info + kCluster), expect(u"Reel"_s, {}, {})},
        {"Tags and a cover at the end, found by the SeekHead", segment(atEnd),
         expect(kTokyo, {kArtist, u"Bob"_s}, u"夜景"_s, kJpeg)},
        {"a tag of one track is not the file's",
         segment(el(0x1254c367, mkvTag(simpleTag("TITLE", u"Track"_s), el(0x63c5, be(5, 8))) +
                                    mkvTag(simpleTag("ALBUM", u"Best"_s), el(0x63c5, be(0, 8))))),
         expect({}, {}, u"Best"_s)},
        {"an unknown-sized segment, a cluster of unknown size ends the walk",
         kEbmlHeader + unknownSize(0x18538067, info + unknownSize(0x1f43b675, "xx") + tags),
         expect(u"Reel"_s, {}, {})},
        {"a SeekHead that points at itself, past the end and into the middle",
         segment(seekHead({{0x114d9b74, 0}, {0x1254c367, 1 << 30}, {0x1549a966, 7}}) + info),
         expect(u"Reel"_s, {}, {})},
        {"nesting thousands deep",
         segment(el(0x1254c367, mkvTag(bomb + simpleTag("TITLE", u"Top"_s)))),
         expect(u"Top"_s, {}, {})},
        {"a Tags element that claims more than the file",
         segment(el(0x1254c367, tags.sliced(12), 0xffffffffffff)),
         expect(kTokyo, {kArtist, u"Bob"_s}, u"夜景"_s)},
        {"an ID of no valid length", kEbmlHeader + QByteArray(8, '\0') + tags, {}},
    };
}

// ASF: GUIDs as stored, 64-bit object sizes, UTF-16LE text ended by a NUL.
const QByteArray kAsfHeader = "\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c"_ba;
const QByteArray kContent = "\x33\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c"_ba;
const QByteArray kExtended = "\x40\xa4\xd0\xd2\x07\xe3\xd2\x11\x97\xf0\x00\xa0\xc9\x5e\xa8\x50"_ba;
const QByteArray kOther = QByteArray(16, '\x42');

// The UTF-16LE of text followed by a two-byte NUL, the form every ASF string takes here.
QByteArray wide(const QString &text)
{
    return utf16(text, false, false) + QByteArray(2, '\0');
}

// A GUID, then a 64-bit little-endian size that counts the 24-byte GUID and size header itself; a
// nonzero size overrides the true one.
QByteArray object(const QByteArray &guid, const QByteArray &contents, quint64 size = 0)
{
    return guid + le(size ? size : quint64(24 + contents.size()), 8) + contents;
}

// The header's size, 30 plus its children, counts its 16-byte GUID, 8-byte size, 4-byte child
// count and the two bytes "\x01\x02". count replaces the real number of children for the lying
// case, and one more object of 40 zero bytes follows outside the header.
QByteArray asf(const QList<QByteArray> &objects, int count = -1)
{
    const QByteArray all = objects.join();
    return kAsfHeader + le(quint64(30 + all.size()), 8) +
           le32(quint32(count < 0 ? objects.size() : count)) + "\x01\x02" + all +
           object("\x36\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c"_ba,
                  QByteArray(40, '\0'));
}

// Five 16-bit lengths, then the strings: title, author, and three zero lengths in le(0, 6). A null
// author gets length zero, while an empty non-null one would still take its two NUL bytes.
QByteArray contentDescription(const QString &title, const QString &author)
{
    const QByteArray t = wide(title);
    const QByteArray a = author.isNull() ? QByteArray() : wide(author);
    return object(kContent, le(quint64(t.size()), 2) + le(quint64(a.size()), 2) + le(0, 6) + t + a);
}

QByteArray descriptor(const QString &name, int type, const QByteArray &value)
{
    // The name's length in bytes includes its NUL; the value type and the value's length follow,
    // each 16 bits.
    return le(quint64(wide(name).size()), 2) + wide(name) + le(quint64(type), 2) +
           le(quint64(value.size()), 2) + value;
}

QByteArray wmPicture(quint8 kind, const QByteArray &picture)
{
    // Picture kind byte, 32-bit picture length, MIME type, description, then the picture bytes;
    // the replace(1, 4, …) below overwrites that length.
    return char(kind) + le32(quint32(picture.size())) + wide(u"image/jpeg"_s) + wide(u"表紙"_s) +
           picture;
}

QByteArray extended(const QList<QByteArray> &descriptors)
{
    return object(kExtended, le(quint64(descriptors.size()), 2) + descriptors.join());
}

std::vector<Case> asfCases()
{
    const QByteArray album = descriptor(u"WM/AlbumTitle"_s, 0, wide(u"夜景"_s));
    // The first case expects the kind-3 JPEG over the kind-4 PNG placed before it, and the author
    // over WM/AlbumArtist, which stands in only when no author is given. In the overlong case, a
    // name length of 200 with only "WM/" after it still leaves the album read before it.
    return {
        {"title, author, album and the front cover",
         asf({object(kOther, "x"), contentDescription(kTokyo, kArtist),
              extended({descriptor(u"WM/Picture"_s, 1, wmPicture(4, kPng)),
                        descriptor(u"WM/AlbumArtist"_s, 0, wide(u"Various"_s)), album,
                        descriptor(u"WM/Picture"_s, 1, wmPicture(3, kJpeg))})}),
         expect(kTokyo, {kArtist}, u"夜景"_s, kJpeg)},
        {"the album's artist when no author is given",
         asf({contentDescription(kTokyo, {}),
              extended({descriptor(u"WM/AlbumArtist"_s, 0, wide(u"Various"_s))})}),
         expect(kTokyo, {u"Various"_s}, {})},
        {"a descriptor longer than its object keeps what came before",
         asf({contentDescription(u"Song"_s, u"Ann"_s), extended({album, le(200, 2) + "WM/"})}),
         expect(u"Song"_s, {u"Ann"_s}, u"夜景"_s)},
        {"a picture length past its value",
         asf({extended({descriptor(u"WM/Picture"_s, 1,
                                   wmPicture(3, kJpeg).replace(1, 4, le32(0xfffffff0)))})}),
         {}},
        {"an object size that overflows ends the header",
         asf({object(kOther, "x", ~quint64(0)), contentDescription(u"Song"_s, u"Ann"_s)}),
         {}},
        {"a count of objects that lies", asf({contentDescription(u"Song"_s, {})}, 1 << 30),
         expect(u"Song"_s, {}, {})},
    };
}

// ID3v1: the last 128 bytes of an MP3, fixed-width Latin-1 fields.
QByteArray id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album,
                 char pad = '\0')
{
    // leftJustified with truncation makes each field exactly its width, cut short or padded with
    // pad.
    auto field = [pad](QByteArray f, int width) { return f.leftJustified(width, pad, true); };
    // 3 + 3*30 + 4 + 28 + 3 single bytes = 128, the fixed size of the tag.
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + "2001" +
           field("comment", 28) + '\0' + '\x07' + '\x0c';
}

// Put before the ID3v1 tag so the bytes start like MPEG audio; the last case lacks them, and its
// TAG must be ignored.
const QByteArray kMpegFrames = "\xff\xfb\x90\x64"_ba + QByteArray(400, '\0');

std::vector<Case> id3v1Cases()
{
    // Byte 0xE9 reads as é, padding spaces are trimmed, Shift_JIS bytes are recognised, and an
    // ID3v2 tag wins for title and artist, with ID3v1 supplying only the album.
    return {
        {"ID3v1 padded with spaces", kMpegFrames + id3v1("Caf\xe9 del Mar", "Ann", "Best", ' '),
         expect(u"Café del Mar"_s, {u"Ann"_s}, u"Best"_s)},
        {"ID3v1 in Shift_JIS", kMpegFrames + id3v1(sjis(kTokyo), sjis(kArtist), {}),
         expect(kTokyo, {kArtist}, {})},
        {"ID3v2 first, ID3v1 for what it lacks",
         tag(3, frame23("TIT2", "\0Song"_ba) + frame23("TPE1", "\0Ann"_ba)) + kMpegFrames +
             id3v1("Other", "Bob", "Best"),
         expect(u"Song"_s, {u"Ann"_s}, u"Best"_s)},
        {"a TAG at the end of a file that is no MP3",
         QByteArray(400, 'x') + id3v1("Song", "Ann", "Best"),
         {}},
    };
}
} // namespace

TEST(MediaTags, Mp4Items)
{
    expectTags(mp4Cases());
}

TEST(MediaTags, MatroskaTagsInfoAndCover)
{
    expectTags(matroskaCases());
}

TEST(MediaTags, AsfDescriptions)
{
    expectTags(asfCases());
}

TEST(MediaTags, Id3v1FillsWhatId3v2Lacks)
{
    expectTags(id3v1Cases());
}

// A moov too large to read is skipped whole, whatever it holds.
TEST(MediaTags, AnMp4MoovPastTheLimitIsNotRead)
{
    // kTagBoxReadLimit zero bytes in a free box push moov past the limit, so even the title placed
    // ahead of them is not read.
    const QByteArray big =
        kFtyp + moov(box(kNam, utf8(u"Song"_s)) + box("free", QByteArray(kTagBoxReadLimit, '\0')));
    EXPECT_TRUE(readTags(big).isEmpty());
}

namespace {
// The strings "0" up to count - 1, in order.
QStringList numbers(qsizetype count)
{
    QStringList out;
    for (qsizetype i = 0; i < count; ++i)
        out << QString::number(i);
    return out;
}

// One ARTIST SimpleTag per number; 100 of them are more than kTagArtistLimit keeps.
QByteArray artistTags(qsizetype count)
{
    QByteArray out;
    for (const QString &name : numbers(count))
        out += simpleTag("ARTIST", name);
    return out;
}
} // namespace

TEST(MediaTags, SeveralArtistsStayApart)
{
    // Besides keeping values apart, the cases show several rules. The repeated "Bob" in ID3v2.4
    // and the blank " " in Matroska are dropped. A v2.3 text is kept whole with its slash. Only
    // the first kTagArtistLimit of 100 artists are kept.
    const struct {
        const char *name;
        QByteArray bytes;
        QStringList artists;
    } cases[] = {
        {"ID3v2.4 values separated by NULs",
         tag(4, frame24("TPE1", '\x03' + kArtist.toUtf8() + '\0' + "Bob" + '\0' + "Bob")),
         {kArtist, u"Bob"_s}},
        {"ID3v2.3 one text that joins them",
         tag(3, frame23("TPE1", "\0Ann / Bob"_ba)),
         {u"Ann / Bob"_s}},
        {"Matroska ARTIST tags",
         segment(el(0x1254c367, mkvTag(simpleTag("ARTIST", u"Ann"_s) + simpleTag("ARTIST", u" "_s) +
                                       simpleTag("ARTIST", u"Bob"_s)))),
         {u"Ann"_s, u"Bob"_s}},
        {"many more than are kept", segment(el(0x1254c367, mkvTag(artistTags(100)))),
         numbers(kTagArtistLimit)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MediaTags tags = readTags(c.bytes);
        EXPECT_EQ(tags.artists, c.artists);
        // artistList gives the same list as the artists field whenever that field is filled.
        EXPECT_EQ(tags.artistList(), c.artists);
        EXPECT_EQ(tags.artist, c.artists.join(u" / "_s));
    }
    // With artists empty, artistList falls back to the joined artist string as one entry.
    MediaTags joinedOnly;
    joinedOnly.artist = u"Ann"_s;
    EXPECT_EQ(joinedOnly.artistList(), QStringList{u"Ann"_s});
}
