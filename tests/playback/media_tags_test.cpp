// The tags Korvel reads itself from a file's first bytes: ID3v2 in its three versions with
// Japanese text in every encoding taggers used, FLAC and Ogg comments, and damaged tags.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "playback/media_tags.h"
#include "playback/tag_bytes.h"

using namespace Qt::StringLiterals;

namespace {
using namespace tag_bytes;

// ID3v2 unsynchronisation: a zero after every 0xFF, so that no byte pair looks like a sync.
QByteArray unsynchronised(const QByteArray &bytes)
{
    // Each 0xFF byte is followed by an inserted zero, so the output grows by one byte per 0xFF.
    // For example, FF E0 becomes FF 00 E0.
    QByteArray out;
    for (const char c : bytes) {
        out += c;
        if (c == '\xff')
            out += '\0';
    }
    return out;
}

// Builds an APIC frame body in this order: encoding byte 1, the MIME type "image/jpeg" with its
// terminator, the picture type byte, a UTF-16 description ended by two zero bytes, then the data.
// The MIME always says image/jpeg, even when the data is PNG or plain text, so the cases here rest
// on the picture type and the data alone.
QByteArray apic(const QByteArray &picture, quint8 kind = 3)
{
    return QByteArray(1, '\x01') + "image/jpeg" + '\0' + char(kind) + utf16(u"表紙"_s, false) +
           QByteArray(2, '\0') + picture;
}

// One table row: the name goes to SCOPED_TRACE, the bytes go to readTags, and expected holds
// title, artist, album, cover and coverType in that order.
struct Case {
    const char *name;
    QByteArray bytes;
    MediaTags expected;
};

std::vector<Case> id3Cases()
{
    // An APIC body with Latin-1 encoding, type 3 and an empty description. It is shared by the two
    // unsynchronisation cases.
    const QByteArray jpegApic = "\0image/jpeg\0\x03\0"_ba + kJpeg;
    // The whole frame is unsynchronised. The tag header's size is taken after that, and its flag
    // 0x80 marks the tag as unsynchronised.
    const QByteArray unsyncBody = unsynchronised(frame23("APIC", jpegApic));
    // In "a frame cut off", left(10 + 15 + 8) keeps the 10-byte tag header and the whole TIT2
    // frame (10-byte header plus 5-byte body). It then keeps 8 bytes of TPE1, short of that
    // frame's 10-byte header. In "v2.4 frame sizes written as v2.3's", the 201-byte body gives a
    // size byte of 0xC9, whose top bit cannot appear in a sync-safe size. The last two cases
    // expect nothing at all, not a partial result.
    return {
        {"v2.3 UTF-16, little-endian mark",
         tag(3, frame23("TIT2", '\x01' + utf16(kTokyo, false)) +
                    frame23("TPE1", '\x01' + utf16(kArtist, false) + QByteArray(2, '\0')) +
                    frame23("TALB", '\x01' + utf16(u"夜景"_s, false))),
         {kTokyo, kArtist, u"夜景"_s, {}, {}}},
        {"v2.3 UTF-16, big-endian mark",
         tag(3, frame23("TIT2", '\x01' + utf16(kTokyo, true))),
         {kTokyo, {}, {}, {}, {}}},
        {"v2.4 UTF-8, two artists",
         tag(4, frame24("TIT2", '\x03' + kTokyo.toUtf8()) +
                    frame24("TPE1", '\x03' + kArtist.toUtf8() + '\0' + "Bob" + '\0')),
         {kTokyo, kArtist + u" / Bob"_s, {}, {}, {}}},
        {"v2.4 UTF-16BE without a mark",
         tag(4, frame24("TALB", '\x02' + utf16(kTokyo, true, false))),
         {{}, {}, kTokyo, {}, {}}},
        {"v2.3 Latin-1 frames holding Shift_JIS",
         tag(3, frame23("TIT2", '\0' + sjis(kTokyo)) + frame23("TPE1", '\0' + sjis(kArtist))),
         {kTokyo, kArtist, {}, {}, {}}},
        {"v2.3 real Latin-1",
         tag(3, frame23("TIT2", QByteArray("\0Caf\xe9 del Mar", 13))),
         {u"Café del Mar"_s, {}, {}, {}, {}}},
        {"v2.2",
         tag(2, frame22("TT2", '\0' + sjis(kTokyo)) + frame22("TP1", "\0Ann"_ba) +
                    frame22("TAL", "\0Best"_ba) + frame22("PIC", "\0JPG\x03\0"_ba + kJpeg)),
         {kTokyo, u"Ann"_s, u"Best"_s, kJpeg, u"image/jpeg"_s}},
        {"v2.3 front cover preferred, a picture that is none dropped",
         tag(3, frame23("APIC", apic(kPng, 0)) + frame23("APIC", apic("not a picture")) +
                    frame23("APIC", apic(kJpeg, 3))),
         {{}, {}, {}, kJpeg, u"image/jpeg"_s}},
        {"v2.3 unsynchronised tag",
         "ID3\x03\x00\x80"_ba + syncSafe(quint32(unsyncBody.size())) + unsyncBody,
         {{}, {}, {}, kJpeg, u"image/jpeg"_s}},
        {"v2.4 unsynchronised frame with a data length",
         tag(4,
             frame24("APIC", syncSafe(quint32(jpegApic.size())) + unsynchronised(jpegApic), 0x03)),
         {{}, {}, {}, kJpeg, u"image/jpeg"_s}},
        {"v2.3 extended header",
         tag(3, be(6, 4) + QByteArray(6, '\0') + frame23("TIT2", "\0Song"_ba), 0x40),
         {u"Song"_s, {}, {}, {}, {}}},
        {"v2.4 extended header",
         tag(4, syncSafe(6) + "\x01\x00"_ba + frame24("TIT2", "\3Song"_ba), 0x40),
         {u"Song"_s, {}, {}, {}, {}}},
        {"v2.4 frame sizes written as v2.3's",
         tag(4, frame23("TIT2", '\x03' + QByteArray(200, 'a')) + frame23("TPE1", "\3Ann"_ba)),
         {QString(200, u'a'), u"Ann"_s, {}, {}, {}}},
        {"a frame cut off: the frames before it are kept",
         tag(3, frame23("TIT2", "\0Song"_ba) + frame23("TPE1", "\0Ann"_ba)).left(10 + 15 + 8),
         {u"Song"_s, {}, {}, {}, {}}},
        {"a frame size past the end",
         tag(3, frame23("TIT2", "\0Song"_ba) + "TPE1"_ba + be(0x7fffffff, 4) + "\0\0\0Ann"_ba),
         {u"Song"_s, {}, {}, {}, {}}},
        {"a tag size past the end",
         "ID3\x03\x00\x00\x7f\x7f\x7f\x7f"_ba + frame23("TIT2", "\0Song"_ba),
         {u"Song"_s, {}, {}, {}, {}}},
        {"control characters and outer spaces",
         tag(3, frame23("TIT2", "\0  A\nB\x01 "_ba)),
         {u"A B"_s, {}, {}, {}, {}}},
        {"an unknown version",
         "ID3\x05\x00\x00\x00\x00\x00\x20"_ba + frame23("TIT2", "\0Song"_ba),
         {}},
        {"an unknown encoding", tag(3, frame23("TIT2", "\x07Song"_ba)), {}},
    };
}

// Builds a Vorbis comment block: the vendor length and vendor, the comment count, then each
// comment prefixed by its length. All lengths are little-endian 32-bit.
QByteArray vorbisComments(const QList<QByteArray> &comments)
{
    QByteArray out = le32(6) + "Korvel" + le32(quint32(comments.size()));
    for (const QByteArray &c : comments)
        out += le32(quint32(c.size())) + c;
    return out;
}

// Builds a FLAC picture block body with big-endian 32-bit fields: type 3, MIME length 9 and
// "image/png", an empty description, 16 zero bytes for width, height, depth and colours, then the
// data length and the data.
QByteArray flacPicture(const QByteArray &picture)
{
    return be(3, 4) + be(9, 4) + "image/png" + be(0, 4) + QByteArray(16, '\0') +
           be(quint32(picture.size()), 4) + picture;
}

// Wraps one whole packet in one Ogg page. The header is "OggS" and version 0, a header type that
// marks the stream's first page on sequence 0, a zero granule position, the serial, the sequence
// number, a zero checksum, the segment count, the lacing and the packet.
QByteArray oggPage(quint32 serial, int sequence, const QByteArray &packet)
{
    QByteArray lacing;
    qsizetype left = packet.size();
    // Lacing is as many 255 values as fit, then a closing value below 255. A 300-byte packet gives
    // 255, 45, and a 255-byte packet gives 255, 0.
    do {
        const auto lace = std::min<qsizetype>(left, 255);
        lacing += char(lace);
        left -= lace;
        if (lace < 255)
            break;
    } while (true);
    return "OggS\0"_ba + char(sequence == 0 ? 2 : 0) + QByteArray(8, '\0') + le32(serial) +
           le32(quint32(sequence)) + le32(0) + char(lacing.size()) + lacing + packet;
}

std::vector<Case> commentCases()
{
    // Field names appear in several letter cases. ARTIST appears twice and is expected back joined
    // by " / ". An entry without "=" is expected to be ignored.
    const QByteArray comments =
        vorbisComments({"title=" + kTokyo.toUtf8(), "ARTIST=" + kArtist.toUtf8(), "ARTIST=Bob",
                        "Album=Best", "no equals sign"});
    // The cover travels as a base64 FLAC picture block inside a comment.
    const QByteArray picture = "METADATA_BLOCK_PICTURE=" + flacPicture(kPng).toBase64();
    const MediaTags named{kTokyo, kArtist + u" / Bob"_s, u"Best"_s, {}, {}};
    MediaTags withCover = named;
    withCover.cover = kPng;
    withCover.coverType = u"image/png"_s;
    // The FLAC case has block headers 0x00 (STREAMINFO, 34 bytes), 0x04 (comments) and 0x86
    // (last-block bit plus picture). In "cut off", the 0x84 header claims four bytes more than
    // follow, and the expected result is empty. In the Opus case, a page of serial 9 sits between
    // the pages of stream 7. In the Vorbis case, the comment packet needs two lacing values.
    return {
        {"FLAC comments and picture",
         "fLaC"_ba + '\0' + be(34, 3) + QByteArray(34, '\0') + '\x04' +
             be(quint32(comments.size()), 3) + comments + '\x86' +
             be(quint32(flacPicture(kPng).size()), 3) + flacPicture(kPng),
         withCover},
        {"FLAC comments cut off",
         "fLaC"_ba + '\x84' + be(quint32(comments.size()), 3) + comments.left(comments.size() - 4),
         {}},
        {"Opus comments with a picture, a page of another stream between",
         oggPage(7, 0, "OpusHead"_ba + QByteArray(11, '\0')) + oggPage(9, 0, "other") +
             oggPage(7, 1,
                     "OpusTags"_ba +
                         vorbisComments({"TITLE=" + kTokyo.toUtf8(), "ARTIST=" + kArtist.toUtf8(),
                                         "ARTIST=Bob", "ALBUM=Best", picture})),
         withCover},
        {"Vorbis comments over 255 bytes",
         oggPage(1, 0, "\x01vorbis"_ba + QByteArray(23, '\0')) +
             oggPage(1, 1, "\x03vorbis"_ba + vorbisComments({"TITLE=" + QByteArray(300, 'x')})),
         {QString(300, u'x'), {}, {}, {}, {}}},
    };
}

// Covers are compared as hex so that a failure prints readable bytes.
void expectTags(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        // Each failure is labelled with the case name.
        SCOPED_TRACE(c.name);
        const MediaTags tags = readTags(c.bytes);
        EXPECT_EQ(tags.title, c.expected.title);
        EXPECT_EQ(tags.artist, c.expected.artist);
        EXPECT_EQ(tags.album, c.expected.album);
        EXPECT_EQ(tags.cover.toHex(), c.expected.cover.toHex());
        // The prefix step is size / 40, but at least 1. A 120-byte case steps by 3 and reads
        // prefixes 0, 3, …, 117, so about 40 truncations run per case.
        EXPECT_EQ(tags.coverType, c.expected.coverType);
        // Every shorter start reads without harm, and never finds more than the whole.
        for (qsizetype n = 0; n < c.bytes.size(); n += std::max<qsizetype>(1, c.bytes.size() / 40))
            EXPECT_FALSE(readTags(c.bytes.left(n)).title.size() > c.expected.title.size()) << n;
    }
}
} // namespace

