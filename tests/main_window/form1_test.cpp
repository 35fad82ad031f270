/*
 * Checks the main window Form1 from outside: its caption, menus, toolbars and accessible names,
 * and that each playlist command gives the same result from its toolbar button, its menu item and
 * its Ctrl shortcut. Form1Test shows and activates a fresh window for each test and finds controls
 * by object name, so every test depends on those names staying as they are. The routing cases are
 * a table crossed with the three routes by a parameterised suite. Other tests drive the list by
 * mouse and keyboard, feed the real engine generated or unplayable files, and destroy the window
 * mid-playback.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSlider>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "main_window/qt/form1.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/test_media.h"
#include "support/widget_probes.h"
#include "support/qt_print.h"

namespace {

// The caption joins the name and the version with an ideographic space (U+3000). Both the window
// title and the status bar's only visible label must equal it character for character.
const QString kTitle = QStringLiteral("Korvel") + QChar(0x3000) + QStringLiteral("Ver1.xx");

// Builds "/m/N.mpg", a path with no file behind it. The list shows such an entry as "N  N.mpg",
// which is where the row texts in kThreeRows come from.
QString path(int entry)
{
    return QStringLiteral("/m/%1.mpg").arg(entry);
}

/// The real window, shown and active so that shortcuts reach it. The routing tests check the
/// state before the event loop runs again: the player's reply to their missing files would
/// move the playlist on by itself.
class Form1Test : public testing::Test {
protected:
    // Constructed before SetUp runs, and gtest builds a new fixture for each test, so no playlist
    // or player state carries over between tests.
    Form1 form;

    void SetUp() override
    {
        form.show();
        // The window is activated and the test waits until it really is active. Without this, the
        // Ctrl shortcuts sent on the Shortcut route would reach no window, and those cases would
        // fail.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    QListView *list1() { return form.findChild<QListView *>(QStringLiteral("List1")); }
    QToolBar *toolbar(const char *name) { return form.findChild<QToolBar *>(QLatin1String(name)); }
    QAction *action(const QString &name) { return form.findChild<QAction *>(name); }

    // Returns the tool button of the first action whose text equals caption. It returns nullptr
    // when no action matches, and also when the matching action's widget is not a QToolButton, as
    // for a gap, because qobject_cast yields null.
    QToolButton *button(const char *bar, const QString &caption)
    {
        QToolBar *tb = toolbar(bar);
        for (QAction *a : tb->actions())
            if (a->text() == caption)
                return qobject_cast<QToolButton *>(tb->widgetForAction(a));
        return nullptr;
    }

    // Adds path(1) to path(count) in that order, so row r (zero-based) holds entry r + 1. For
    // example, row 2 is "3  3.mpg".
    void addEntries(int count)
    {
        for (int i = 1; i <= count; ++i)
            form.module1().ListAddFile(path(i));
    }

    QStringList rows() { return rowTexts(list1()->model()); }

    // Gives -1 when nothing is selected, the same convention as CommandCase::selected. Otherwise
    // it gives the first selected row.
    int selectedRow()
    {
        const QModelIndexList selected = list1()->selectionModel()->selectedRows();
        return selected.isEmpty() ? -1 : selected.first().row();
    }

    // Clicks the centre of the row's visual rectangle in viewport coordinates, since that is where
    // the view takes mouse events.
    void clickRow(int row)
    {
        const QRect rect = list1()->visualRect(list1()->model()->index(row, 0));
        QTest::mouseClick(list1()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Empty while no file has been handed to the player, which is what the cases with "" expect.
    QString playerFile() { return form.player().fileName(); }
};

// ---- Structure -------------------------------------------------------------------------

TEST_F(Form1Test, CaptionAndStatusBarText)
{
    EXPECT_EQ(form.windowTitle(), kTitle);
    auto *statusBar = form.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
    ASSERT_TRUE(statusBar);
    QStringList texts;
    // Only visible labels are counted, so any hidden label in the status bar does not affect the
    // match with kTitle.
    for (QLabel *label : statusBar->findChildren<QLabel *>())
        if (label->isVisible())
            texts << label->text();
    EXPECT_EQ(texts, QStringList{kTitle});
    // Besides the label, no temporary message may be showing at start.
    EXPECT_TRUE(statusBar->currentMessage().isEmpty());
}

/// "name caption shortcut" for each item of menu, a submenu's items indented below it.
QStringList describe(const QMenu *menu, const QString &indent = QString())
{
    // Each line reads "name caption shortcut". A submenu line takes the submenu's objectName, for
    // example "size サイズ", and a separator is written as "-". PortableText keeps the shortcut text
    // independent of platform and locale, for example "Ctrl+F".
    QStringList items;
    for (QAction *a : menu->actions()) {
        const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
        const QString caption = a->isSeparator() ? QStringLiteral("-") : a->text();
        const QString shortcut = a->shortcut().toString(QKeySequence::PortableText);
        items << indent + name + ' ' + caption + (shortcut.isEmpty() ? "" : ' ' + shortcut);
        // The submenu's items follow directly under their parent line, indented two more spaces
        // per level, as the size_type_N lines are.
        if (a->menu())
            items << describe(a->menu(), indent + QStringLiteral("  "));
    }
    return items;
}

TEST_F(Form1Test, MenusInOrderWithCaptionsAndShortcuts)
{
    QStringList titles;
    QStringList names;
    QList<QStringList> items;
    for (QAction *a : form.menuBar()->actions()) {
        // Every top-level menu-bar entry must open a menu; a bare action there stops this test.
        ASSERT_TRUE(a->menu()) << a->text().toStdString();
        titles << a->text();
        names << a->menu()->objectName();
        items << describe(a->menu());
    }
    EXPECT_EQ(titles, QStringList({"ファイル(&F)", "表示(&V)", "コントロール(&P)", "ヘルプ(&H)"}));
    EXPECT_EQ(names, QStringList({"File", "Visi", "countrol", "Help"}));
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], QStringList({"add ファイルを追加 Ctrl+F", "folder フォルダごと追加 Ctrl+G",
                                     "rem_one ファイルを削除 Ctrl+R", "rem_all すべて削除 Ctrl+S",
                                     "bar -", "exit Korvelを終了 Ctrl+Q"}));
    EXPECT_EQ(items[1],
              QStringList({"size サイズ", "  size_type_1 50%", "  size_type_2 100%",
                           "  size_type_3 200%", "  size_type_4 フルスクリーン",
                           "propaty プロパティ Ctrl+U", "volume ボリュームコントロール Ctrl+V"}));
    EXPECT_EQ(items[2], QStringList({"play 再生 Ctrl+P", "stop 停止 Ctrl+T", "close 閉じる Ctrl+C",
                                     "next 次のファイル Ctrl+N", "back 前のファイル Ctrl+B"}));
    EXPECT_EQ(items[3], QStringList({"about バージョン情報 Ctrl+A"}));
}

TEST_F(Form1Test, OnlyTheSize100ItemIsCheckedAtStart)
{
    QStringList checked;
    // Actions are gathered both as children of the menu bar and from each menu's action list. An
    // action owned elsewhere is still seen this way, and removeDuplicates keeps one entry for an
    // action found both ways.
    for (QAction *a : form.menuBar()->findChildren<QAction *>())
        if (a->isChecked())
            checked << a->objectName();
    for (QMenu *m : form.menuBar()->findChildren<QMenu *>())
        for (QAction *a : m->actions())
            if (a->isChecked())
                checked << a->objectName();
    checked.removeDuplicates();
    EXPECT_EQ(checked, QStringList{"size_type_2"});
    // All four size items must be checkable, not just the one that starts checked.
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(action(QStringLiteral("size_type_%1").arg(i))->isCheckable()) << i;
}

/// The buttons of a toolbar left to right: the caption, or "gap" for a placeholder.
QStringList describe(QToolBar *bar)
{
    QStringList items;
    for (QAction *a : bar->actions()) {
        // A gap is any action whose widget is not a QToolButton; this includes an action with no
        // widget at all.
        auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        if (!b) {
            // A gap shows neither a caption nor a picture and takes no click.
            EXPECT_TRUE(a->text().isEmpty() && a->icon().isNull());
            EXPECT_FALSE(qobject_cast<QAbstractButton *>(bar->widgetForAction(a)));
            items << QStringLiteral("gap");
            continue;
        }
        EXPECT_FALSE(b->icon().isNull()) << a->text().toStdString();
        // A button carrying a drop-down menu is marked " [menu]" so that the order check also pins
        // which button owns the drop-down.
        items << (b->menu() ? a->text() + QStringLiteral(" [menu]") : a->text());
    }
    return items;
}

TEST_F(Form1Test, ToolbarButtonsInOrderWithGapsAndOneDropDown)
{
    EXPECT_EQ(describe(toolbar("Toolbar1")),
              QStringList({"gap", "ファイルを追加する", "フォルダごと追加する", "削除する",
                           "すべて削除する", "gap"}));
    EXPECT_EQ(describe(toolbar("Toolbar2")),
              QStringList({"gap", "前のファイル", "再生", "停止", "閉じる", "次のファイル", "gap",
                           "表示サイズ [menu]", "ボリューム", "プロパティ"}));

    QToolButton *size = button("Toolbar2", QStringLiteral("表示サイズ"));
    ASSERT_TRUE(size && size->menu());
    // The face is a button of its own; only the arrow opens the entries.
    EXPECT_EQ(size->popupMode(), QToolButton::MenuButtonPopup);
    QStringList entries;
    for (QAction *a : size->menu()->actions())
        entries << a->text();
    EXPECT_EQ(entries, QStringList({"50%", "100%", "200%", "フルスクリーン"}));
}

TEST_F(Form1Test, EveryControlWithoutTextOfItsOwnHasAnAccessibleName)
{
    for (const char *name :
         {"Toolbar1", "Toolbar2", "List1", "Label1", "MediaPlayer1", "Text1", "Picture1"}) {
        auto *w = form.findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(w) << name;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
    }
    // Every other control shown, the player's own controls among them; Qt's inner parts
    // (scroll bars of a list, the size grip) name themselves.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        // Skips widgets hidden in the form, Qt's own parts named "qt_…", and the direct children
        // of those parts.
        if (!w->isVisibleTo(&form) || w->objectName().startsWith(QLatin1String("qt_")) ||
            w->parentWidget()->objectName().startsWith(QLatin1String("qt_")))
            continue;
        auto *button = qobject_cast<QAbstractButton *>(w);
        auto *label = qobject_cast<QLabel *>(w);
        // Only buttons, labels, sliders, item views and line edits count as controls. Only a
        // button or label can carry text of its own; a slider, view or line edit always needs an
        // accessible name.
        const bool control = button || label || qobject_cast<QAbstractSlider *>(w) ||
                             qobject_cast<QAbstractItemView *>(w) || qobject_cast<QLineEdit *>(w);
        const bool ownText =
            (button && !button->text().isEmpty()) || (label && !label->text().isEmpty());
        if (control && !ownText) {
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
}

// ---- Routing ---------------------------------------------------------------------------

enum class Route { Toolbar, Menu, Shortcut };

// One command's setup and its expected outcome. The same row is run once per Route.
struct CommandCase {
    const char *name;
    const char *bar;
    const char *caption; // the button's caption
    const char *item;    // the menu item's name
    Qt::Key key;         // with Ctrl
    // How many entries addEntries puts in the list.
    int entries;
    // How many ListNextFile calls run after the click and before the command.
    int nextsBefore;
    int rowBefore; // clicked before the command; -1 for none
    // The expected list texts, which are renumbered after a removal.
    QStringList rows;
    int selected;
    // The expected current entry: one-based, with 0 for none. In the Next case it becomes 1 while
    // the selected row is 0.
    int nowIndex;
    // The file expected in the player; an empty string means no file was handed over.
    QString file;
};

// gtest calls this to print a parameter, so a failure shows the case name instead of the struct's
// bytes.
void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}

const QStringList kThreeRows{"1  1.mpg", "2  2.mpg", "3  3.mpg"};

// Traced examples. RemOne clicks row 2 of 4 entries; removal leaves "3  4.mpg" in the third row
// with no selection and no current entry. Back starts after one Next (entry 1) and wraps to entry
// 3: row 2, path(3). Close keeps entry 1 selected but empties the player's file, while Stop keeps
// path(1). PlayWithNoFile has no current entry, so nothing changes.
const CommandCase kCommandCases[] = {
    {"RemOne",
     "Toolbar1",
     "削除する",
     "rem_one",
     Qt::Key_R,
     4,
     0,
     2,
     {"1  1.mpg", "2  2.mpg", "3  4.mpg"},
     -1,
     0,
     ""},
    {"RemAll", "Toolbar1", "すべて削除する", "rem_all", Qt::Key_S, 4, 0, 1, {}, -1, 0, ""},
    {"Next", "Toolbar2", "次のファイル", "next", Qt::Key_N, 3, 0, -1, kThreeRows, 0, 1, path(1)},
    {"Back", "Toolbar2", "前のファイル", "back", Qt::Key_B, 3, 1, -1, kThreeRows, 2, 3, path(3)},
    {"Close", "Toolbar2", "閉じる", "close", Qt::Key_C, 3, 1, -1, kThreeRows, 0, 1, ""},
    {"Stop", "Toolbar2", "停止", "stop", Qt::Key_T, 3, 1, -1, kThreeRows, 0, 1, path(1)},
    {"PlayWithNoFile", "Toolbar2", "再生", "play", Qt::Key_P, 3, 0, -1, kThreeRows, -1, 0, ""},
};

// The parameter pairs a case with a route. Combine at INSTANTIATE_TEST_SUITE_P makes 7 × 3 = 21
// tests.
class CommandRouting : public Form1Test,
                       public testing::WithParamInterface<std::tuple<CommandCase, Route>> {};

TEST_P(CommandRouting, ButtonMenuItemAndShortcutRunTheSameCommand)
{
    const auto &[c, route] = GetParam();
    addEntries(c.entries);
    // The click comes before the ListNextFile calls, the order the table's rowBefore and
    // nextsBefore assume.
    if (c.rowBefore >= 0)
        clickRow(c.rowBefore);
    for (int i = 0; i < c.nextsBefore; ++i)
        form.module1().ListNextFile();

    switch (route) {
    case Route::Toolbar: {
        QToolButton *b = button(c.bar, QString::fromUtf8(c.caption));
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        break;
    }
    case Route::Menu:
        ASSERT_TRUE(action(QLatin1String(c.item)));
        action(QLatin1String(c.item))->trigger();
        break;
    case Route::Shortcut:
        // The shortcut goes to the list while it has focus, so it must act from there and not only
        // from the window itself.
        list1()->setFocus();
        QTest::keyClick(list1(), c.key, Qt::ControlModifier);
        break;
    }

    // QTest's clicks and trigger() run synchronously, so these checks see the command's direct
    // effect before the player can reply about the missing file.
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(selectedRow(), c.selected);
    EXPECT_EQ(form.module1().nowIndex(), c.nowIndex);
    EXPECT_EQ(playerFile(), c.file);
}

std::string commandCaseName(const testing::TestParamInfo<std::tuple<CommandCase, Route>> &info)
{
    // Indexed by the enum's underlying value, so this array must keep the order of Route. The
    // names come out as, for example, "RemOneToolbar" or "BackShortcut".
    static const char *const routes[] = {"Toolbar", "Menu", "Shortcut"};
    return std::string(std::get<0>(info.param).name) +
           routes[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandRouting,
                         testing::Combine(testing::ValuesIn(kCommandCases),
                                          testing::Values(Route::Toolbar, Route::Menu,
                                                          Route::Shortcut)),
                         commandCaseName);

TEST_F(Form1Test, GapsAndTheSizeButtonFaceChangeNothing)
{
    addEntries(3);
    clickRow(1);
    const QStringList rowsBefore = rows();
    QToolButton *size = button("Toolbar2", QStringLiteral("表示サイズ"));
    ASSERT_TRUE(size);
    // Counts how often the size button's face action fires; exactly one firing is expected, from
    // the click on the face.
    QSignalSpy faceClicks(size->defaultAction(), &QAction::triggered);

    // Clicks every widget on both toolbars that is not a tool button, which are the gaps.
    for (const char *bar : {"Toolbar1", "Toolbar2"})
        for (QAction *a : toolbar(bar)->actions())
            if (!qobject_cast<QToolButton *>(toolbar(bar)->widgetForAction(a)))
                QTest::mouseClick(toolbar(bar)->widgetForAction(a), Qt::LeftButton);
    // Four pixels from the left edge lands on the button's face rather than on its arrow, so the
    // size menu is not opened.
    QTest::mouseClick(size, Qt::LeftButton, {}, QPoint(4, size->height() / 2));

    EXPECT_EQ(faceClicks.count(), 1);
    EXPECT_EQ(rows(), rowsBefore);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(form.module1().nowIndex(), 0);
    EXPECT_TRUE(playerFile().isEmpty());
    // The face firing once must still leave the display size and the 100% mark as they were.
    EXPECT_EQ(form.player().displaySize(), DisplaySize::Default);
    EXPECT_TRUE(action(QStringLiteral("size_type_2"))->isChecked());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Form1Test, DoubleClickOnARowHandsItsEntryToThePlayer)
{
    addEntries(3);
    clickRow(1);
    const QRect rect = list1()->visualRect(list1()->model()->index(1, 0));
    // Row 1 holds entry 2, so the current index becomes 2, the player gets path(2), and the
    // selection stays on that row.
    QTest::mouseDClick(list1()->viewport(), Qt::LeftButton, {}, rect.center());

    EXPECT_EQ(form.module1().nowIndex(), 2);
    EXPECT_EQ(playerFile(), path(2));
    EXPECT_EQ(selectedRow(), 1);
}

TEST_F(Form1Test, EndOfStreamMovesToTheNextEntry)
{
    addEntries(2);
    // Two calls make entry 2 of 2 current.
    form.module1().ListNextFile();
    form.module1().ListNextFile();
    // An end with a default EntryEnd moves on from the last entry and wraps to entry 1, which is
    // row 0.
    emit form.player().ended(EntryEnd{});

    EXPECT_EQ(form.module1().nowIndex(), 1);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(playerFile(), path(1));
}

// The real engine, without a display: files it cannot play report their end with a failure,
// the playlist moves on, and once every entry failed in a row it stops.
TEST_F(Form1Test, UnplayableEntriesMoveOnThenStopAfterOneLap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 1; i <= 2; ++i) {
        QFile noise(dir.filePath(QStringLiteral("noise%1.mpg").arg(i)));
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        QByteArray bytes(64 * 1024, '\0');
        // Each file gets its own xorshift seed (the constant times i), so the two files differ.
        // Their 64 KiB of noise gives the engine nothing it can play.
        quint32 x = 2463534242u * static_cast<quint32>(i);
        for (char &b : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<char>(x);
        }
        noise.write(bytes);
        noise.close();
        form.module1().ListAddFile(noise.fileName());
    }
    QSignalSpy ends(&form.player(), &Player::endOfStream);

    action(QStringLiteral("next"))->trigger();
    // The generous timeout lets the real engine try each file in turn.
    ASSERT_TRUE(waitUntil([&] { return ends.count() >= 2; }, 60000));
    // One more pass lets an end that is already queued be counted before the exact count is
    // checked.
    QCoreApplication::processEvents();

    EXPECT_EQ(ends.count(), 2);
    // A non-zero first argument of endOfStream marks a failed end; both ends must carry one.
    for (const QList<QVariant> &end : ends)
        EXPECT_NE(end.at(0).toInt(), 0);
    // After both entries fail in a row, the playlist does not wrap back to entry 1.
    EXPECT_EQ(form.module1().nowIndex(), 2) << "stopped on the last failing entry";
    EXPECT_EQ(selectedRow(), 1);
}

} // namespace

TEST_F(Form1Test, KeyboardMovesTheSplitterAndEnterPlaysTheRow)
{
    auto *label1 = form.findChild<QWidget *>(QStringLiteral("Label1"));
    ASSERT_TRUE(label1);
    label1->setFocus();
    const int listWidth = list1()->width();
    const int labelLeft = label1->x();

    QTest::keyClick(label1, Qt::Key_Right);
    // One arrow step moves the splitter 300 twips, which is 20 pixels at 15 twips per pixel.
    EXPECT_EQ(list1()->width(), listWidth + 20); // 300 twips
    EXPECT_EQ(label1->x(), labelLeft + 20);
    QTest::keyClick(label1, Qt::Key_Left);
    EXPECT_EQ(list1()->width(), listWidth);

    addEntries(3);
    clickRow(2);
    // Enter plays the selected row: row 2 is entry 3.
    QTest::keyClick(list1(), Qt::Key_Return);
    EXPECT_EQ(form.module1().nowIndex(), 3);
    EXPECT_EQ(playerFile(), path(3));

    // With no row selected Enter hands nothing over: the file in the player stays.
    list1()->clearSelection();
    ASSERT_EQ(selectedRow(), -1);
    // Return and keypad Enter are both checked, because Qt reports them as different keys.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(list1(), key);
        EXPECT_EQ(form.module1().nowIndex(), 3);
        EXPECT_EQ(playerFile(), path(3));
    }
}

// The real engine: the player's keys act while the list has the focus, and leave the keys of
// the other controls alone.
TEST_F(Form1Test, PlayerKeysOverTheListPauseSeekAndSetTheVolume)
{
    TestMediaFolder media;
    form.module1().ListAddFile(media.make(QStringLiteral("avi"), QStringLiteral("film"), 14.0));
    Player *player = &form.player();
    // Form1::seeked carries the target of each jump in milliseconds, so the targets can be checked
    // even while the engine's position lags behind.
    QSignalSpy seeked(&form, &Form1::seeked);
    list1()->setFocus();
    clickRow(0);
    QTest::keyClick(list1(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return player->canSeek() && player->lengthMs() > 0; }, 5000));
    ASSERT_LT(player->positionMs(), 3000);

    // Two short jumps in quick succession add up, as when the key is held.
    QTest::keyClick(list1(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(list1(), Qt::Key_Right, Qt::ShiftModifier);
    // Exactly two seeks, one per key press, with no extra ones. The last target near 10 s (within
    // 1.5 s), starting from under 3 s, shows the second jump built on the first one.
    ASSERT_EQ(seeked.count(), 2);
    EXPECT_NEAR(seeked.last().at(0).toLongLong(), 10000, 1500);
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() >= 9000; }, 3000))
        << "plays at " << player->positionMs();
    EXPECT_EQ(selectedRow(), 0) << "the list's selection stays";

    QTest::keyClick(list1(), Qt::Key_Space);
    EXPECT_TRUE(player->isPaused());
    QTest::keyClick(list1(), Qt::Key_Left, Qt::ControlModifier);
    // The long jump back is clamped to a target of 0, not a negative one.
    EXPECT_EQ(seeked.last().at(0).toLongLong(), 0) << "a long jump back stops at the start";
    EXPECT_TRUE(waitUntil([&] { return player->positionMs() < 1000; }, 3000));
    QTest::keyClick(list1(), Qt::Key_Space);
    EXPECT_FALSE(player->isPaused());

    // Each row is a key, its modifiers, and the expected volume and mute state after pressing it.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int volume;
        bool muted;
    } volumeKeys[] = {{Qt::Key_Down, Qt::ControlModifier, 95, false},
                      {Qt::Key_Minus, Qt::NoModifier, 90, false},
                      {Qt::Key_M, Qt::NoModifier, 90, true},
                      {Qt::Key_Up, Qt::ControlModifier, 95, false}, // a change is meant to be heard
                      {Qt::Key_Plus, Qt::ShiftModifier, 100, false},
                      {Qt::Key_Plus, Qt::NoModifier, 100, false}};
    for (const auto &k : volumeKeys) {
        QTest::keyClick(list1(), k.key, k.modifiers);
        EXPECT_EQ(player->volume(), k.volume) << QKeySequence(k.key).toString().toStdString();
        EXPECT_EQ(player->isMuted(), k.muted) << QKeySequence(k.key).toString().toStdString();
    }

    // The plain arrows stay the list's; the banner keeps its text keys.
    const qsizetype seeks = seeked.count();
    QTest::keyClick(list1(), Qt::Key_Right);
    auto *text1 = form.findChild<QLineEdit *>(QStringLiteral("Text1"));
    ASSERT_TRUE(text1);
    text1->setFocus();
    text1->setCursorPosition(0);
    QTest::keyClicks(text1, QStringLiteral("m "));
    QTest::keyClick(text1, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(text1->text().startsWith(QStringLiteral("m ")));
    // Shift+Right selects text in the line edit instead of seeking, and typing "m " neither mutes
    // nor pauses.
    EXPECT_TRUE(text1->hasSelectedText());
    EXPECT_EQ(seeked.count(), seeks);
    EXPECT_FALSE(player->isPaused());
    EXPECT_FALSE(player->isMuted());

    // A click on the picture gives the player the keyboard.
    QWidget *picture = form.mediaPlayer1()->findChild<QWidget *>(QStringLiteral("videoArea"));
    ASSERT_TRUE(picture);
    QTest::mouseClick(picture, Qt::LeftButton);
    // The click hands focus to the player widget itself rather than to its inner picture.
    ASSERT_EQ(QApplication::focusWidget(), form.mediaPlayer1());
    QTest::keyClick(form.mediaPlayer1(), Qt::Key_Space);
    ASSERT_TRUE(player->isPaused());

    // 停止 stays a stop; Space then plays the file from its start.
    list1()->setFocus();
    action(QStringLiteral("stop"))->trigger();
    // After a stop the player is neither running nor paused, which is different from the paused
    // state left by Space.
    EXPECT_FALSE(player->isRunning());
    EXPECT_FALSE(player->isPaused());
    QTest::keyClick(list1(), Qt::Key_Space);
    EXPECT_TRUE(player->isRunning());
    EXPECT_FALSE(player->isPaused());
    // Space after a stop plays the list's current entry again.
    EXPECT_EQ(playerFile(), form.module1().currentPath());
}

// The window may go at any moment: while its player plays, while a failure is on its way,
// with engine events still posted. Its controls go before the helpers they reach (the
// sanitizer build turns any use after free here into a failure).
TEST(Form1Lifetime, ClosesWhileItsPlayerPlaysOrFails)
{
    TestMediaFolder media;
    const QString tone = media.writeFile(QStringLiteral("tone.au"),
                                         TestMediaFolder::levelAuFile(1000, 22050, 44100));
    const QString gone = media.filePath(QStringLiteral("gone.mp3"));
    // One playable tone and one path with no file behind it, so the window is destroyed both
    // during playback and while a failure is under way.
    for (const QString &file : {tone, gone}) {
        // Destroying after 0, 20 and 150 ms gives six runs with events at different stages.
        for (int waitMs : {0, 20, 150}) {
            auto form = std::make_unique<Form1>();
            QSignalSpy ends(&form->player(), &Player::endOfStream);
            form->module1().ListAddFile(file);
            form->module1().ListNextFile();
            ASSERT_EQ(form->player().fileName(), file);
            QTest::qWait(waitMs);
            // The spy is created first and outlives the form. A count that grows after this point
            // would mean an end was emitted during or after the window's destruction.
            const qsizetype before = ends.count();
            form.reset();
            QTest::qWait(30); // whatever the engine posted meanwhile finds nothing
            EXPECT_EQ(ends.count(), before) << file.toStdString() << " after " << waitMs << " ms";
        }
    }
}
