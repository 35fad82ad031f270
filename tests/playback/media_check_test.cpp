/*
 * Tests the checks made on a media path before playback and the text shown for each problem. A
 * fixture keeps a temporary directory in which files, a named pipe and a folder are created.
 * checkMediaFile must classify each of them as fine, missing, a folder, not a regular file,
 * unreadable or empty. cannotPlayMessage, formatPlayTime and the extension tests for sound-only
 * and playlist files follow.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "playback/media_check.h"

namespace {

struct MediaCheck : testing::Test {
    QTemporaryDir dir;

    // Creates name in the temporary directory holding bytes and returns its full path; a failed
    // open is recorded as a failure, but the path is still returned.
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
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.avi");

    EXPECT_EQ(checkMediaFile(write("clip.mp3", "ID3")), MediaProblem::None);
    EXPECT_EQ(checkMediaFile(dir.filePath("gone.mp3")), MediaProblem::Missing);
    // An empty path counts as missing rather than as an error of its own.
    EXPECT_EQ(checkMediaFile(QString()), MediaProblem::Missing);
    EXPECT_EQ(checkMediaFile(dir.filePath("folder.avi")), MediaProblem::Folder);
    // Opening a named pipe would wait for a writer forever.
    EXPECT_EQ(checkMediaFile(fifo), MediaProblem::NotRegularFile);
    EXPECT_EQ(checkMediaFile(QStringLiteral("/dev/null")), MediaProblem::NotRegularFile);
    // The file exists but holds zero bytes, and that is told apart from a missing file.
    EXPECT_EQ(checkMediaFile(write("empty.wav", {})), MediaProblem::Empty);
    EXPECT_EQ(checkMediaFile(write("名前 with spaces.mp3", "x")), MediaProblem::None);
}

TEST_F(MediaCheck, UnreadableFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString path = write("locked.mp3", "x");
    // Leaves only the owner's write bit, so opening for reading is refused unless the process runs
    // as root.
    QFile::setPermissions(path, QFile::WriteOwner);
    EXPECT_EQ(checkMediaFile(path), MediaProblem::Unreadable);
}

TEST(CannotPlayMessage, NamesTheFileAndTheReason)
{
    // The text is the file name without its folder, then the reason in full-width parentheses, and
    // for Missing a second line after a newline.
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
    EXPECT_TRUE(cannotPlayMessage("/a/b.wma", MediaProblem::None).isEmpty());
}

TEST(FormatPlayTime, MinutesAndSecondsThenHours)
{
    // Milliseconds are cut down to whole seconds and negatives show as 0:00. Below an hour the
    // minutes are unpadded, so 599999 ms is 599 s, shown as 9:59; from an hour on, 36061000 ms is
    // 10 h 1 min 1 s, shown as 10:01:01.
    const struct {
        qint64 ms;
        const char *text;
    } cases[] = {{0, "0:00"},        {-1, "0:00"},         {999, "0:00"},
                 {1000, "0:01"},     {61000, "1:01"},      {599999, "9:59"},
                 {3599999, "59:59"}, {3600000, "1:00:00"}, {36061000, "10:01:01"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatPlayTime(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

} // namespace

// Only the last extension of the file name counts, in any letter case: "/music.mp3/readme" has
// none, and "song.mp3.avi" ends in avi.
TEST(SoundOnlyFile, ByTheExtensionOfTheNameAlone)
{
    const struct {
        const char *path;
        bool soundOnly;
    } cases[] = {
        {"/music/a.mp3", true},         {"/music/B.WMA", true},
        {"/music/c.Aiff", true},        {"/music/tune.rmi", true},
        {"/video/clip.mpg", false},     {"/video/clip.asf", false},
        {"/video/clip.rm", false},      {"/lists/list.asx", false},
        {"/music.mp3/readme", false},   {"/music/no extension", false},
        {"/music/song.mp3.avi", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSoundOnlyFile(QString::fromUtf8(c.path)), c.soundOnly) << c.path;
    // Playlists are also told by extension in any case: .asx and .ram are playlists, and .rm is
    // not.
    EXPECT_TRUE(isPlaylistFile(QStringLiteral("/lists/List.ASX")));
    EXPECT_TRUE(isPlaylistFile(QStringLiteral("/lists/a.ram")));
    EXPECT_FALSE(isPlaylistFile(QStringLiteral("/lists/a.rm")));
}
