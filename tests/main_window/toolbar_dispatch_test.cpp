#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <QStringList>

#include "main_window/commands.h"
#include "platform/platform_error.h"
#include "support/qt_print.h"

namespace {

using C = Command;
using S = CommandSource;

/// Every operation logs its name (with where it was given, for those that tell); the one
/// named in failing throws instead.
struct Operations : CommandPort {
    QStringList ran;
    QString failing;

    void run(const QString &name)
    {
        if (failing == name)
            throw PlatformError(QStringLiteral("refused"));
        ran << name;
    }
    static QString at(CommandSource from)
    {
        return from == S::Menu ? QStringLiteral(":menu") : QStringLiteral(":toolbar");
    }

    void addFile(CommandSource from) override { run("addFile" + at(from)); }
    void addFolder() override { run("addFolder"); }
    void removeOne() override { run("remOne"); }
    void removeAll() override { run("remAll"); }
    void exit() override { run("exit"); }
    void about() override { run("about"); }
    void displaySize(int index, CommandSource from) override
    {
        run(QStringLiteral("size%1").arg(index) + at(from));
    }
    void properties(CommandSource from) override { run("properties" + at(from)); }
    void volume(CommandSource from) override { run("volume" + at(from)); }
    void play() override { run("play"); }
    void stop() override { run("stop"); }
    void closeMedia() override { run("close"); }
    void next() override { run("next"); }
    void previous() override { run("back"); }
};

struct DispatchCase {
    Command command;
    CommandSource from;
    QString ran;       // empty: nothing runs
    const char *event; // what a failure is reported under
};

void PrintTo(const DispatchCase &c, std::ostream *os)
{
    *os << commandSpec(c.command).caption.toStdString()
        << (c.from == S::Menu ? " from the menu" : " from the toolbar");
}

const DispatchCase kCases[] = {
    // Toolbar1.
    {C::AddFile, S::Toolbar, "addFile:toolbar", "Toolbar1_ButtonClick"},
    {C::AddFolder, S::Toolbar, "addFolder", "Toolbar1_ButtonClick"},
    {C::RemoveOne, S::Toolbar, "remOne", "Toolbar1_ButtonClick"},
    {C::RemoveAll, S::Toolbar, "remAll", "Toolbar1_ButtonClick"},
    // Toolbar2, its face of the display size and its drop-down's entries.
    {C::Play, S::Toolbar, "play", "Toolbar2_ButtonClick"},
    {C::Stop, S::Toolbar, "stop", "Toolbar2_ButtonClick"},
    {C::Close, S::Toolbar, "close", "Toolbar2_ButtonClick"},
    {C::Next, S::Toolbar, "next", "Toolbar2_ButtonClick"},
    {C::Previous, S::Toolbar, "back", "Toolbar2_ButtonClick"},
    {C::Volume, S::Toolbar, "volume:toolbar", "Toolbar2_ButtonClick"},
    {C::Properties, S::Toolbar, "properties:toolbar", "Toolbar2_ButtonClick"},
    {C::DisplaySize, S::Toolbar, "", "Toolbar2_ButtonClick"},
    {C::Size50, S::Toolbar, "size1:toolbar", "Toolbar2_ButtonMenuClick"},
    {C::FullScreen, S::Toolbar, "size4:toolbar", "Toolbar2_ButtonMenuClick"},
    // Commands with no button run nothing from a toolbar.
    {C::About, S::Toolbar, "", "about_Click"},
    {C::Exit, S::Toolbar, "", "exit_Click"},
    // The menus.
    {C::AddFile, S::Menu, "addFile:menu", "add_Click"},
    {C::AddFolder, S::Menu, "addFolder", "folder_Click"},
    {C::RemoveOne, S::Menu, "remOne", "rem_one_Click"},
    {C::RemoveAll, S::Menu, "remAll", "rem_all_Click"},
    {C::Exit, S::Menu, "exit", "exit_Click"},
    {C::Size100, S::Menu, "size2:menu", "size_type_Click"},
    {C::Size200, S::Menu, "size3:menu", "size_type_Click"},
    {C::Properties, S::Menu, "properties:menu", "propaty_Click"},
    {C::Volume, S::Menu, "volume:menu", "volume_Click"},
    {C::About, S::Menu, "about", "about_Click"},
    // The control menu presses the Toolbar2 buttons.
    {C::Play, S::Menu, "play", "countrol_Click"},
    {C::Stop, S::Menu, "stop", "countrol_Click"},
    {C::Close, S::Menu, "close", "countrol_Click"},
    {C::Next, S::Menu, "next", "countrol_Click"},
    {C::Previous, S::Menu, "back", "countrol_Click"},
    // The face of the display-size button has no menu item.
    {C::DisplaySize, S::Menu, "", "Toolbar2_ButtonClick"},
};

class ToolbarDispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(ToolbarDispatch, RunsOnlyTheOperationOfTheCommandFromWhereItWasGiven)
{
    const DispatchCase &c = GetParam();
    Operations operations;
    runCommand(c.command, c.from, operations);
    EXPECT_EQ(operations.ran, c.ran.isEmpty() ? QStringList() : QStringList{c.ran});
    EXPECT_STREQ(commandEvent(c.command, c.from), c.event);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolbarDispatch, testing::ValuesIn(kCases));

// Toolbar2's buttons, pressed from the toolbar or from the control menu, end a failing click
// there and report it; Toolbar1 and the other menu items pass the failure on to the event's
// own boundary.
TEST(ToolbarDispatch, Toolbar2ReportsAFailureAndEndsWhileToolbar1PassesItOn)
{
    Operations operations;
    operations.failing = QStringLiteral("next");
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(runCommand(C::Next, S::Toolbar, operations));
    EXPECT_NO_THROW(runCommand(C::Next, S::Menu, operations));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "korvel: Toolbar2_ButtonClick failed: refused\n"
              "korvel: Toolbar2_ButtonClick failed: refused\n");

    operations.failing = QStringLiteral("remOne");
    EXPECT_THROW(runCommand(C::RemoveOne, S::Toolbar, operations), PlatformError);
    operations.failing = QStringLiteral("properties:menu");
    EXPECT_THROW(runCommand(C::Properties, S::Menu, operations), PlatformError);
    EXPECT_TRUE(operations.ran.isEmpty());
}

} // namespace
