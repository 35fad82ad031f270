// Tags read from files on disk: files ffmpeg wrote in each container Korvel reads tags from,
// and a file whose MP4 tags sit at its end, far past what is ever read of it.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "playback/media_tags.h"
#include "playback/tag_bytes.h"

using namespace Qt::StringLiterals;

namespace {
using namespace tag_bytes;

// Runs ffmpeg quietly; false when it fails.
bool ffmpeg(const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // "-v error" keeps only errors and "-y" overwrites an existing output; merged channels let
    // readAll report everything ffmpeg printed on failure.
    process.start(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-y"_s} + args);
    // A run is ok only if it ends within 60 seconds, exits normally and has exit code 0.
    const bool ok = process.waitForFinished(60000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << process.readAll().toStdString();
    return ok;
}

// A 32-bit big-endian size that counts the 8-byte header, then the four-character type, then the
// contents.
QByteArray box(QByteArrayView type, const QByteArray &contents)
{
    return be(quint32(8 + contents.size()), 4) + type.toByteArray() + contents;
}
} // namespace

TEST(MediaTagsFile, WhatFfmpegWritesInEachContainer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cover = dir.filePath(u"cover.jpg"_s);
    // Makes a one-frame 16x16 red picture from lavfi; its bytes are what readFileTags must return
    // as the cover.
    ASSERT_TRUE(ffmpeg(
        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=red:s=16x16"_s, u"-frames:v"_s, u"1"_s, cover}));
    QFile coverFile(cover);
    ASSERT_TRUE(coverFile.open(QIODevice::ReadOnly));
    const QByteArray jpeg = coverFile.readAll();
    const QStringList tone{u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=0.3"_s};
    const QStringList named{u"-metadata"_s,         u"title="_s + kTokyo, u"-metadata"_s,
                            u"artist="_s + kArtist, u"-metadata"_s,       u"album=夜景"_s};
    const struct {
        const char *name;
        QStringList args;
        bool withCover;
    } cases[] = {
        // ffmpeg writes moov after the media unless asked not to.
        {"曲.m4a",
         tone +
             QStringList{u"-i"_s, cover, u"-map"_s, u"0"_s, u"-map"_s, u"1"_s, u"-c:a"_s, u"aac"_s,
                         u"-c:v"_s, u"copy"_s, u"-disposition:v"_s, u"attached_pic"_s} +
             named,
         true},
        {"曲.mkv",
         tone +
             QStringList{u"-c:a"_s, u"libvorbis"_s, u"-attach"_s, cover, u"-metadata:s:t"_s,
                         u"mimetype=image/jpeg"_s} +
             named,
         true},
        {"曲.webm", tone + QStringList{u"-c:a"_s, u"libopus"_s} + named, false},
        {"曲.wma", tone + QStringList{u"-c:a"_s, u"wmav2"_s} + named, false},
        // Its ID3v2 tag is cut off below, leaving the ID3v1 tag at the end.
        {"曲.mp3",
         tone + QStringList{u"-c:a"_s, u"libmp3lame"_s, u"-write_id3v1"_s, u"1"_s, u"-metadata"_s,
                            u"title=Song"_s, u"-metadata"_s, u"artist=Ann"_s, u"-metadata"_s,
                            u"album=Best"_s},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(ffmpeg(c.args + QStringList{path}));
        // For the MP3, the test strips the ID3v2 tag itself and expects the plain ASCII title,
        // artist and album of the ID3v1 tag.
        if (QByteArrayView(c.name).endsWith(".mp3")) {
            QFile mp3(path);
            ASSERT_TRUE(mp3.open(QIODevice::ReadWrite));
            const QByteArray whole = mp3.readAll();
            ASSERT_TRUE(whole.startsWith("ID3"));
            // ID3v2 keeps its size in bytes 6 to 9 at seven bits each, not counting its 10-byte
            // header: bytes 0, 0, 2, 1 give 10 + 2*128 + 1 = 267.
            const qsizetype id3v2 =
                10 + ((whole[6] << 21) | (whole[7] << 14) | (whole[8] << 7) | whole[9]);
            ASSERT_TRUE(mp3.resize(0));
            // Rewrites the file as everything after the ID3v2 tag, so only the ID3v1 tag at its
            // end is left to read.
            mp3.write(whole.sliced(id3v2));
            mp3.close();
            const MediaTags tags = readFileTags(path);
            EXPECT_EQ(tags.title, u"Song"_s);
            EXPECT_EQ(tags.artists, QStringList{u"Ann"_s});
            EXPECT_EQ(tags.album, u"Best"_s);
            continue;
        }
        const MediaTags tags = readFileTags(path);
        EXPECT_EQ(tags.title, kTokyo);
        EXPECT_EQ(tags.artists, QStringList{kArtist});
        EXPECT_EQ(tags.album, u"夜景"_s);
        // Only the M4A and Matroska cases attach the picture; the others must report no cover at
        // all.
        EXPECT_EQ(tags.cover, c.withCover ? jpeg : QByteArray());
    }
}

// 64 MiB of media, then moov: reached by seeking, though far more than kTagFileReadLimit lies
// before it.
TEST(MediaTagsFile, AnMp4MoovAtTheEndOfALargeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"big.m4v"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    constexpr qint64 kMedia = 64 << 20;
    // An mdat whose size field is 1 carries its real size as 64 bits after its type: here 16
    // header bytes plus 64 MiB.
    file.write(box("ftyp", "M4V \0\0\0\0"_ba) + be(1, 4) + "mdat" + be(16 + kMedia, 8));
    ASSERT_TRUE(file.resize(file.size() + kMedia)); // sparse: nothing written
    // resize leaves the position where the header writing stopped, so this seek is needed to put
    // moov after the hole rather than over it.
    ASSERT_TRUE(file.seek(file.size()));
    const QByteArray title = box("\xa9nam", box("data", be(1, 4) + be(0, 4) + kTokyo.toUtf8()));
    // The meta box has only its four bytes of version and flags before ilst, with no hdlr box.
    file.write(box("moov", box("udta", box("meta", be(0, 4) + box("ilst", title)))));
    file.close();
    EXPECT_EQ(readFileTags(path).title, kTokyo);
}
