/*
 * Drives PropertiesCommand and VolumeCommand through fakes only, so each request they make and
 * each message they show can be counted. The properties tests make an entry current through
 * Module1 the way a double click does. They then run the menu and toolbar entry points and answer
 * the fake file manager's stored callbacks by hand. The volume tests put chosen program names on a
 * fake PATH and check which program is started with which arguments, and how failures differ
 * between menu and toolbar.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "shell/properties_command.h"
#include "shell/volume_command.h"
#include "shell_fakes.h"
#include "support/fakes.h"

namespace {

// ---- Properties --------------------------------------------------------------------

class PropertiesCommandTest : public testing::Test {
protected:
    PlaylistFixture playlist;
    FakeFileManager fileManager;
    FakePropertiesWindow window;
    // The command reads the current entry from the playlist's Module1, asks the file manager first
    // and uses the window only as its own fallback.
    PropertiesCommand command{playlist.module1, fileManager, window};

    void makeCurrent(const QString &path)
    {
        playlist.add({path});
        // Selecting the last row and double-clicking it makes an entry current; adding it alone
        // does not, as the next test relies on.
        playlist.list.selected = playlist.module1.fileCount() - 1;
        playlist.module1.listDoubleClick();
        ASSERT_EQ(playlist.module1.currentPath(), path);
    }
    void runBothWays()
    {
        command.fromMenu();
        command.fromToolbar();
    }
};

TEST_F(PropertiesCommandTest, NothingWithoutCurrentEntry)
{
    playlist.add({QStringLiteral("/m/a.mp3")});
    // An entry in the list is not enough: nothing is sent until one has been made current.
    runBothWays();
    EXPECT_TRUE(fileManager.uris.isEmpty());
    EXPECT_TRUE(window.shown.isEmpty());
}

TEST_F(PropertiesCommandTest, NothingWhenCurrentSlotWasEmptiedByRemoval)
{
    makeCurrent(QStringLiteral("/m/a.mp3"));
    // Removing every entry empties the current slot, so both entry points must do nothing rather
    // than use the old path.
    playlist.module1.remAll();
    runBothWays();
    EXPECT_TRUE(fileManager.uris.isEmpty());
}

TEST_F(PropertiesCommandTest, BothWaysSendTheCurrentFilesUri)
{
    makeCurrent(QStringLiteral("/m/a b.mp3"));
    runBothWays();
    // Each entry point sends its own request, so two runs give two identical URIs with the space
    // percent-encoded.
    EXPECT_EQ(fileManager.uris, QStringList(2, QStringLiteral("file:///m/a%20b.mp3")));
    EXPECT_TRUE(window.shown.isEmpty()) << "no window before the file manager answers";
}

TEST_F(PropertiesCommandTest, OwnWindowOnlyWhenFileManagerDeclines)
{
    makeCurrent(QStringLiteral("/m/a.mp3"));
    command.fromMenu();
    command.fromToolbar();
    ASSERT_EQ(fileManager.answers.size(), 2u);
    // Each answer belongs to its own request. An accepted answer shows nothing, and only the
    // declined one opens the window.
    fileManager.answers[0](true);
    EXPECT_TRUE(window.shown.isEmpty());
    fileManager.answers[1](false);
    EXPECT_EQ(window.shown, QStringList{QStringLiteral("/m/a.mp3")});
}

TEST_F(PropertiesCommandTest, AnswerUsesThePathOfTheMomentOfTheCommand)
{
    makeCurrent(QStringLiteral("/m/a.mp3"));
    command.fromMenu();
    // The list is emptied between request and answer, yet the window still gets the path captured
    // when the command ran.
    playlist.module1.remAll();
    fileManager.answers.at(0)(false);
    EXPECT_EQ(window.shown, QStringList{QStringLiteral("/m/a.mp3")});
}

TEST_F(PropertiesCommandTest, MenuFailurePropagatesToolbarFailureIsSkipped)
{
    makeCurrent(QStringLiteral("/m/a.mp3"));
    fileManager.fail = true;
    // A refused bus call reaches the caller from the menu but is swallowed from the toolbar.
    EXPECT_THROW(command.fromMenu(), PlatformError);
    EXPECT_NO_THROW(command.fromToolbar());
}

// ---- Volume ------------------------------------------------------------------------

struct VolumeCase {
    const char *name;
    QStringList onPath;
    QStringList expected; // program path followed by arguments
};

class VolumeChoiceTest : public testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeChoiceTest, StartsFirstKnownProgramOnPathBothWays)
{
    FakeLauncher launcher;
    FakeUserMessages messages;
    // Each name resolves inside a folder whose name has a space, so the program path must be
    // passed on whole.
    for (const QString &name : GetParam().onPath)
        launcher.onPath[name] = QStringLiteral("/opt/bin dir/") + name;
    VolumeCommand command(launcher, messages);
    command.fromMenu();
    command.fromToolbar();
    EXPECT_EQ(launcher.started, (QList<QStringList>{GetParam().expected, GetParam().expected}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// From these cases, pavucontrol wins over all others, and pavucontrol-qt and gnome-control-center
// each win over kcmshell6, which wins over kcmshell5. gnome-control-center gets sound, and both
// kcmshell versions get kcm_pulseaudio.
INSTANTIATE_TEST_SUITE_P(
    Programs, VolumeChoiceTest,
    testing::Values(
        VolumeCase{"PavucontrolFirst",
                   {"kcmshell5", "gnome-control-center", "pavucontrol-qt", "pavucontrol"},
                   {"/opt/bin dir/pavucontrol"}},
        VolumeCase{"QtMixer", {"kcmshell6", "pavucontrol-qt"}, {"/opt/bin dir/pavucontrol-qt"}},
        VolumeCase{"Gnome",
                   {"kcmshell6", "gnome-control-center"},
                   {"/opt/bin dir/gnome-control-center", "sound"}},
        VolumeCase{
            "Plasma6", {"kcmshell5", "kcmshell6"}, {"/opt/bin dir/kcmshell6", "kcm_pulseaudio"}},
        VolumeCase{"Plasma5", {"kcmshell5"}, {"/opt/bin dir/kcmshell5", "kcm_pulseaudio"}}),
    [](const auto &info) { return std::string(info.param.name); });

class VolumeCommandTest : public testing::Test {
protected:
    FakeLauncher launcher;
    FakeUserMessages messages;
    VolumeCommand command{launcher, messages};
};

TEST_F(VolumeCommandTest, NoProgramFromMenuTellsUserWhatToInstall)
{
    command.fromMenu();
    EXPECT_TRUE(launcher.started.isEmpty());
    // From the menu, a missing program gives exactly one message naming what to install.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(
        messages.shown[0].contains(QStringLiteral("ボリュームコントロールが見つかりません")));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("pavucontrol")));
}

// The package the message names is one the Debian package recommends, so that an installed
// Korvel normally has it.
TEST_F(VolumeCommandTest, ThePackageToInstallIsTheOneTheDebianPackageRecommends)
{
    command.fromMenu();
    ASSERT_EQ(messages.shown.size(), 1);
    const QString package = QString::fromLatin1(kVolumeControlPackage);
    EXPECT_TRUE(messages.shown[0].contains(package + QStringLiteral(" をインストール")));
    // The package named in the message must also head the candidate list, so the program looked
    // for first is the one the message suggests.
    EXPECT_EQ(volumeControlPrograms().front().name, package);

    // The packaging file is found through KORVEL_TEST_DATA, one folder up and then in data.
    QFile file(qEnvironmentVariable("KORVEL_TEST_DATA") +
               QStringLiteral("/../data/debian_package.cmake"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(file.fileName());
    const QRegularExpression recommends(
        QStringLiteral(R"re(set\(CPACK_DEBIAN_PACKAGE_RECOMMENDS "([^"]*)"\))re"));
    const QRegularExpressionMatch match = recommends.match(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(match.hasMatch()) << "the package recommends no mixer";
    QStringList alternatives;
    // The recommends field may list alternatives separated by |, and only the first one must
    // match.
    for (const QString &alternative : match.captured(1).split(QLatin1Char('|')))
        alternatives << alternative.trimmed();
    EXPECT_EQ(alternatives.value(0), package) << qPrintable(match.captured(1));
}

TEST_F(VolumeCommandTest, NoProgramFromToolbarDoesNothing)
{
    command.fromToolbar();
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
    // Each candidate is looked up exactly once, and the search then ends without a message.
    EXPECT_EQ(launcher.looked.size(), static_cast<qsizetype>(volumeControlPrograms().size()));
}

TEST_F(VolumeCommandTest, StartFailureFromMenuIsToldAndPropagates)
{
    launcher.onPath[QStringLiteral("pavucontrol")] = QStringLiteral("/usr/bin/pavucontrol");
    launcher.failStart = true;
    // A start failure from the menu both shows a message and rethrows the PlatformError.
    EXPECT_THROW(command.fromMenu(), PlatformError);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("起動できませんでした")));
}

TEST_F(VolumeCommandTest, FailuresFromToolbarEndQuietly)
{
    launcher.onPath[QStringLiteral("pavucontrol")] = QStringLiteral("/usr/bin/pavucontrol");
    launcher.failStart = true;
    EXPECT_NO_THROW(command.fromToolbar());
    launcher.failFind = true;
    // A lookup failure is also swallowed from the toolbar, while the same failure from the menu
    // still propagates.
    EXPECT_NO_THROW(command.fromToolbar());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_THROW(command.fromMenu(), PlatformError);
}

} // namespace