TEST(MediaTags, Id3v2InEveryVersionAndEncoding)
{
    expectTags(id3Cases());
}

TEST(MediaTags, FlacAndOggComments)
{
    expectTags(commentCases());
}

// latin1OrShiftJis keeps Latin-1 unless the bytes hold a double-byte Shift_JIS character. Even
// valid Shift_JIS falls back to Latin-1 where the text reads as plain Latin-1, as the Pokémon row
// shows. Empty input gives an empty string.
TEST(MediaTags, Latin1FramesAreShiftJisOnlyWhereLatin1CouldNotBe)
{
    const struct {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {sjis(kTokyo), kTokyo},
        {sjis(u"ＣＤ１"_s), u"ＣＤ１"_s},
        {"Caf\xe9"_ba, u"Café"_s},
        // Valid Shift_JIS ("é" + "m" is a kanji there), but plain Latin-1 text.
        {"Pok\xe9mon"_ba, u"Pokémon"_s},
        {"Mot\xf6rhead"_ba, u"Motörhead"_s},
        // Half-width katakana alone: no double-byte character, so Latin-1.
        {"\xc7\x61 va"_ba, u"Ça va"_s},
        {"plain"_ba, u"plain"_s},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(latin1OrShiftJis(c.bytes), c.expected) << c.bytes.toHex().constData();
}

// An artist without a title gives an empty name, even when album and cover are set.
TEST(MediaTags, TheNameIsTitleAndArtistOrTheTitleAlone)
{
    const struct {
        MediaTags tags;
        QString expected;
    } cases[] = {
        {{kTokyo, kArtist, u"Best"_s, {}, {}}, kTokyo + u" — "_s + kArtist},
        {{kTokyo, {}, u"Best"_s, {}, {}}, kTokyo},
        {{{}, kArtist, u"Best"_s, kJpeg, u"image/jpeg"_s}, QString()},
        {{}, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(taggedName(c.tags), c.expected);
}

TEST(MediaTags, AFileIsReadOnlyAsFarAsItsTagReaches)
{
    // The file name uses a non-ASCII character, so the path must pass through the file-name
    // encoding.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"曲.mp3"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A tag, then audio that begins like another tag: only the first is read.
    file.write(tag(3, frame23("TIT2", '\x01' + utf16(kTokyo, false)), 0, 0));
    file.write(tag(3, frame23("TPE1", "\0Ann"_ba)));
    file.close();
    // Only the first tag's frames count: the TPE1 in the tag written after it must stay unread.
    const MediaTags tags = readFileTags(path);
    EXPECT_EQ(tags.title, kTokyo);
    EXPECT_TRUE(tags.artist.isEmpty());
    // A missing file and a directory both give empty tags instead of failing.
    EXPECT_TRUE(readFileTags(dir.filePath(u"missing.mp3"_s)).isEmpty());
    EXPECT_TRUE(readFileTags(dir.path()).isEmpty()) << "a folder";
}
