// The line over the control strip: what plays and the note, cut to the room there is.
#include <gtest/gtest.h>

#include <ostream>

#include <QLabel>
#include <QTest>

#include "playback/qt/player_info_line.h"
#include "support/qt_print.h"

namespace {

// Members are built in declaration order, so the label lookups run after line has created its
// children. line must stay first.
struct Line {
    PlayerInfoLine line;
    QLabel *name = line.findChild<QLabel *>(QStringLiteral("nowPlayingLabel"));
    QLabel *note = line.findChild<QLabel *>(QStringLiteral("noteLabel"));
    QLabel *noteIcon = line.findChild<QLabel *>(QStringLiteral("noteIcon"));

    explicit Line(int width)
    {
        // Only the width varies between tests; the height follows the line's size hint.
        line.resize(width, line.sizeHint().height());
        line.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&line));
    }
};

const QString kName = QStringLiteral("再生中: clip.mpg");
const QString kNote = QStringLiteral(
    "2 件を飛ばしました。再生できません: broken.mpg（形式が不明か、ファイルが壊れています）");

TEST(PlayerInfoLine, ShowsNameAndNoteWholeWhereThereIsRoom)
{
    Line l(1200);
    l.line.showNowPlaying(kName);
    l.line.showNote(kNote);
    // Lets the labels lay out and cut their text to the width before it is read.
    QCoreApplication::processEvents();

    EXPECT_EQ(l.name->text(), kName);
    EXPECT_EQ(l.note->text(), kNote);
    EXPECT_TRUE(l.note->isVisible());
    EXPECT_TRUE(l.noteIcon->isVisible());
    EXPECT_LE(l.note->geometry().right(), l.line.width());
    // The name must end before the note begins, and the note must end within the line.
    EXPECT_LE(l.name->geometry().right(), l.note->geometry().left());
    EXPECT_EQ(l.note->accessibleName(), kNote);
    EXPECT_FALSE(l.noteIcon->accessibleName().isEmpty());

    // An empty note hides its icon along with it, and an empty name hides the name label.
    l.line.showNote(QString());
    EXPECT_FALSE(l.note->isVisible());
    EXPECT_FALSE(l.noteIcon->isVisible());
    l.line.showNowPlaying(QString());
    EXPECT_FALSE(l.name->isVisible()) << "nothing to read out";
}

TEST(PlayerInfoLine, CutsLongTextsShortAndKeepsThemWholeForTooltipsAndScreenReaders)
{
    Line l(260);
    // The name plus 40 wide characters, far more than 260 px can hold.
    const QString longName = kName + QString(40, QChar(u'あ')) + QStringLiteral(".mpg");
    l.line.showNowPlaying(longName);
    l.line.showNote(kNote);
    QCoreApplication::processEvents();

    EXPECT_NE(l.note->text(), kNote);
    // The text is cut at the end, so the start stays readable. 0x2026 is the ellipsis character.
    EXPECT_TRUE(l.note->text().startsWith(QStringLiteral("2 件"))) << l.note->text().toStdString();
    EXPECT_TRUE(l.note->text().contains(QChar(0x2026)));
    EXPECT_TRUE(l.name->text().contains(QChar(0x2026)));
    // The shown text is cut, but the tooltip and the accessible name keep the whole string.
    EXPECT_EQ(l.note->toolTip(), kNote);
    EXPECT_EQ(l.name->accessibleName(), longName);
    // Everything stays within the line: a long name never widens the player.
    EXPECT_LE(l.note->geometry().right(), l.line.width());
    // The minimum size hint stays within 260 px, so the text's length never forces the window
    // wider.
    EXPECT_LE(l.line.minimumSizeHint().width(), 260);
}

} // namespace
