/*
 * Tests the add-file and add-folder commands against a playlist module, with fake open-file and
 * folder dialogs, a fake or real folder listing, and a fake message box. Each dialog answer is
 * queued beforehand and used by the next command, so a test sets the answers, runs the commands
 * and then reads back the entries, the row texts, the list resets, the filters and titles shown,
 * and the messages. A second fixture swaps in a list that only counts rows, so the playlist can be
 * filled close to its entry limit and the commands' stopping point and single message can be
 * checked.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "media_fakes.h"
#include "media_input/add_media_commands.h"
#include "support/fakes.h"

namespace {

/// The commands over a playlist whose List1 keeps its row texts, with fake dialogs.
class AddMedia : public testing::Test {
protected:
    PlaylistFixture playlist;
    FakeOpenFileDialog commonDialog1;
    FakeFolderDialog folderDialog;
    FakeFileList file1;
    FakeMessages messages;
    // Members are built in declaration order, so this line must stay below the fakes and the
    // playlist it takes by reference.
    AddMediaCommands commands{playlist.module1, commonDialog1, folderDialog, file1, messages};

    // Entries are numbered from 1, so the loop runs from 1 to fileCount inclusive.
    QStringList entries() const
    {
        QStringList paths;
        for (int i = 1; i <= playlist.module1.fileCount(); ++i)
            paths << playlist.module1.entry(i);
        return paths;
    }
    void chooseFolder(const QString &path)
    {
        folderDialog.answers.push_back(QUrl::fromLocalFile(path));
    }
};

TEST_F(AddMedia, AddFileGivesTheSourcesFilterAndAppendsTheChoice)
{
    playlist.add({"/m/first.mpg"});
    // The three answers are used in order: two calls from the menu get "/m/clip.mpg" and the
    // toolbar call gets "/m/song.rm".
    commonDialog1.answers = {"/m/clip.mpg", "/m/clip.mpg", "/m/song.rm"};
    commands.addFile(AddFileSource::Menu);
    commands.addFile(AddFileSource::Menu); // the same file twice gives two entries
    commands.addFile(AddFileSource::Toolbar);
    EXPECT_EQ(commonDialog1.filters,
              (QStringList{openFileFilter(AddFileSource::Menu), openFileFilter(AddFileSource::Menu),
                           openFileFilter(AddFileSource::Toolbar)}));
    EXPECT_EQ(entries(), (QStringList{"/m/first.mpg", "/m/clip.mpg", "/m/clip.mpg", "/m/song.rm"}));
    // A row reads as the entry number, two spaces and the file name only, so the fourth entry
    // shows "4  song.rm".
    EXPECT_EQ(playlist.list.rows.last(), QStringLiteral("4  song.rm"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(AddMedia, CancelledDialogsAddNothing)
{
    // An empty string stands for a cancelled open-file dialog; the reset count is taken after the
    // first add, so the cancelled second add must not reset the list.
    commonDialog1.answers = {"/m/clip.mpg", ""};
    commands.addFile(AddFileSource::Toolbar);
    const int resets = playlist.list.resets;
    commands.addFile(AddFileSource::Toolbar); // cancel after an earlier choice
    // For the folder dialog, std::nullopt is the cancel answer, and the listing must then not even
    // be pointed at a path.
    folderDialog.answers = {std::nullopt};
    commands.addFolder();
    EXPECT_EQ(entries(), QStringList{"/m/clip.mpg"});
    EXPECT_EQ(playlist.list.resets, resets);
    EXPECT_TRUE(file1.setPaths.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(AddMedia, AddFolderAppendsEveryListedNameAfterTheEntries)
{
    playlist.add({"/m/first.mpg"});
    file1.names = {"a.mpg", "b.mp3", "c.avi"};
    chooseFolder(QStringLiteral("/m/旅行"));
    commands.addFolder();
    ASSERT_EQ(folderDialog.shown.size(), 1u);
    EXPECT_EQ(folderDialog.shown[0].title, QStringLiteral("フォルダを選択してください"));
    EXPECT_EQ(folderDialog.shown[0].owner, 0);
    EXPECT_EQ(file1.setPaths, QStringList{"/m/旅行"});
    EXPECT_EQ(entries(),
              (QStringList{"/m/first.mpg", "/m/旅行/a.mpg", "/m/旅行/b.mp3", "/m/旅行/c.avi"}));
    EXPECT_EQ(playlist.list.rows,
              (QStringList{"1  first.mpg", "2  a.mpg", "3  b.mp3", "4  c.avi"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(AddMedia, RootFolderGivesADoubledSeparatorThatStillShowsTheName)
{
    file1.names = {"clip.mpg"};
    chooseFolder(QStringLiteral("/"));
    commands.addFolder();
    // The folder path and the name are joined with a "/", so "/" plus "clip.mpg" becomes
    // "//clip.mpg", while the row text still shows only the name.
    EXPECT_EQ(entries(), QStringList{"//clip.mpg"});
    EXPECT_EQ(playlist.list.rows, QStringList{"1  clip.mpg"});
}

TEST_F(AddMedia, FolderWithoutMediaAddsNothingAndSaysNothing)
{
    chooseFolder(QStringLiteral("/m/empty"));
    // The fake listing starts with no names, so nothing is appended and the list is not reset.
    commands.addFolder();
    EXPECT_EQ(playlist.module1.fileCount(), 0);
    EXPECT_EQ(playlist.list.resets, 0);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(AddMedia, UnreadableFolderIsToldWithTheReasonAndKeepsTheEntries)
{
    playlist.add({"/m/first.mpg"});
    file1.failReason = QStringLiteral("Permission denied");
    // The names are set as well, to show that a failing listing adds none of them.
    file1.names = {"a.mpg"};
    chooseFolder(QStringLiteral("/m/locked"));
    commands.addFolder();
    EXPECT_EQ(entries(), QStringList{"/m/first.mpg"});
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("/m/locked")));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("Permission denied")));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("読み込めませんでした")));
}

TEST_F(AddMedia, ChoiceWithoutAPathIsToldAndListsNothing)
{
    // This URL has no local path, so the listing is never pointed at it and the message names the
    // folder by its last part.
    folderDialog.answers = {QUrl(QStringLiteral("smb://nas/share/movies"))};
    commands.addFolder();
    EXPECT_TRUE(file1.setPaths.isEmpty());
    EXPECT_EQ(playlist.module1.fileCount(), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("movies")));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("このコンピューター上のフォルダ")));
}

TEST_F(AddMedia, RealFolderEndToEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only empty files are created; the expected entries put a.mpg before b.MP3 although b.MP3 was
    // created first, and they leave out notes.txt and the hidden .hidden.avi.
    for (const char *name : {"b.MP3", "a.mpg", "notes.txt", ".hidden.avi"})
        QFile(dir.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
    FileList realFile1;
    AddMediaCommands real{playlist.module1, commonDialog1, folderDialog, realFile1, messages};
    chooseFolder(dir.path());
    real.addFolder();
    EXPECT_EQ(entries(), (QStringList{dir.filePath("a.mpg"), dir.filePath("b.MP3")}));
}

/// A playlist with List1 that only counts, so that it can be filled to the limit quickly.
class FullPlaylist : public testing::Test {
protected:
    CountingListBox list;
    FakeMediaPlayer player;
    std::unique_ptr<Module1> module1 = std::make_unique<Module1>(list, player);
    FakeOpenFileDialog commonDialog1;
    FakeFolderDialog folderDialog;
    FakeFileList file1;
    FakeMessages messages;
    AddMediaCommands commands{*module1, commonDialog1, folderDialog, file1, messages};

    // Adds entries from the current count up to count, named by their index from 0, so a full fill
    // from empty ends with "/m/9999.mpg".
    void fillTo(int count)
    {
        for (int i = module1->fileCount(); i < count; ++i)
            module1->ListAddFile(QStringLiteral("/m/%1.mpg").arg(i));
    }
    // Replaces the names the listing returns and queues "/f" as the next folder answer.
    void chooseFolderWith(int names)
    {
        file1.names.clear();
        for (int i = 0; i < names; ++i)
            file1.names << QStringLiteral("new%1.mpg").arg(i);
        folderDialog.answers.push_back(QUrl::fromLocalFile(QStringLiteral("/f")));
    }
};

TEST_F(FullPlaylist, FolderStopsAtTheLimitAndTellsHowManyOnce)
{
    // Three slots are left and five names are offered, so new0, new1 and new2 fit, new2 becomes
    // the last entry, and the message counts 3.
    fillTo(Module1::kMaxEntries - 3);
    chooseFolderWith(5);
    commands.addFolder();
    EXPECT_EQ(module1->fileCount(), Module1::kMaxEntries);
    EXPECT_EQ(module1->entry(Module1::kMaxEntries), QStringLiteral("/f/new2.mpg"));
    EXPECT_EQ(list.rows, Module1::kMaxEntries);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("3 個のファイルを追加")));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("10000")));
}

TEST_F(FullPlaylist, FolderFittingExactlySaysNothing)
{
    fillTo(Module1::kMaxEntries - 2);
    chooseFolderWith(2);
    commands.addFolder();
    EXPECT_EQ(module1->fileCount(), Module1::kMaxEntries);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Both commands meet a full playlist: each shows its own message and neither resets the list.
TEST_F(FullPlaylist, NothingFitsIntoAFullPlaylist)
{
    fillTo(Module1::kMaxEntries);
    const int resets = list.resets;
    chooseFolderWith(4);
    commands.addFolder();
    commonDialog1.answers = {"/m/one.mpg"};
    commands.addFile(AddFileSource::Menu);
    EXPECT_EQ(module1->fileCount(), Module1::kMaxEntries);
    EXPECT_EQ(module1->entry(Module1::kMaxEntries), QStringLiteral("/m/9999.mpg"));
    EXPECT_EQ(list.resets, resets);
    ASSERT_EQ(messages.shown.size(), 2);
    for (const QString &m : messages.shown) {
        EXPECT_TRUE(m.contains(QStringLiteral("ファイルを追加できませんでした")))
            << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("10000")));
    }
}

} // namespace
