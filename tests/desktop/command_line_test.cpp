/*
 * Checks how command-line arguments, file URIs and dropped uri-lists become absolute local paths
 * or are refused. A table of ArgumentCase values runs through parseCommandLine with a fixed
 * working folder. Each case compares the chosen action, the paths in order and the offending
 * option. Further tests check the help, version and bad-option texts, and localPathFromUri's
 * handling of hosts, schemes, escapes, queries and fragments. The last test checks how
 * droppedItems and outsideAddress together filter a drag's text/uri-list.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMimeData>
#include <QStringList>

#include "desktop/command_line.h"
#include "desktop/dropped_paths.h"
#include "desktop/outside_items.h"
#include "desktop_fakes.h"
#include "platform/local_path.h"

namespace {

using Action = CommandLine::Action;

// One row of the table. The name also becomes the generated test name, and paths and badOption are
// what parseCommandLine must give for args.
struct ArgumentCase {
    const char *name;
    QStringList args;
    Action action;
    QStringList paths;
    QString badOption;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const ArgumentCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandLineArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLineArguments, GiveTheActionAndTheAbsolutePathsInOrder)
{
    const ArgumentCase &c = GetParam();
    // Relative names resolve against this folder. For example, "../c.avi" gives "/home/u/c.avi",
    // and "sub/" gives "/home/u/音楽/sub" without its slash.
    const CommandLine result = parseCommandLine(c.args, QStringLiteral("/home/u/音楽"));
    EXPECT_EQ(result.action, c.action);
    EXPECT_EQ(result.paths, c.paths);
    EXPECT_EQ(result.badOption, c.badOption);
}

// A path holding a local byte that is not valid UTF-8, as pathFromLocalBytes turns it into a
// QString. The same byte escaped in a file URI must give an equal string.
const QString kEscaped = pathFromLocalBytes(QByteArray("/m/caf\xe9.mp3"));

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineArguments,
    testing::Values(
        ArgumentCase{"Nothing", {}, Action::Run, {}, {}},
        ArgumentCase{"AbsoluteAndRelativeInOrder",
                     {"/m/b.mp3", "a.mpg", "sub/", "../c.avi"},
                     Action::Run,
                     {"/m/b.mp3", "/home/u/音楽/a.mpg", "/home/u/音楽/sub", "/home/u/c.avi"},
                     {}},
        ArgumentCase{"FileUrisAsFileManagersPassThem",
                     {"file:///m/%E6%97%85/a%20b.mp3", "file://localhost/m/x.mpg",
                      "FILE:///m/y.mpg", "file:/m/z.mpg"},
                     Action::Run,
                     {"/m/旅/a b.mp3", "/m/x.mpg", "/m/y.mpg", "/m/z.mpg"},
                     {}},
        // Bytes that are not UTF-8 survive both the argument and the URI's encoding.
        ArgumentCase{"BytesThatAreNotUtf8",
                     {kEscaped, "file:///m/caf%E9.mp3"},
                     Action::Run,
                     {kEscaped, kEscaped},
                     {}},
        // A URI of another computer names nothing here and is later told as not found.
        ArgumentCase{"RemoteUriKeptAsGiven",
                     {"file://server/m/a.mp3"},
                     Action::Run,
                     {"file://server/m/a.mp3"},
                     {}},
        // An address of another kind is not a file in a folder "http:"; it is refused later.
        ArgumentCase{"WebAddressKeptAsGiven",
                     {"http://example.com/a.mp3", "a:b.mp3"},
                     Action::Run,
                     {"http://example.com/a.mp3", "/home/u/音楽/a:b.mp3"},
                     {}},
        ArgumentCase{"EmptyArgumentNamesNothing", {""}, Action::Run, {""}, {}},
        // A NUL would end the name at the system, which would then reach another file.
        ArgumentCase{"UriWithANulNamesNothing",
                     {"file:///m/a.mp3%00.wma"},
                     Action::Run,
                     {"file:///m/a.mp3%00.wma"},
                     {}},
        ArgumentCase{"Help", {"a.mp3", "--help"}, Action::Help, {}, {}},
        ArgumentCase{"ShortHelp", {"-h"}, Action::Help, {}, {}},
        ArgumentCase{"Version", {"--version", "--bogus"}, Action::Version, {}, {}},
        ArgumentCase{"UnknownLongOption", {"a.mp3", "--play"}, Action::BadOption, {}, "--play"},
        ArgumentCase{"UnknownShortOption", {"-x", "a.mp3"}, Action::BadOption, {}, "-x"},
        // Qt's own options are not Korvel's.
        ArgumentCase{"QtOption", {"-platform", "offscreen"}, Action::BadOption, {}, "-platform"},
        ArgumentCase{"DashDashEndsTheOptions",
                     {"--", "--help", "-x.mp3"},
                     Action::Run,
                     {"/home/u/音楽/--help", "/home/u/音楽/-x.mp3"},
                     {}},
        ArgumentCase{"LoneDashIsAName", {"-"}, Action::Run, {"/home/u/音楽/-"}, {}}),
    [](const testing::TestParamInfo<ArgumentCase> &info) { return info.param.name; });

TEST(CommandLineTexts, HelpNamesTheUsageAndEveryOption)
{
    const QString help = commandLineHelp();
    // The help must open with the usage line and name every option checked below. The bad-option
    // text must quote the option in corner brackets.
    EXPECT_TRUE(help.startsWith(QStringLiteral("使い方: korvel [ファイル|フォルダ]...")));
    for (const char *option : {"-h", "--help", "--version"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(option))) << option;
    EXPECT_EQ(versionText(), QStringLiteral("Korvel " KORVEL_VERSION "\n"));
    EXPECT_TRUE(badOptionText(QStringLiteral("--play")).contains(QStringLiteral("「--play」")));
}

TEST(LocalPathFromUri, OnlyLocalFileUrisNameAPath)
{
    // %3F and %23 stay part of the name as ? and #, while a real ? or # ends it. So the escapes
    // are not read as a query or fragment.
    EXPECT_EQ(localPathFromUri("file:///a/b%3Fc%23d.mp3"), QStringLiteral("/a/b?c#d.mp3"));
    EXPECT_EQ(localPathFromUri("file:///a/b.mp3?x=1#top"), QStringLiteral("/a/b.mp3"));
    // A host, another scheme or a bare path gives an empty QString rather than a path.
    EXPECT_EQ(localPathFromUri("file://host/a.mp3"), QString());
    EXPECT_EQ(localPathFromUri("http://host/a.mp3"), QString());
    EXPECT_EQ(localPathFromUri("/a.mp3"), QString());
}

TEST(LocalPathFromUri, TheFirstOfQueryAndFragmentEndsTheName)
{
    // Whichever of # and ? comes first ends the name, and an empty fragment ends it too.
    EXPECT_EQ(localPathFromUri("file:///a/b.mp3#top?x=1"), QStringLiteral("/a/b.mp3"));
    EXPECT_EQ(localPathFromUri("file:///a/b.mp3?x=1#top"), QStringLiteral("/a/b.mp3"));
    EXPECT_EQ(localPathFromUri("file:///a/b.mp3#"), QStringLiteral("/a/b.mp3"));
}

// What a drag's text/uri-list gives, read by the one rule for what comes from outside: the
// local files in order, nothing else; a NUL in a name would reach another file at the system.
TEST(DroppedPaths, OnlyLocalFilesInTheirOrder)
{
    QMimeData mime;
    // There are five entries, each ending in CRLF. Only the first and the last name local files
    // without a NUL. The last one loses its #x?y, and its escape decodes to the same string as
    // kEscaped.
    mime.setData(QStringLiteral("text/uri-list"), "file:///m/b.mp3\r\n"
                                                  "http://host/a.mp3\r\n"
                                                  "file://server/m/c.mp3\r\n"
                                                  "file:///m/a.mp3%00.wma\r\n"
                                                  "file:///m/caf%E9.mp3#x?y\r\n");
    QStringList paths;
    for (const QString &item : droppedItems(&mime)) {
        // outsideAddress refuses the web address, the remote host and the NUL, so only unrefused
        // items add their path.
        if (const OutsideItem named = outsideAddress(item); !named.refused)
            paths << named.path;
    }
    EXPECT_EQ(paths, QStringList({QStringLiteral("/m/b.mp3"), kEscaped}));
    // A null mime data pointer gives an empty list.
    EXPECT_TRUE(droppedItems(nullptr).isEmpty());
}

} // namespace
