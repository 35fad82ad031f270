#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "desktop/outside_input.h"
#include "media_input/add_paths_command.h"
#include "media_input/file_list.h"
#include "platform/local_path.h"
#include "platform/user_message_port.h"
#include "support/fakes.h"
#include "support/qt_print.h"
#include "support/wait.h"

namespace {

/// List1 that keeps only its row count and selection, so that ten thousand entries stay fast.
class LightListBox : public ListBoxPort {
public:
    int rows = 0;
    int selected = -1;
    void resetRows(int rowCount) override
    {
        rows = rowCount;
        selected = -1;
    }
    int selectedRow() const override { return selected; }
    void selectRow(int row) override { selected = row; }
};

/// The message window: counts the times it came up and keeps its text.
class FakeNotice : public OutsideNoticePort {
public:
    bool shown = false;
    int opened = 0;
    QString text;
    bool isNoticeShown() const override { return shown; }
    void showNotice(const QString &t) override
    {
        opened += shown ? 0 : 1;
        shown = true;
        text = t;
    }
};

/// A message box, which no caller from outside may reach.
class NoMessageBox : public UserMessagePort {
public:
    QStringList shown;
    void showMessage(const QString &text) override { shown << text; }
};

/// The queue over the real add command, a playlist without a display and a folder of files.
class OutsideQueue : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("album")));
        for (const char *name :
             {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "notes.txt", "album/1.mp3", "album/2.mp3"})
            ASSERT_TRUE(QFile(at(name)).open(QIODevice::WriteOnly));
    }
    void TearDown() override { EXPECT_TRUE(messageBox.shown.isEmpty()); }

    QString at(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    QStringList entries() const
    {
        QStringList paths;
        for (int i = 1; i <= module1.fileCount(); ++i)
            paths << module1.entry(i);
        return paths;
    }

    QTemporaryDir dir;
    LightListBox list;
    FakeMediaPlayer player;
    Module1 module1{list, player};
    FileList file1;
    NoMessageBox messageBox;
    AddPathsCommand adder{module1, list, file1, messageBox};
    FakeNotice notice;
    int slicesRun = 0;
    OutsideInput input{adder, notice, [this](const std::function<void()> &work) {
                           ++slicesRun;
                           work();
                       }};
};

TEST_F(OutsideQueue, NothingIsAddedInsideTheCallAndTheEventLoopAddsItAfter)
{
    const HandedIn handed =
        input.submit({fileUri(at("a.mp3")), at("b.mp3"), at("album")}, /*play=*/true);
    EXPECT_EQ(handed.queued, 3);
    EXPECT_EQ(handed.refused, 0);
    EXPECT_EQ(module1.fileCount(), 0);
    EXPECT_TRUE(player.calls.isEmpty());

    ASSERT_TRUE(waitUntil([&] { return input.pending() == 0; }));
    EXPECT_EQ(entries(), (QStringList{at("a.mp3"), at("b.mp3"), at("album") + "/1.mp3",
                                      at("album") + "/2.mp3"}));
    // The first new entry plays as a double-click on its row plays it.
    EXPECT_EQ(player.calls, QStringList{"set:" + at("a.mp3")});
    EXPECT_EQ(module1.nowIndex(), 1);
    EXPECT_EQ(notice.opened, 0);
    // Behind the window's event boundary, one slice per turn of the loop.
    EXPECT_EQ(slicesRun, 1);
}

TEST_F(OutsideQueue, EachTurnAddsOneSliceAndACallPlaysOnce)
{
    input.submit(QStringList(450, at("a.mp3")), /*play=*/true);
    EXPECT_EQ(input.pending(), 450);
    input.addSlice();
    EXPECT_EQ(module1.fileCount(), OutsideInput::kSliceSize);
    EXPECT_EQ(input.pending(), 450 - OutsideInput::kSliceSize);
    ASSERT_TRUE(waitUntil([&] { return input.pending() == 0; }));
    EXPECT_EQ(module1.fileCount(), 450);
    EXPECT_EQ(slicesRun, 2);
    EXPECT_EQ(player.calls, QStringList{"set:" + at("a.mp3")});
    EXPECT_EQ(module1.nowIndex(), 1);
}

