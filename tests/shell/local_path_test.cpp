/*
 * Checks how raw local file-name bytes convert to QString paths and back, the file URIs built from
 * those paths, and the rows the properties window lists for a file, its tags and its media
 * details. Byte cases go through pathFromLocalBytes and back through localPathBytes and must come
 * out identical. URI cases are compared both as text and after QUrl parses them again. fileRows
 * runs on a real file whose name is not UTF-8, while tagRows and mediaRows get hand-filled
 * structures so that each label and format can be traced.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/local_path.h"
#include "shell/file_properties.h"

namespace {

struct BytesCase {
    const char *name;
    QByteArray bytes;
    // The cases expect one unit in U+DC80..U+DCFF for each byte that is not part of valid UTF-8.
    // For example, the single such byte in Latin1Byte gives 1, and the four bytes of AboveUnicode
    // give 4.
    qsizetype escapedUnits; // lone surrogates expected in the text
};

class LocalPathBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(LocalPathBytesTest, RoundTripsExactBytes)
{
    const QString text = pathFromLocalBytes(GetParam().bytes);
    // Equality with the input shows that the escaping loses nothing, even for bytes no UTF-8
    // decoder accepts.
    EXPECT_EQ(localPathBytes(text), GetParam().bytes);
    const qsizetype escaped = std::count_if(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
    });
    EXPECT_EQ(escaped, GetParam().escapedUnits);
    // Text meant for display must not carry U+DCFF, the highest unit of the escaped range.
    EXPECT_FALSE(displayPath(text).contains(QChar(0xDCFF)));
}

// The Ascii, Japanese, Emoji and byte order mark cases expect no escaping. The other cases are
// sequences the tests treat as invalid UTF-8, and their counts show that each byte of such a
// sequence is escaped on its own, such as three units for the encoded surrogate.
INSTANTIATE_TEST_SUITE_P(Names, LocalPathBytesTest,
                         testing::Values(BytesCase{"Ascii", "/m/a b;'\"-x.mp3", 0},
                                         BytesCase{"Japanese", "/m/\xe6\x9b\xb2.mp3", 0},
                                         BytesCase{"Emoji", "/m/\xf0\x9f\x8e\xb5.wav", 0},
                                         // U+FEFF is a character of a name, not a mark.
                                         BytesCase{"ByteOrderMark",
                                                   "/m/\xef\xbb\xbf"
                                                   "a\xef\xbb\xbf.mp3",
                                                   0},
                                         BytesCase{"Latin1Byte", "/m/caf\xe9.mp3", 1},
                                         BytesCase{"LoneFF", "/m/\xff", 1},
                                         BytesCase{"EncodedSurrogate", "/m/\xed\xa0\x80.mp3", 3},
                                         BytesCase{"Overlong", "/m/\xc0\xaf", 2},
                                         BytesCase{"TruncatedAtEnd", "/m/\xe3\x81", 2},
                                         BytesCase{"AboveUnicode", "/m/\xf4\x90\x80\x80", 4}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LocalPath, UtfTextMatchesQtsOwnEncoding)
{
    const QString path = QStringLiteral("/m/曲 é 🎵.mp3");
    // For valid UTF-8 names the conversion must agree with QFile::encodeName and its inverse in
    // both directions, so paths from Qt file APIs and from raw bytes compare equal.
    EXPECT_EQ(localPathBytes(path), QFile::encodeName(path));
    EXPECT_EQ(pathFromLocalBytes(QFile::encodeName(path)), path);
}

struct UriCase {
    const char *name;
    QByteArray bytes;
    const char *uri;
};

class FileUriTest : public testing::TestWithParam<UriCase> {};

TEST_P(FileUriTest, PercentEncodesEveryByteButSlash)
{
    const QString path = pathFromLocalBytes(GetParam().bytes);
    const QString uri = fileUri(path);
    EXPECT_EQ(uri, QString::fromLatin1(GetParam().uri));
    // What a file manager does with it: back to the same bytes.
    EXPECT_EQ(QUrl::fromEncoded(uri.toLatin1()).toEncoded(QUrl::RemoveScheme),
              "//" + GetParam().bytes.toPercentEncoding("/"));
}

// Letters, digits, dot and dash stay as they are. Spaces, quotes, shell characters, percent, hash
// and question mark are encoded, and bytes that are not UTF-8 appear as their own %XX, as NotUtf8
// shows.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileUriTest,
    testing::Values(UriCase{"Plain", "/m/a.mp3", "file:///m/a.mp3"},
                    UriCase{"Spaces", "/my music/a b.mp3", "file:///my%20music/a%20b.mp3"},
                    UriCase{"Quotes", "/m/it's \"x\".mp3", "file:///m/it%27s%20%22x%22.mp3"},
                    UriCase{"ShellSyntax", "/m/a;rm -rf $(x)`y`&.mp3",
                            "file:///m/a%3Brm%20-rf%20%24%28x%29%60y%60%26.mp3"},
                    UriCase{"LeadingDash", "/m/-x --help.mp3", "file:///m/-x%20--help.mp3"},
                    UriCase{"PercentHashQuestion", "/m/100%#1?.mp3", "file:///m/100%25%231%3F.mp3"},
                    UriCase{"Japanese", "/m/\xe6\x9b\xb2.mp3", "file:///m/%E6%9B%B2.mp3"},
                    UriCase{"NotUtf8", "/m/caf\xe9 \xff.mp3", "file:///m/caf%E9%20%FF.mp3"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LocalPath, UtfUriAgreesWithQUrl)
{
    const QString path = QStringLiteral("/m/曲 a;b'c\"-d.mp3");
    // The round trip through QUrl::toLocalFile must give back the path text unchanged.
    EXPECT_EQ(QUrl(fileUri(path)).toLocalFile(), path);
}

TEST(LocalPath, RelativePathIsTakenFromWorkingFolder)
{
    // A relative name is joined to the current working folder before encoding, and its leading
    // dash needs no escaping.
    EXPECT_EQ(fileUri(QStringLiteral("-a.mp3")),
              QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/-a.mp3"))
                  .toString(QUrl::FullyEncoded));
}

// ---- The properties window's lines -------------------------------------------------

QString valueOf(const QList<PropertyRow> &rows, const QString &label)
{
    // A missing label yields a text in angle brackets that no real value equals, so a failed
    // lookup shows the label in the failure output. The modification-time check relies on that
    // leading bracket.
    for (const PropertyRow &row : rows) {
        if (row.label == label)
            return row.value;
    }
    return QStringLiteral("<no %1>").arg(label);
}

TEST(FileRows, ReadsFileByItsExactBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    // The name mixes a byte that is not UTF-8 with a leading dash, quotes and a semicolon, so
    // fileRows must reach the file by its exact bytes.
    const QByteArray file = folder + "/-caf\xe9 'a';b.mp3";
    {
        // The file is created with fopen on the raw byte name, independent of the conversion under
        // test.
        FILE *f = std::fopen(file.constData(), "wb");
        ASSERT_NE(f, nullptr);
        const QByteArray data(3000, 'x');
        std::fwrite(data.constData(), 1, static_cast<size_t>(data.size()), f);
        std::fclose(f);
    }
    const QList<PropertyRow> rows = fileRows(pathFromLocalBytes(file));
    std::remove(file.constData()); // QTemporaryDir does not see names that are not UTF-8
    // The byte that is not UTF-8 shows as U+FFFD in the name row. The 3000 bytes appear with a
    // thousands comma, and the type row names the MIME type of an .mp3 file.
    EXPECT_EQ(valueOf(rows, QStringLiteral("名前")), QStringLiteral("-caf\uFFFD 'a';b.mp3"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("フォルダ")), dir.path());
    EXPECT_TRUE(valueOf(rows, QStringLiteral("サイズ")).contains(QStringLiteral("3,000 バイト")));
    EXPECT_TRUE(valueOf(rows, QStringLiteral("種類")).contains(QStringLiteral("audio/mpeg")));
    EXPECT_FALSE(valueOf(rows, QStringLiteral("更新日時")).startsWith(u'<'));
}

TEST(FileRows, MissingFileSaysSo)
{
    const QList<PropertyRow> rows = fileRows(QStringLiteral("/no/such/a b.mp3"));
    // A missing file still gives its name and folder, split at the last slash, followed by a
    // single status row instead of size, type and time.
    EXPECT_EQ(rows, (QList<PropertyRow>{
                        {QStringLiteral("名前"), QStringLiteral("a b.mp3")},
                        {QStringLiteral("フォルダ"), QStringLiteral("/no/such")},
                        {QStringLiteral("状態"), QStringLiteral("ファイルが見つかりません")}}));
}

TEST(TagRows, ListTitleArtistAndAlbumWhereTheTagsHaveThem)
{
    const MediaTags all{QStringLiteral("東京タワー"), QStringLiteral("山田 花子"),
                        QStringLiteral("夜景"), QByteArray("\xff\xd8\xff"),
                        QStringLiteral("image/jpeg")};
    // Rows come in the order title, artist, album, and the cover bytes and their MIME type give no
    // row.
    EXPECT_EQ(tagRows(all), (QList<PropertyRow>{{QStringLiteral("タイトル"), all.title},
                                                {QStringLiteral("アーティスト"), all.artist},
                                                {QStringLiteral("アルバム"), all.album}}));
    MediaTags albumOnly;
    albumOnly.album = all.album;
    // Empty fields give no row, so a tag set holding only an album yields one row, and an empty
    // set yields none.
    EXPECT_EQ(tagRows(albumOnly), (QList<PropertyRow>{{QStringLiteral("アルバム"), all.album}}));
    EXPECT_TRUE(tagRows(MediaTags{}).isEmpty());
}

TEST(MediaRows, DescribesStreams)
{
    MediaDetails d;
    d.parsed = true;
    // 3,725,400 ms is 3725 s, that is 1 h 2 min 5 s, shown as 1:02:05; the remaining 400 ms are
    // dropped.
    d.durationMs = 3'725'400;
    d.audio = {{QStringLiteral("MPEG Audio layer 1/2/3"), 44100, 2}};
    d.video = {{QStringLiteral("H264"), 640, 480}};
    d.bitRate = 1'280'000;
    // The stream rate of 1,280,000 bit/s shows as 1280 kbps. The size argument of 1000 does not
    // replace it while a stream rate is set.
    const QList<PropertyRow> rows = mediaRows(d, 1000);
    EXPECT_EQ(valueOf(rows, QStringLiteral("長さ")), QStringLiteral("1:02:05"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("音声")),
              QStringLiteral("MPEG Audio layer 1/2/3 (44100 Hz, ステレオ)"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("映像")), QStringLiteral("H264"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("画面サイズ")), QStringLiteral("640 × 480"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("ビットレート")), QStringLiteral("1280 kbps"));
}

TEST(MediaRows, AudioOnlyWithAverageBitRate)
{
    MediaDetails d;
    d.parsed = true;
    d.durationMs = 65'000;
    d.audio = {{QStringLiteral("PCM S16 LE"), 8000, 1}};
    // With no stream bit rate, the size is averaged over the length: 1,040,000 bytes times 8 over
    // 65 s is 128,000 bit/s, and the row is marked as an average.
    const QList<PropertyRow> rows = mediaRows(d, 1'040'000); // 128 kbps over 65 s
    // Under an hour the length has no hour field, so 65,000 ms shows as 1:05.
    EXPECT_EQ(valueOf(rows, QStringLiteral("長さ")), QStringLiteral("1:05"));
    // With no video stream, the video row says none and the frame size row says unknown; neither
    // row is left out.
    EXPECT_EQ(valueOf(rows, QStringLiteral("映像")), QStringLiteral("なし"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("画面サイズ")), QStringLiteral("不明"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("ビットレート")), QStringLiteral("128 kbps (平均)"));
}

TEST(MediaRows, UnreadableAndPlaylist)
{
    // Details that were never parsed give exactly one row.
    EXPECT_EQ(mediaRows(MediaDetails{}, 10).size(), 1);
    MediaDetails playlist;
    playlist.parsed = true;
    playlist.playlistItems = 3;
    // A parsed playlist replaces every stream row with a single item-count row.
    EXPECT_EQ(mediaRows(playlist, 10),
              (QList<PropertyRow>{{QStringLiteral("プレイリスト"), QStringLiteral("3 項目")}}));
}

TEST(MediaRows, GivenUpShowsOneLineSayingWhy)
{
    MediaDetails late;
    late.gaveUp = true;
    late.durationMs = 5000; // nothing of a reading that was given up is shown
    // gaveUp outweighs every other field and the size, leaving one row that says the file is too
    // large or too slow to read.
    EXPECT_EQ(
        mediaRows(late, 1 << 30),
        (QList<PropertyRow>{
            {QStringLiteral("メディア情報"),
             QStringLiteral("ファイルが大きすぎるか読み取りに時間がかかるため、表示できません")}}));
}

} // namespace
