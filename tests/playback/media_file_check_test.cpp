/*
 * Tests checkMediaFile against files laid out in a temporary directory, and cannotPlayMessage's
 * text for each problem. Besides a path's kind, size and permissions, the check looks at a file's
 * contents. It refuses an adaptive-streaming manifest as Undecodable whatever the file's name, and
 * lets plain playlists and media through.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "playback/cannot_play_message.h"
#include "playback/media_file_check.h"

namespace {

struct MediaCheck : testing::Test {
    QTemporaryDir dir;

    // Creates name in the shared temporary directory with bytes and returns its full path; a
    // failed open is only recorded, and the path is returned regardless.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

TEST_F(MediaCheck, TellsWhatIsWrongWithoutOpeningTheFile)
{
    const QString fifo = dir.filePath("pipe.mp3");
    // The pipe must exist before the checks run, so a failure here ends the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.avi");

    EXPECT_EQ(checkMediaFile(write("clip.mp3", "ID3")), MediaProblem::None);
    EXPECT_EQ(checkMediaFile(dir.filePath("gone.mp3")), MediaProblem::Missing);
    EXPECT_EQ(checkMediaFile(QString()), MediaProblem::Missing);
    EXPECT_EQ(checkMediaFile(dir.filePath("folder.avi")), MediaProblem::Folder);
    // Opening a named pipe would wait for a writer forever.
    EXPECT_EQ(checkMediaFile(fifo), MediaProblem::NotRegularFile);
    EXPECT_EQ(checkMediaFile(QStringLiteral("/dev/null")), MediaProblem::NotRegularFile);
    EXPECT_EQ(checkMediaFile(write("empty.wav", {})), MediaProblem::Empty);
    EXPECT_EQ(checkMediaFile(write("名前 with spaces.mp3", "x")), MediaProblem::None);
}

// A manifest of adaptive streaming is refused by its contents, whatever its name; a plain
// playlist and media are not.
TEST_F(MediaCheck, AManifestOfAdaptiveStreamingIsRefusedByItsContents)
{
    // Names and contents disagree on purpose: manifests named .mp3 or .avi are still Undecodable,
    // and "tone.mp3" holds "#EXT-X-" after an ID3 start yet is None. Its length, 17, is given
    // because the literal's NUL bytes would otherwise end it after "ID3\x03": 4 bytes, then 6
    // NULs, then the 7 of "#EXT-X-".
    const struct {
        const char *name;
        QByteArray bytes;
        MediaProblem problem;
    } cases[] = {
        {"live.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nudp://@:5006\n",
         MediaProblem::Undecodable},
        {"song.mp3", "\xEF\xBB\xBF#EXTM3U\n#EXT-X-VERSION:3\nseg.ts\n", MediaProblem::Undecodable},
        {"clip.avi", "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash\">",
         MediaProblem::Undecodable},
        {"list.m3u", "#EXTM3U\n#EXTINF:1,a\na.mp3\n", MediaProblem::None},
        {"plain.m3u", "a.mp3\nb.mp3\n", MediaProblem::None},
        {"list.asx", "<asx version=\"3.0\"><entry><ref href=\"a.mp3\"/></entry></asx>",
         MediaProblem::None},
        {"tone.mp3", QByteArray("ID3\x03\0\0\0\0\0\0#EXT-X-", 17), MediaProblem::None},
    };
    // Each case is written under its own name in the one directory and then checked by path.
    for (const auto &c : cases)
        EXPECT_EQ(checkMediaFile(write(QString::fromLatin1(c.name), c.bytes)), c.problem) << c.name;
}

TEST_F(MediaCheck, UnreadableFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString path = write("locked.mp3", "x");
    // Leaves only the owner's write bit, so no read bit is set.
    QFile::setPermissions(path, QFile::WriteOwner);
    EXPECT_EQ(checkMediaFile(path), MediaProblem::Unreadable);
}

TEST(CannotPlayMessage, NamesTheFileAndTheReason)
{
    EXPECT_EQ(cannotPlayMessage("/music/clip.mpg", MediaProblem::Missing),
              QStringLiteral("再生できません: clip.mpg（ファイルが見つかりません）\n"
                             "場所を確かめてください。"));
    for (MediaProblem p :
         {MediaProblem::Folder, MediaProblem::NotRegularFile, MediaProblem::Unreadable,
          MediaProblem::Empty, MediaProblem::Undecodable, MediaProblem::NoPlayableItem}) {
        const QString text = cannotPlayMessage("/a/b.wma", p);
        EXPECT_TRUE(text.startsWith(QStringLiteral("再生できません: b.wma（")))
            << text.toStdString();
    }
    // None yields an empty message, so there is nothing to show.
    EXPECT_TRUE(cannotPlayMessage("/a/b.wma", MediaProblem::None).isEmpty());
}

} // namespace
