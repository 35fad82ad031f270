// The volume command with the real launcher, on a PATH of small scripts that note how they
// were started.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/qt/no_trace.h"
#include "shell/qt/qt_program_launcher.h"
#include "shell/volume_command.h"
#include "shell_fakes.h"
#include "support/wait.h"

namespace {

class VolumeLauncherTest : public testing::Test {
protected:
    // The folder name has a space and a semicolon, so every path the launcher passes on or the
    // scripts write must survive them. QTemporaryDir replaces the XXXXXX.
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/korvel vol;XXXXXX")};
    // Each test changes PATH, and TearDown puts it back.
    QByteArray savedPath = qgetenv("PATH");
    QtProgramLauncher launcher;
    FakeUserMessages messages;
    VolumeCommand command{launcher, messages};

    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    void TearDown() override { qputenv("PATH", savedPath); }

    QString folder(const QString &name) const
    {
        const QString path = root.filePath(name);
        // mkpath also succeeds when the folder exists, so calling folder twice with one name gives
        // the same path, which the cache test relies on.
        QDir().mkpath(path);
        return path;
    }
    /// A program that appends its own path and its arguments, one a line, to its marker.
    void addProgram(const QString &dir, const QString &name, bool executable = true)
    {
        QFile script(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each run appends $0, the path the program was started by, and then each argument on a
        // line of its own, so a second start adds its lines after the first.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >> '" +
                     QFile::encodeName(marker(name)) + "'\n");
        script.close();
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
        // Without owner execute permission the script exists on PATH but cannot run.
        if (executable)
            perms |= QFile::ExeOwner;
        script.setPermissions(perms);
    }
    QString marker(const QString &name) const
    {
        return root.filePath(name + QStringLiteral(".ran"));
    }
    QStringList markerLines(const QString &name) const
    {
        QFile f(marker(name));
        // A program that never ran has no marker, which reads as no lines.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void setPath(const QStringList &dirs) { qputenv("PATH", QFile::encodeName(dirs.join(u':'))); }
    bool waitForLines(const QString &name, qsizetype count)
    {
        // Starts are detached, so the marker is polled until it has enough lines or the wait gives
        // up.
        return waitUntil([&] { return markerLines(name).size() >= count; }, 10000);
    }
};

struct ChoiceCase {
    const char *name;
    QStringList installed;
    const char *chosen;
    QStringList arguments;
};

class VolumeChoiceOnPathTest : public VolumeLauncherTest,
                               public testing::WithParamInterface<ChoiceCase> {};

TEST_P(VolumeChoiceOnPathTest, StartsFirstKnownProgramWithItsArguments)
{
    const QString bin = folder(QStringLiteral("bin dir"));
    for (const QString &name : GetParam().installed)
        addProgram(bin, name);
    setPath({bin});
    const QString chosen = QString::fromLatin1(GetParam().chosen);

    command.fromMenu();
    // The marker holds one line for the program path plus one line per argument.
    ASSERT_TRUE(waitForLines(chosen, 1 + GetParam().arguments.size()));
    command.fromToolbar();
    const QStringList once = QStringList{bin + QLatin1Char('/') + chosen} + GetParam().arguments;
    // The toolbar start appends the same lines again.
    ASSERT_TRUE(waitForLines(chosen, 2 * once.size())) << "each command starts it again";
    EXPECT_EQ(markerLines(chosen), once + once);
    for (const QString &name : GetParam().installed) {
        if (name != chosen) {
            // Candidates that were installed but not chosen must never have run.
            EXPECT_FALSE(QFile::exists(marker(name))) << qPrintable(name);
        }
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Programs, VolumeChoiceOnPathTest,
    testing::Values(ChoiceCase{"Pavucontrol",
                               {"kcmshell6", "gnome-control-center", "pavucontrol"},
                               "pavucontrol",
                               {}},
                    ChoiceCase{"GnomeSettings",
                               {"kcmshell5", "gnome-control-center"},
                               "gnome-control-center",
                               {"sound"}},
                    ChoiceCase{"PlasmaSettings", {"kcmshell5"}, "kcmshell5", {"kcm_pulseaudio"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VolumeLauncherTest, FileThatCannotRunIsPassedOver)
{
    const QString first = folder(QStringLiteral("first"));
    const QString second = folder(QStringLiteral("second"));
    // pavucontrol exists but cannot run, so it is passed over and the command goes on to
    // pavucontrol-qt in the next PATH folder.
    addProgram(first, QStringLiteral("pavucontrol"), false);
    addProgram(second, QStringLiteral("pavucontrol-qt"));
    setPath({first, second});
    command.fromMenu();
    ASSERT_TRUE(waitForLines(QStringLiteral("pavucontrol-qt"), 1));
    EXPECT_EQ(markerLines(QStringLiteral("pavucontrol-qt")),
              QStringList{second + QStringLiteral("/pavucontrol-qt")});
}

TEST_F(VolumeLauncherTest, NoProgramTellsUserFromMenuOnly)
{
    setPath({folder(QStringLiteral("empty"))});
    // From the toolbar a missing program is silent; only the menu gives the exact message.
    command.fromToolbar();
    EXPECT_TRUE(messages.shown.isEmpty());
    command.fromMenu();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(
        messages.shown[0],
        QStringLiteral(
            "ボリュームコントロールが見つかりません。pavucontrol をインストールしてください。"));
}

TEST_F(VolumeLauncherTest, ProgramStartedGetsTheUsersOwnCacheFolder)
{
    // Korvel points its own cache folder nowhere; the volume control keeps its cache as usual.
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder(QStringLiteral("user cache"))));
    // keepNoTrace points this process's own XDG_CACHE_HOME at /dev/null, as checked below.
    keepNoTrace();
    const QString bin = folder(QStringLiteral("bin"));
    QFile script(bin + QStringLiteral("/pavucontrol"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // This script records only the cache variable it received, with > rather than >>, so one start
    // gives one line.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$XDG_CACHE_HOME\" > '" +
                 QFile::encodeName(marker(QStringLiteral("pavucontrol"))) + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setPath({bin});

    command.fromMenu();
    const bool ran = waitForLines(QStringLiteral("pavucontrol"), 1);
    // The value is read and restored before any ASSERT, since a failing ASSERT returns early and
    // would leave the variable changed.
    const QByteArray korvelCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", savedCache);
    ASSERT_TRUE(ran);
    EXPECT_EQ(korvelCache, "/dev/null");
    // The started program gets the user's cache folder back, not /dev/null.
    EXPECT_EQ(markerLines(QStringLiteral("pavucontrol")),
              QStringList{folder(QStringLiteral("user cache"))});
}

} // namespace
