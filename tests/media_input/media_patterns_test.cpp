/*
 * Pins the pattern texts and matching rules shared by the dialogs and the folder listing. That
 * covers the exact filter strings for menu and toolbar, and parseFileFilter's split into five
 * description/pattern pairs. It also checks that those pairs agree with
 * mediaPatterns(AddCommands), that NamePatternMatcher matches wildcards in any case, and that
 * nameLess orders names with case ignored and digit runs compared by value. Filter texts take the
 * form description|patterns|…, with semicolons between patterns and a closing "|".
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QStringList>

#include "media_input/media_patterns.h"
#include "playback/media_types.h"

namespace {

// The 23 extensions, in the order of kMenuPatternList.
const QStringList kAll23 = {"mpg", "ram", "rm",  "avi", "asf", "wax",  "asx",  "mpeg",
                            "m1v", "mpa", "mpe", "qt",  "aif", "aifc", "aiff", "mov",
                            "au",  "snd", "mp3", "mp2", "wma", "mid",  "rmi"};

TEST(OpenFileFilter, MenuTextIsExact)
{
    EXPECT_EQ(openFileFilter(AddFileSource::Menu),
              QStringLiteral(
                  "All Supported Movie Types|*.mpg;*.ram;*.rm;*.avi;*.asf;*.wax;*.asx;*.mpeg;"
                  "*.m1v;*.mpa;*.mpe;*.qt;*.aif;*.aifc;*.aiff;*.mov;*.au;*.snd;*.mp3;*.mp2;*.wma;"
                  "*.mid;*.rmi|MPEG MOVIE(*.mpg)|*.mpg;*.mpeg|WindowsMedia(*.asf)|*.asf|"
                  "Apple QuickTime(*.qt,*.mov)|*.qt;*.mov|Real Audio(*.rm,*.ram)|*.rm;*.ram|"));
}

// Identical to the menu text except that *.ram is missing from the first list; the Real Audio pair
// still carries it.
TEST(OpenFileFilter, ToolbarTextIsExact)
{
    EXPECT_EQ(openFileFilter(AddFileSource::Toolbar),
              QStringLiteral(
                  "All Supported Movie Types|*.mpg;*.rm;*.avi;*.asf;*.wax;*.asx;*.mpeg;"
                  "*.m1v;*.mpa;*.mpe;*.qt;*.aif;*.aifc;*.aiff;*.mov;*.au;*.snd;*.mp3;*.mp2;*.wma;"
                  "*.mid;*.rmi|MPEG MOVIE(*.mpg)|*.mpg;*.mpeg|WindowsMedia(*.asf)|*.asf|"
                  "Apple QuickTime(*.qt,*.mov)|*.qt;*.mov|Real Audio(*.rm,*.ram)|*.rm;*.ram|"));
}

// The closing "|" yields no sixth, empty pair, and patterns keep their "*." prefix.
TEST(OpenFileFilter, ParsesIntoFivePairs)
{
    const auto pairs = parseFileFilter(openFileFilter(AddFileSource::Menu));
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[0].description, QStringLiteral("All Supported Movie Types"));
    EXPECT_EQ(pairs[0].patterns.size(), 23);
    EXPECT_EQ(pairs[3].description, QStringLiteral("Apple QuickTime(*.qt,*.mov)"));
    EXPECT_EQ(pairs[3].patterns, (QStringList{"*.qt", "*.mov"}));
    EXPECT_EQ(pairs[4].patterns, (QStringList{"*.rm", "*.ram"}));
}

// kFolderPattern equals the menu list, so folder adds match *.ram even though the toolbar's first
// filter does not.
TEST(OpenFileFilter, ToolbarListIsMenuListWithoutRam)
{
    QStringList menu = kMenuPatternList.split(';');
    menu.removeOne(QStringLiteral("*.ram"));
    EXPECT_EQ(kToolbarPatternList.split(';'), menu);
    EXPECT_EQ(kFolderPattern, kMenuPatternList);
}

// The filter texts are fixed; every pattern in them is a type of the table, and every type
// the add commands reach shows in them, in either dialog.
TEST(OpenFileFilter, PatternsAreExactlyTheTablesAddCommandTypes)
{
    // For each source, every pattern shown is in the table and every table pattern shows
    // somewhere. The toolbar reaches *.ram only through its Real Audio pair.
    const QStringList table = mediaPatterns(MediaTypeReach::AddCommands);
    for (AddFileSource from : {AddFileSource::Menu, AddFileSource::Toolbar}) {
        QStringList shown;
        for (const FileFilterPair &pair : parseFileFilter(openFileFilter(from))) {
            for (const QString &pattern : pair.patterns) {
                EXPECT_TRUE(table.contains(pattern)) << qPrintable(pattern);
                if (!shown.contains(pattern))
                    shown << pattern;
            }
        }
        for (const QString &pattern : table)
            EXPECT_TRUE(shown.contains(pattern)) << qPrintable(pattern);
    }
    // The table's own order matches the menu list exactly.
    EXPECT_EQ(kMenuPatternList.split(';'), table);
}

// Each extension is tried lowercase, uppercase, and after a name holding a space and non-ASCII
// characters.
TEST(NamePatternMatcher, EveryFolderPatternMatchesInAnyCase)
{
    const NamePatternMatcher matcher(kFolderPattern);
    ASSERT_EQ(kFolderPattern.split(';').size(), kAll23.size());
    for (const QString &ext : kAll23) {
        EXPECT_TRUE(matcher.matches(QStringLiteral("clip.") + ext)) << ext.toStdString();
        EXPECT_TRUE(matcher.matches(QStringLiteral("CLIP.") + ext.toUpper())) << ext.toStdString();
        EXPECT_TRUE(matcher.matches(QStringLiteral("映像 1.") + ext)) << ext.toStdString();
    }
}

struct MatchCase {
    const char *name;
    bool matches;
};

class NamePatternCases : public testing::TestWithParam<MatchCase> {};

TEST_P(NamePatternCases, FolderPattern)
{
    const NamePatternMatcher matcher(kFolderPattern);
    EXPECT_EQ(matcher.matches(QString::fromUtf8(GetParam().name)), GetParam().matches)
        << GetParam().name;
}

// ".mpg" matches because * may match nothing, and "a.b.mov" matches on its last extension. The
// whole name must match, so "clip.mpgx" and "clip.mpg.txt" fail; "clip. mpg" fails because the
// space becomes part of the extension.
INSTANTIATE_TEST_SUITE_P(Table, NamePatternCases,
                         testing::Values(MatchCase{"CLIP.MPG", true}, MatchCase{"Clip.Mp3", true},
                                         MatchCase{".mpg", true}, MatchCase{"a.b.mov", true},
                                         MatchCase{"clip.mpgx", false}, MatchCase{"clipmpg", false},
                                         MatchCase{"mpg", false}, MatchCase{"clip.mp", false},
                                         MatchCase{"clip.mpg.txt", false},
                                         MatchCase{"clip.aifcx", false}, MatchCase{"clip.r", false},
                                         MatchCase{"clip.", false}, MatchCase{"", false},
                                         MatchCase{"clip.mp4", false}, MatchCase{"clip.mkv", false},
                                         MatchCase{"clip. mpg", false}));

TEST(NamePatternMatcher, ToolbarListLeavesOutRam)
{
    EXPECT_FALSE(NamePatternMatcher(kToolbarPatternList).matches(u"song.ram"));
    EXPECT_TRUE(NamePatternMatcher(QStringLiteral("*.rm;*.ram")).matches(u"song.RAM"));
}

// ? takes exactly one character, so "ac.m1v" fails. * can span dots: in "AXCzz.mov.m1v", a?c takes
// AXC, * takes "zz.mov", and .m*v takes ".m1v".
TEST(NamePatternMatcher, QuestionMarkAndInnerStar)
{
    const NamePatternMatcher matcher(QStringLiteral("a?c*.m*v"));
    EXPECT_TRUE(matcher.matches(u"abc.m1v"));
    EXPECT_TRUE(matcher.matches(u"AXCzz.mov.m1v"));
    EXPECT_FALSE(matcher.matches(u"ac.m1v"));
    EXPECT_FALSE(matcher.matches(u"abc.m1x"));
}

// 9.mp3 sorts before 10.mp3 because 9 < 10. Names that differ only in case or leading zeros, such
// as A/a or Clip2/clip02/clip2, still land in one fixed order.
TEST(NameOrder, CaseIgnoredAndDigitRunsByValue)
{
    QStringList names = {"clip10.mpg", "Clip2.mpg", "clip1.mpg", "b.mpg",  "A.mpg", "clip02.mpg",
                         "clip2.mpg",  "clip.mpg",  "a.mpg",     "10.mp3", "9.mp3"};
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return nameLess(a, b); });
    // Names equal but for case or leading zeros keep a fixed order among themselves.
    EXPECT_EQ(names,
              (QStringList{"9.mp3", "10.mp3", "A.mpg", "a.mpg", "b.mpg", "clip.mpg", "clip1.mpg",
                           "Clip2.mpg", "clip02.mpg", "clip2.mpg", "clip10.mpg"}));
}

// No name is less than itself, and for any two different names exactly one way round is less, so
// std::sort never meets ties it cannot break.
TEST(NameOrder, IsAStrictOrder)
{
    const QStringList names = {"a1", "A1", "a01", "a1b", "a", "", "1", "01", "b"};
    for (const QString &x : names) {
        EXPECT_FALSE(nameLess(x, x)) << x.toStdString();
        for (const QString &y : names) {
            if (x != y) {
                EXPECT_NE(nameLess(x, y), nameLess(y, x))
                    << x.toStdString() << " " << y.toStdString();
            }
        }
    }
}

// Full-width digits count by value too, so episode 2 comes before episode 10.
TEST(NameOrder, FullWidthDigitsCountByValue)
{
    EXPECT_TRUE(nameLess(u"第２話.mp4", u"第１０話.mp4"));
}

} // namespace
