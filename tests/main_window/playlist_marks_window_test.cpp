// The real window and engine on a real X display: the rows say which entry plays and which
// ones could not be played, and the line over the control strip names what plays and how
// many files endless play skipped.
#include <gtest/gtest.h>

#include <ostream>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QListView>
#include <QTest>

#include "main_window/qt/form1.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/test_media.h"
#include "support/widget_probes.h"
#include "support/qt_print.h"

namespace {

class PlaylistMarksWindow : public testing::Test {
protected:
    TestMediaFolder media;
    Form1 form;
    QListView *list = form.findChild<QListView *>(QStringLiteral("List1"));
    Player *player = &form.player();

    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QVariant data(int row, int role) const { return list->model()->index(row, 0).data(role); }
    bool marked(int row) const { return !data(row, Qt::DecorationRole).isNull(); }
    QString tip(int row) const { return data(row, Qt::ToolTipRole).toString(); }

    /// What a screen reader is told about row, beside its text.
    QString accessibleDescription(int row) const
    {
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
        QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
        QAccessibleInterface *cell = table ? table->cellAt(row, 0) : nullptr;
        return cell ? cell->text(QAccessible::Description) : QStringLiteral("(no cell)");
    }

    void trigger(const char *name) { form.findChild<QAction *>(QLatin1String(name))->trigger(); }
};

TEST_F(PlaylistMarksWindow, SkippedFilesAreMarkedWithWhyAndNoted)
{
    const QString broken =
        media.writeFile(QStringLiteral("broken.mpg"), TestMediaFolder::noise(100000));
    const QString empty = media.writeFile(QStringLiteral("empty.avi"), {});
    // Long enough to still be playing when looked at.
    const QString tone = media.make(QStringLiteral("mp3"), QStringLiteral("tone"), 30);
    for (const QString &file : {broken, empty, tone})
        form.module1().ListAddFile(file);
    const QStringList texts = rowTexts(list->model());

    trigger("next");
    ASSERT_TRUE(waitUntil(
        [&] { return player->nowPlayingText() == QStringLiteral("再生中: tone.mp3"); }, 30000))
        << player->nowPlayingText().toStdString();

    EXPECT_EQ(rowTexts(list->model()), texts) << "the row texts stay as they are";
    for (int row : {0, 1, 2})
        EXPECT_TRUE(marked(row)) << row;
    EXPECT_TRUE(tip(0).startsWith(QStringLiteral("再生できません: broken.mpg")))
        << tip(0).toStdString();
    EXPECT_TRUE(tip(1).startsWith(QStringLiteral("再生できません: empty.avi（ファイルが空です）")))
        << tip(1).toStdString();
    EXPECT_EQ(tip(2), QStringLiteral("再生中"));
    EXPECT_EQ(accessibleDescription(2), QStringLiteral("再生中"));
    EXPECT_TRUE(accessibleDescription(1).startsWith(QStringLiteral("再生できません: empty.avi")))
        << accessibleDescription(1).toStdString();
    EXPECT_EQ(player->note(),
              QStringLiteral("2 件を飛ばしました。再生できません: empty.avi（ファイルが空です）"));
    // The status bar keeps its fixed text.
    EXPECT_EQ(form.findChild<QWidget *>(QStringLiteral("StatusBar1Text"))->property("text"),
              form.windowTitle());

    // A rebuild keeps every mark on its entry.
    list->selectionModel()->clear();
    trigger("rem_one"); // entry 1, broken.mpg
    EXPECT_TRUE(tip(0).startsWith(QStringLiteral("再生できません: empty.avi")));
    EXPECT_EQ(tip(1), QStringLiteral("再生中"));
    EXPECT_TRUE(player->note().isEmpty()) << "removing is a command of the user's";

    form.pause();
    ASSERT_TRUE(player->isPaused());
    EXPECT_EQ(tip(1), QStringLiteral("一時停止中"));
    EXPECT_EQ(player->nowPlayingText(), QStringLiteral("一時停止中: tone.mp3"));
    trigger("stop");
    EXPECT_EQ(tip(1), QStringLiteral("停止中"));
    EXPECT_TRUE(player->nowPlayingText().isEmpty());
    EXPECT_TRUE(tip(0).startsWith(QStringLiteral("再生できません")));
}

} // namespace