TEST_F(OutsideQueue, OfTheCallsAddedTogetherTheLastThatAsksToPlayPlays)
{
    input.submit({at("a.mp3")}, true);
    input.submit({at("gone.mp3"), at("b.mp3"), at("c.mp3")}, true);
    // A drop only fills the playlist.
    input.submit({at("d.mp3")}, false);
    input.addSlice();
    EXPECT_EQ(entries(), (QStringList{at("a.mp3"), at("b.mp3"), at("c.mp3"), at("d.mp3")}));
    EXPECT_EQ(player.calls, QStringList{"set:" + at("b.mp3")});
    EXPECT_EQ(module1.nowIndex(), 2);
}

TEST_F(OutsideQueue, RefusedItemsAreCountedInOneMessageWindowThatNamesTheLastOnes)
{
    const HandedIn handed = input.submit(
        {QStringLiteral("http://a.example/x.mp3"), at("gone.mp3"), at("notes.txt")}, true);
    EXPECT_EQ(handed.queued, 0);
    EXPECT_EQ(handed.refused, 3);
    EXPECT_EQ(handed.firstRefused,
              (RefusedItem{QStringLiteral("http://a.example/x.mp3"), Refusal::OtherScheme}));
    EXPECT_EQ(notice.text,
              refusedText(3, {{QStringLiteral("http://a.example/x.mp3"), Refusal::OtherScheme},
                              {at("gone.mp3"), Refusal::Missing},
                              {at("notes.txt"), Refusal::OtherType}}));

    for (const char *name : {"1.txt", "2.txt", "3.txt", "4.txt"})
        input.submit({QString::fromLatin1(name)}, true);
    // One window, its text replaced: the count of all, the last five named.
    EXPECT_EQ(notice.opened, 1);
    EXPECT_EQ(notice.text, refusedText(7, {{at("notes.txt"), Refusal::OtherType},
                                           {"1.txt", Refusal::Relative},
                                           {"2.txt", Refusal::Relative},
                                           {"3.txt", Refusal::Relative},
                                           {"4.txt", Refusal::Relative}}));

    // Closed by the user: the next refusal opens it again and counts afresh.
    notice.shown = false;
    input.submit({at("gone.mp3")}, false);
    EXPECT_EQ(notice.opened, 2);
    EXPECT_EQ(notice.text, refusedText(1, {{at("gone.mp3"), Refusal::Missing}}));
    EXPECT_EQ(input.pending(), 0);
}

TEST_F(OutsideQueue, WhatCannotBeAddedWhenItsTurnComesIsToldTheSameWay)
{
    for (int i = 1; i < Module1::kMaxEntries; ++i)
        module1.ListAddFile(QStringLiteral("/m/%1.mpg").arg(i));
    input.submit({at("b.mp3"), at("album")}, false);
    ASSERT_TRUE(QFile::remove(at("b.mp3")));
    input.addSlice();
    EXPECT_EQ(module1.entry(Module1::kMaxEntries), at("album") + "/1.mp3");
    EXPECT_EQ(notice.text, refusedText(2, {{at("b.mp3"), Refusal::Missing},
                                           {at("album"), Refusal::PlaylistFull}}));
}

TEST_F(OutsideQueue, AtMostTenThousandPathsWaitAndTheRestAreRefusedUnjudged)
{
    const HandedIn handed =
        input.submit(QStringList(OutsideInput::kMaxPending, at("a.mp3")) +
                         QStringList{at("b.mp3"), QStringLiteral("http://a.example/x")},
                     false);
    EXPECT_EQ(handed.queued, OutsideInput::kMaxPending);
    EXPECT_EQ(handed.refused, 2);
    EXPECT_EQ(handed.firstRefused, (RefusedItem{at("b.mp3"), Refusal::TooMany}));
    EXPECT_EQ(input.pending(), OutsideInput::kMaxPending);
    EXPECT_TRUE(notice.text.startsWith(QStringLiteral("2 件を追加できませんでした。")));

    ASSERT_TRUE(waitUntil([&] { return input.pending() == 0; }, 30000));
    EXPECT_EQ(module1.fileCount(), Module1::kMaxEntries);
    EXPECT_EQ(slicesRun, OutsideInput::kMaxPending / OutsideInput::kSliceSize);
    // Room again in the queue (none in the playlist): taken, then told as a full playlist.
    EXPECT_EQ(input.submit({at("c.mp3")}, false).queued, 1);
    input.addSlice();
    EXPECT_TRUE(notice.text.endsWith(refusedLine({at("c.mp3"), Refusal::PlaylistFull})));
}

} // namespace
