/*
 * Tests the command that appends paths as a file manager hands them over: single files, and
 * folders read through a folder listing. add appends what it accepts, tells the user in one
 * message about what it left out or could not fit, and can play the first new entry through the
 * list's double-click path. append does the same appending but only returns an Outcome, which
 * holds the count, the first new entry and each refused path with its Refusal, leaving the message
 * and the playing to the caller. The fixture creates a real temporary folder in SetUp and hands
 * the command a playlist, its list and a listing built with kOpenPatternList.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media_fakes.h"
#include "media_input/add_media_commands.h"
#include "media_input/add_paths_command.h"
#include "media_input/file_list.h"
#include "support/fakes.h"
#include "support/test_media.h"

namespace {

/// A folder of files as a file manager would hand them over, a playlist with its List1 and
/// player, and the real folder listing.
class AddPaths : public testing::Test {
protected:
    // The "album" folder mixes two media files whose names sort differently as text and as
    // numbers, a hidden file and a picture, so the tests can see which files join and in which
    // order; "empty" holds nothing.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("album")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("empty")));
        for (const char *name : {"a.mpg", "B.MP3", "notes.txt", "album/10.mp3", "album/2.mp3",
                                 "album/.hidden.mp3", "album/cover.jpg"})
            ASSERT_TRUE(QFile(at(name)).open(QIODevice::WriteOnly));
    }

    QString at(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    QStringList entries() const
    {
        QStringList paths;
        for (int i = 1; i <= playlist.module1.fileCount(); ++i)
            paths << playlist.module1.entry(i);
        return paths;
    }

    // dir is declared first so that it exists before SetUp and at() use it, and command comes last
    // because it refers to the members above it.
    QTemporaryDir dir;
    PlaylistFixture playlist;
    FileList file1{kOpenPatternList};
    FakeMessages messages;
    AddPathsCommand command{playlist.module1, playlist.list, file1, messages};
};

TEST_F(AddPaths, FilesAndFolderMediaJoinInOrderAndTheFirstNewEntryPlaysAsADoubleClick)
{
    playlist.add({"/m/old.mpg"});
    // The return value counts added entries: B.MP3, two files from the album, none from the empty
    // folder, and a.mpg make 4, with "2.mp3" ahead of "10.mp3" and the hidden file and the picture
    // left out.
    EXPECT_EQ(command.add({at("B.MP3"), at("album"), at("empty"), at("a.mpg")}, true), 4);
    EXPECT_EQ(entries(), (QStringList{"/m/old.mpg", at("B.MP3"), at("album") + "/2.mp3",
                                      at("album") + "/10.mp3", at("a.mpg")}));
    // The double-click path: row 2 selected, its file sent (the player starts it itself).
    EXPECT_EQ(playlist.list.selected, 1);
    EXPECT_EQ(playlist.module1.nowIndex(), 2);
    EXPECT_EQ(playlist.player.calls, QStringList{"set:" + at("B.MP3")});
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A drop below a long list brings the first new row to the top, played or not.
TEST_F(AddPaths, TheFirstNewRowComesIntoSight)
{
    playlist.add({"/m/1.mpg", "/m/2.mpg", "/m/3.mpg"});
    // Three entries already exist, so the three new ones start at entry 4, which is row 3; the
    // later single add becomes entry 7, row 6.
    EXPECT_EQ(command.add({at("album"), at("a.mpg")}, false), 3);
    EXPECT_EQ(playlist.list.shownAtTop, 3);
    EXPECT_EQ(playlist.list.selected, -1) << "the selection is not the drop's";
    EXPECT_EQ(command.add({at("B.MP3")}, true), 1);
    EXPECT_EQ(playlist.list.shownAtTop, 6);
    // Setting -1 makes any scroll by the next add visible, even one to row 0.
    playlist.list.shownAtTop = -1;
    EXPECT_EQ(command.add({at("notes.txt")}, false), 0);
    EXPECT_EQ(playlist.list.shownAtTop, -1) << "nothing added, nothing moves";
}

// One file of each type opened from the desktop, as the encoder makes them, given alone and
// in a folder: every one joins, though the add-folder command's own listing shows none.
TEST(AddPathsOfTodaysTypes, EachJoinsAsAFileAndFromAFolder)
{
    TestMediaFolder media;
    QStringList files;
    for (const QString &ext : TestMediaFolder::desktopExtensions())
        files << media.make(ext, QStringLiteral("clip"));
    PlaylistFixture playlist;
    FakeMessages messages;
    FileList folders(kOpenPatternList);
    AddPathsCommand command(playlist.module1, playlist.list, folders, messages);

    EXPECT_EQ(command.add(files, false), files.size());
    EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.shown.join('\n'));
    for (const QString &file : files)
        EXPECT_EQ(leftOutBecause(file), std::nullopt) << qPrintable(file);

    // Adding the folder appends the same files a second time after the first batch; the two lists
    // are compared sorted because the folder gives its own order.
    EXPECT_EQ(command.add({media.path()}, false), files.size());
    QStringList fromFolder;
    for (int i = files.size() + 1; i <= playlist.module1.fileCount(); ++i)
        fromFolder << playlist.module1.entry(i);
    fromFolder.sort();
    files.sort();
    EXPECT_EQ(fromFolder, files);

    FileList file1;
    // A FileList built without kOpenPatternList, as the add-folder command uses, is pointed at the
    // same folder.
    file1.setPath(media.path());
    EXPECT_EQ(file1.ListCount(), 0) << "the add-folder command keeps its 23 types";
}

TEST_F(AddPaths, WithoutPlayNothingReachesThePlayer)
{
    EXPECT_EQ(command.add({at("album")}, false), 2);
    EXPECT_EQ(entries(), (QStringList{at("album") + "/2.mp3", at("album") + "/10.mp3"}));
    EXPECT_TRUE(playlist.player.calls.isEmpty());
    // A nowIndex of 0 means no entry is current.
    EXPECT_EQ(playlist.module1.nowIndex(), 0);
}

TEST_F(AddPaths, MissingPathsAndOtherTypesAreNamedInOneMessageAndTheRestIsAdded)
{
    const QString missing = at("gone.mp3");
    EXPECT_EQ(command.add({missing, at("a.mpg"), at("notes.txt"), at("album/cover.jpg")}, true), 1);
    EXPECT_EQ(entries(), QStringList{at("a.mpg")});
    EXPECT_EQ(playlist.player.calls, QStringList{"set:" + at("a.mpg")});
    ASSERT_EQ(messages.shown.size(), 1);
    // The message is built from the left-out paths in the order they were given, and a.mpg, which
    // was added, is not in it.
    EXPECT_EQ(messages.shown[0], leftOutMessage({missing, at("notes.txt"), at("album/cover.jpg")}));
    for (const QString &path : {missing, at("notes.txt"), at("album/cover.jpg")})
        EXPECT_TRUE(messages.shown[0].contains(path)) << path.toStdString();
    EXPECT_FALSE(messages.shown[0].contains(at("a.mpg")));
}

TEST_F(AddPaths, NothingToAddPlaysNothing)
{
    playlist.add({"/m/old.mpg"});
    EXPECT_EQ(command.add({at("notes.txt"), at("empty")}, true), 0);
    EXPECT_EQ(entries(), QStringList{"/m/old.mpg"});
    EXPECT_TRUE(playlist.player.calls.isEmpty());
    // Only the count of messages is checked here, not which of the two paths it names.
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(AddPaths, AFolderThatCannotBeListedIsLeftOut)
{
    FakeFileList unreadable;
    unreadable.failReason = QStringLiteral("許可がありません");
    AddPathsCommand failing(playlist.module1, playlist.list, unreadable, messages);
    EXPECT_EQ(failing.add({at("album"), at("a.mpg")}, false), 1);
    EXPECT_EQ(entries(), QStringList{at("a.mpg")});
    EXPECT_EQ(messages.shown, QStringList{leftOutMessage({at("album")})});
}

// For callers that tell it themselves: nothing is shown and nothing plays, and each path left
// out comes back with its reason.
TEST_F(AddPaths, AppendSaysWhyEachPathIsLeftOutAndTellsNothing)
{
    FakeFileList unreadable;
    unreadable.failReason = QStringLiteral("許可がありません");
    AddPathsCommand quiet(playlist.module1, playlist.list, unreadable, messages);
    playlist.add({"/m/old.mpg"});
    // This command's listing always fails, so the album folder is refused as unreadable, /dev/null
    // is neither a file nor a folder, and only B.MP3 becomes entry 2.
    const AddPathsCommand::Outcome outcome = quiet.append(
        {at("gone.mp3"), at("B.MP3"), at("notes.txt"), QStringLiteral("/dev/null"), at("album")});
    using L = AddPathsCommand::Outcome::LeftOut;
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(outcome.first, 2);
    EXPECT_EQ(outcome.leftOut, (QList<L>{{at("gone.mp3"), Refusal::Missing},
                                         {at("notes.txt"), Refusal::OtherType},
                                         {"/dev/null", Refusal::NotFileOrFolder},
                                         {at("album"), Refusal::Unreadable}}));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(playlist.player.calls.isEmpty());
    quiet.playEntry(outcome.first);
    EXPECT_EQ(playlist.player.calls, QStringList{"set:" + at("B.MP3")});
    EXPECT_EQ(leftOutBecause(at("B.MP3")), std::nullopt);
    // leftOutBecause gives no reason for the album folder even though this command's listing
    // refused it.
    EXPECT_EQ(leftOutBecause(at("album")), std::nullopt);
}

TEST(LeftOutMessage, NamesTenPathsAndCountsTheRest)
{
    QStringList paths;
    // Twelve paths: the first ten are named and the last two are only counted.
    for (int i = 1; i <= 12; ++i)
        paths << QStringLiteral("/m/%1.txt").arg(i);
    const QString text = leftOutMessage(paths);
    EXPECT_TRUE(text.contains(QStringLiteral("/m/10.txt")));
    EXPECT_FALSE(text.contains(QStringLiteral("/m/11.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("ほか 2 件")));
    EXPECT_TRUE(leftOutMessage({}).isEmpty());
}

/// List1 that only counts its rows, so that filling ten thousand entries stays fast, and
/// keeps the selection that the double-click path reads.
class SelectingListBox : public CountingListBox {
public:
    // -1 means no row is selected.
    int selected = -1;
    int selectedRow() const override { return selected; }
    void selectRow(int row) override { selected = row; }
};

TEST(AddPathsFull, StopsAtTheLimitWithTheAddCommandsMessageBesideTheLeftOutOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"x.mpg", "y.mpg", "z.mpg"})
        ASSERT_TRUE(QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly));
    SelectingListBox list;
    FakeMediaPlayer player;
    Module1 module1(list, player);
    // The loop runs from 1 to kMaxEntries - 1, so exactly one slot stays free.
    for (int i = 1; i < Module1::kMaxEntries; ++i)
        module1.ListAddFile(QStringLiteral("/m/%1.mpg").arg(i));
    FileList file1;
    FakeMessages messages;
    AddPathsCommand command(module1, list, file1, messages);

    const QString missing = dir.filePath(QStringLiteral("gone.mpg"));
    // The missing path is refused first, then the folder's x.mpg fills the last slot and y.mpg and
    // z.mpg do not fit, so the single x.mpg given after the folder is never reached and 1 entry is
    // added.
    EXPECT_EQ(command.add({missing, dir.path(), dir.filePath(QStringLiteral("x.mpg"))}, true), 1);
    EXPECT_EQ(module1.fileCount(), Module1::kMaxEntries);
    EXPECT_EQ(module1.entry(Module1::kMaxEntries), dir.filePath(QStringLiteral("x.mpg")));
    EXPECT_EQ(player.calls, QStringList{"set:" + dir.filePath(QStringLiteral("x.mpg"))});
    // One message box for both problems; the path after the full point is not judged.
    EXPECT_EQ(messages.shown,
              QStringList{leftOutMessage({missing}) + "\n\n" + playlistFullMessage(1)});

    messages.shown.clear();
    EXPECT_EQ(command.add({dir.filePath(QStringLiteral("y.mpg"))}, true), 0);
    EXPECT_EQ(messages.shown, QStringList{playlistFullMessage(0)});
    // For a caller that tells it itself: the folder that meets the full playlist is left out
    // as such.
    const AddPathsCommand::Outcome full = command.append({missing, dir.path()});
    EXPECT_EQ(full.added, 0);
    EXPECT_EQ(full.leftOut, (QList<AddPathsCommand::Outcome::LeftOut>{
                                {missing, Refusal::Missing}, {dir.path(), Refusal::PlaylistFull}}));
}

} // namespace
