// The media probe with the real engine: large files cost a bounded amount of reading, and
// normal files still give their details. Large files are sparse, so they cost no disk.
#include <optional>
#include <string_view>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "playback/mpeg_video_header.h"
#include "playback/vlc/vlc_media_probe.h"
#include "support/test_media.h"
#include "support/wait.h"

namespace {

constexpr qint64 kLarge = qint64(2) << 30;

class MediaProbeTest : public testing::Test {
protected:
    TestMediaFolder media;
    VlcProbeInstance instance = makeVlcProbeInstance();

    // The bytes at the start of the file, then a hole up to size.
    QString writeSparse(const QString &name, const QByteArray &start, qint64 size)
    {
        const QString path = media.writeFile(name, start);
        EXPECT_TRUE(QFile::resize(path, size));
        return path;
    }

    struct Outcome {
        std::optional<MediaDetails> details;
        qint64 bytesServed = 0;
    };
    Outcome probe(const QString &path)
    {
        VlcMediaProbe probe(instance);
        Outcome outcome;
        int reports = 0;
        probe.start(path, [&](const MediaDetails &details) {
            outcome.details = details;
            ++reports;
        });
        // Far beyond the probe's own deadline: a wait this long means it was not kept.
        if (!waitUntil([&] { return reports > 0; }, VlcMediaProbe::kDeadlineMs * 4))
            ADD_FAILURE() << "no report within four times the deadline";
        EXPECT_LE(reports, 1);
        outcome.bytesServed = probe.bytesServed();
        return outcome;
    }
};

struct LargeCase {
    const char *name;
    const char *file;
    QByteArray start;
    qint64 maxServed;
};

class LargeFileProbeTest : public MediaProbeTest, public testing::WithParamInterface<LargeCase> {};

// Each of these made the engine read the whole file, holding more memory than its size:
// an MPEG audio name with no frame in it (the fallback demuxer reads on for codec
// parameters), and text the engine takes for a playlist, an entry per line.
TEST_P(LargeFileProbeTest, FinishesHavingReadOnlyItsBudget)
{
    const LargeCase &c = GetParam();
    const QString path = writeSparse(QString::fromLatin1(c.file), c.start, kLarge);
    const Outcome outcome = probe(path);
    ASSERT_TRUE(outcome.details.has_value()) << "no report from the probe";
    EXPECT_LE(outcome.bytesServed, c.maxServed);
    EXPECT_GT(outcome.bytesServed, 0);
    // Whatever the engine made of it, it reported no length worked out from a part.
    EXPECT_EQ(outcome.details->playlistItems > 0 ? -1 : outcome.details->durationMs, -1);
}

QByteArray lines(const QByteArray &first, const QByteArray &line, qsizetype bytes)
{
    QByteArray text = first;
    while (text.size() < bytes)
        text += line;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargeFileProbeTest,
    testing::Values(LargeCase{"EmptyMp3", "empty.mp3", QByteArray(), VlcMediaProbe::kReadBudget},
                    LargeCase{"EmptyMpa", "empty.mpa", QByteArray(), VlcMediaProbe::kReadBudget},
                    LargeCase{"PlaylistInAvi", "list.avi", lines("#EXTM3U\n", "a.mp3\n", 1 << 20),
                              VlcMediaProbe::kTextBytes},
                    LargeCase{"PlaylistInMpg", "list.mpg",
                              lines("[playlist]\n", "File1=a.mp3\n", 1 << 20),
                              VlcMediaProbe::kTextBytes}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MediaProbeTest, LargePlaylistFileIsNotReadAndShowsAsNotAvailable)
{
    for (const char *name : {"big.ram", "big.asx"}) {
        const QString path =
            media.writeFile(QString::fromLatin1(name), lines("", "a.mp3\n", 1 << 20));
        const Outcome outcome = probe(path);
        ASSERT_TRUE(outcome.details.has_value()) << name;
        EXPECT_TRUE(outcome.details->gaveUp) << name;
        EXPECT_EQ(outcome.details->playlistItems, 0) << name;
    }
}

TEST_F(MediaProbeTest, NormalFilesKeepTheirDetails)
{
    const Outcome avi =
        probe(media.make(QStringLiteral("avi"), QStringLiteral("clip"), 2.0, QSize(176, 144)));
    ASSERT_TRUE(avi.details.has_value());
    const MediaDetails &d = *avi.details;
    EXPECT_TRUE(d.parsed);
    EXPECT_FALSE(d.gaveUp);
    EXPECT_NEAR(d.durationMs, 2000, 100);
    ASSERT_EQ(d.video.size(), 1);
    EXPECT_TRUE(d.video[0].codec.contains(QStringLiteral("MPEG-4")))
        << qPrintable(d.video[0].codec);
    EXPECT_EQ(d.video[0].width, 176);
    EXPECT_EQ(d.video[0].height, 144);
    ASSERT_EQ(d.audio.size(), 1);
    EXPECT_FALSE(d.audio[0].codec.isEmpty());

    // The same file followed by a hole up to 2 GB: served only its head and tail, and its
    // length still read from its header, not from its size.
    const QString padded = media.filePath(QStringLiteral("clip.avi"));
    ASSERT_TRUE(QFile::resize(padded, kLarge));
    const Outcome large = probe(padded);
    ASSERT_TRUE(large.details.has_value());
    EXPECT_LE(large.bytesServed, VlcMediaProbe::kReadBudget);
    EXPECT_NEAR(large.details->durationMs, 2000, 100);
    ASSERT_EQ(large.details->video.size(), 1);
    EXPECT_EQ(large.details->video[0].width, 176);

    // A playlist file of normal size is still counted by the engine.
    const QString list = media.makePlaylist(
        QStringLiteral("list.asx"), {QStringLiteral("clip.avi"), QStringLiteral("clip.avi")});
    const Outcome playlist = probe(list);
    ASSERT_TRUE(playlist.details.has_value());
    EXPECT_EQ(playlist.details->playlistItems, 2);
}

// MPEG-1 video: the engine tells its picture size only once it decodes a picture, and finds
// a program stream's tracks only by playing it; small and large files, and a bare stream.
TEST_F(MediaProbeTest, MpegVideoTellsItsPictureSize)
{
    const struct {
        const char *ext;
        double seconds;
        bool large; // past kSmallFileBytes: read through the callbacks
    } cases[] = {{"mpg", 0.4, false}, {"mpg", 3.0, true}, {"m1v", 0.4, false}};
    for (const auto &c : cases) {
        const QString name = QStringLiteral("wide%1").arg(c.large ? "_large" : "");
        const QString path =
            media.make(QString::fromLatin1(c.ext), name, c.seconds, QSize(640, 360));
        ASSERT_EQ(QFileInfo(path).size() > VlcMediaProbe::kSmallFileBytes, c.large)
            << c.ext << " " << c.seconds << " s: " << QFileInfo(path).size() << " bytes";
        const Outcome outcome = probe(path);
        ASSERT_TRUE(outcome.details.has_value()) << c.ext;
        const MediaDetails &d = *outcome.details;
        EXPECT_TRUE(d.parsed) << c.ext;
        ASSERT_EQ(d.video.size(), 1) << c.ext << " " << c.seconds;
        EXPECT_EQ(d.video[0].width, 640) << c.ext << " " << c.seconds;
        EXPECT_EQ(d.video[0].height, 360) << c.ext << " " << c.seconds;
        EXPECT_EQ(d.audio.size(), std::string_view(c.ext) == "mpg" ? 1 : 0) << c.ext;
    }
}

TEST(MpegVideoHeader, TheFirstIntactSequenceHeaderGivesTheSize)
{
    // 640x360, aspect 1, 25 frames a second, marker bit set.
    const QByteArray header = QByteArray::fromHex("000001b3 28016813 ffffe0");
    const QByteArray bogus = QByteArray::fromHex("000001b3 00000000 000000"); // no size, no codes
    const QByteArray noise =
        TestMediaFolder::noise(4096).replace(QByteArray::fromHex("000001"), "xyz");
    const struct {
        const char *name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"at the start", header, QSize(640, 360)},
        {"after noise", noise + header + noise, QSize(640, 360)},
        {"after a bogus one", bogus + noise + header, QSize(640, 360)},
        {"bogus only", noise + bogus, QSize()},
        {"cut short", header.left(8), QSize()},
        {"none", noise, QSize()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mpegVideoPictureSize(c.bytes), c.size) << c.name;
}

TEST(MpegVideoHeader, AFileIsReadOnlyWhereItIsRegularAndOnlyItsStart)
{
    TestMediaFolder media;
    const QByteArray header = QByteArray::fromHex("000001b3 28016813 ffffe0");
    const QByteArray filler(kMpegHeaderSearchBytes, 'x');
    const QString fifo = media.filePath(QStringLiteral("fifo.mpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char *name;
        QString path;
        QSize size;
    } cases[] = {
        {"regular", media.writeFile(QStringLiteral("a.mpg"), filler.left(100) + header),
         QSize(640, 360)},
        {"past the start", media.writeFile(QStringLiteral("b.mpg"), filler + header), QSize()},
        {"empty", media.writeFile(QStringLiteral("c.mpg"), {}), QSize()},
        // Nothing ever writes into it: a read would wait for good.
        {"a pipe", fifo, QSize()},
        {"a folder", media.path(), QSize()},
        {"gone", media.filePath(QStringLiteral("gone.mpg")), QSize()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mpegVideoPictureSizeOfFile(QFile::encodeName(c.path)), c.size) << c.name;
}

TEST_F(MediaProbeTest, DestroyedWhileReadingSendsNothing)
{
    const QString path = writeSparse(QStringLiteral("empty.mp3"), QByteArray(), kLarge);
    bool reported = false;
    {
        VlcMediaProbe probe(instance);
        probe.start(path, [&](const MediaDetails &) { reported = true; });
        QTest::qWait(20);
    }
    QTest::qWait(VlcMediaProbe::kDeadlineMs / 10);
    EXPECT_FALSE(reported);
}

} // namespace
