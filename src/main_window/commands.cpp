/*
 * Holds the program's commands as one table of rows, each giving a command's caption, menu, item
 * name and event, shortcut, toolbar and image; the table is built once and searched by
 * commandSpec. The menus and the two toolbars' button slots are fixed lists beside it. runCommand
 * uses a command's row and where it was given to decide whether it does nothing, runs at once or
 * runs through resumeNext; perform then calls the matching CommandPort method. commandEvent names
 * the event that the same row and source map to.
 */
#include "main_window/commands.h"

#include <array>
#include <stdexcept>

#include "platform/resume_next.h"
#include "playback/display_size.h"

namespace {
using C = Command;
using M = CommandMenu;
using T = CommandToolbar;

// A shortcut of Ctrl with the key: ctrl(Qt::Key_F) gives AddFile's Ctrl+F.
constexpr QKeyCombination ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}

// Builds the rows in the order commandTable keeps them; the two lambdas fill in the fields that
// the size items share and that the control items share.
std::vector<CommandSpec> makeTable()
{
    // The display sizes show the texts the size rules know them by.
    const QStringList &sizes = displaySizeEntries();
    // The size items are one menu array (size_type 1 to 4); their names carry the index.
    auto size = [&sizes](Command command, const char *name) {
        // The lambda is called only with the four size commands, so index runs from 1 to 4 and the
        // caption is entry index - 1: Size200 gives 3 and sizes.at(2).
        const int index = displaySizeIndex(command);
        return CommandSpec{.command = command,
                           .caption = sizes.at(index - 1),
                           .menu = M::Size,
                           .itemName = name,
                           .itemEvent = "size_type_Click",
                           .checkable = true,
                           .checked = index == 2, // the player starts at 100%
                           .toolbar = T::SizeDropDown};
    };
    // The control menu presses the Toolbar2 buttons of the same captions.
    auto control = [](Command command, const char *name, const char *caption, Qt::Key key,
                      const char *image) {
        // Each control row has both a Control menu item and a Toolbar2 button, so runCommand sends
        // its menu click down the Toolbar2 path.
        return CommandSpec{.command = command,
                           .caption = QString::fromUtf8(caption),
                           .menu = M::Control,
                           .itemName = name,
                           .itemEvent = "countrol_Click",
                           .shortcut = ctrl(key),
                           .toolbar = T::Toolbar2,
                           .imageKey = image};
    };
    // Exit is given no toolbar and DisplaySize no menu item; DisplaySize alone is marked as a
    // drop-down.
    std::vector<CommandSpec> table{
        {.command = C::AddFile,
         .caption = QStringLiteral("ファイルを追加する"),
         .menu = M::File,
         .itemName = "add",
         .itemEvent = "add_Click",
         .itemCaption = QStringLiteral("ファイルを追加"),
         .shortcut = ctrl(Qt::Key_F),
         .toolbar = T::Toolbar1,
         .imageKey = "open"},
        {.command = C::AddFolder,
         .caption = QStringLiteral("フォルダごと追加する"),
         .menu = M::File,
         .itemName = "folder",
         .itemEvent = "folder_Click",
         .itemCaption = QStringLiteral("フォルダごと追加"),
         .shortcut = ctrl(Qt::Key_G),
         .toolbar = T::Toolbar1,
         .imageKey = "many"},
        {.command = C::RemoveOne,
         .caption = QStringLiteral("削除する"),
         .menu = M::File,
         .itemName = "rem_one",
         .itemEvent = "rem_one_Click",
         .itemCaption = QStringLiteral("ファイルを削除"),
         .shortcut = ctrl(Qt::Key_R),
         .toolbar = T::Toolbar1,
         .imageKey = "del"},
        {.command = C::RemoveAll,
         .caption = QStringLiteral("すべて削除する"),
         .menu = M::File,
         .itemName = "rem_all",
         .itemEvent = "rem_all_Click",
         .itemCaption = QStringLiteral("すべて削除"),
         .shortcut = ctrl(Qt::Key_S),
         .toolbar = T::Toolbar1,
         .imageKey = "del2"},
        {.command = C::Exit,
         .caption = QStringLiteral("Korvelを終了"),
         .menu = M::File,
         .itemName = "exit",
         .itemEvent = "exit_Click",
         .shortcut = ctrl(Qt::Key_Q),
         .separatorBefore = "bar"},
        size(C::Size50, "size_type_1"),
        size(C::Size100, "size_type_2"),
        size(C::Size200, "size_type_3"),
        size(C::FullScreen, "size_type_4"),
        {.command = C::Properties,
         .caption = QStringLiteral("プロパティ"),
         .menu = M::View,
         .itemName = "propaty",
         .itemEvent = "propaty_Click",
         .shortcut = ctrl(Qt::Key_U),
         .toolbar = T::Toolbar2,
         .imageKey = "propa"},
        {.command = C::Volume,
         .caption = QStringLiteral("ボリューム"),
         .menu = M::View,
         .itemName = "volume",
         .itemEvent = "volume_Click",
         .itemCaption = QStringLiteral("ボリュームコントロール"),
         .shortcut = ctrl(Qt::Key_V),
         .toolbar = T::Toolbar2,
         .imageKey = "volume"},
        control(C::Play, "play", "再生", Qt::Key_P, "play"),
        control(C::Stop, "stop", "停止", Qt::Key_T, "stop"),
        control(C::Close, "close", "閉じる", Qt::Key_C, "close"),
        control(C::Next, "next", "次のファイル", Qt::Key_N, "next"),
        control(C::Previous, "back", "前のファイル", Qt::Key_B, "back"),
        {.command = C::About,
         .caption = QStringLiteral("バージョン情報"),
         .menu = M::Help,
         .itemName = "about",
         .itemEvent = "about_Click",
         .shortcut = ctrl(Qt::Key_A)},
        {.command = C::DisplaySize,
         .caption = QStringLiteral("表示サイズ"),
         .toolbar = T::Toolbar2,
         .imageKey = "size",
         .dropDown = true},
    };
    return table;
}

// The button slots of each toolbar, in order; a nullopt slot holds no command. toolbarButtons
// hands these out as spans.
constexpr std::array<std::optional<Command>, 6> kToolbar1{std::nullopt, C::AddFile,   C::AddFolder,
                                                          C::RemoveOne, C::RemoveAll, std::nullopt};
constexpr std::array<std::optional<Command>, 10> kToolbar2{
    std::nullopt, C::Previous,  C::Play,        C::Stop,   C::Close,
    C::Next,      std::nullopt, C::DisplaySize, C::Volume, C::Properties};

/// What a command does once it is known to run from where it was given.
void perform(Command command, CommandSource from, CommandPort &port)
{
    switch (command) {
    case C::AddFile:
        port.addFile(from);
        break;
    case C::AddFolder:
        port.addFolder();
        break;
    case C::RemoveOne:
        port.removeOne();
        break;
    case C::RemoveAll:
        port.removeAll();
        break;
    case C::Exit:
        port.exit();
        break;
    case C::Size50:
    case C::Size100:
    case C::Size200:
    case C::FullScreen:
        // The four size commands share one port call, which is told the index from 1 to 4 and the
        // source.
        port.displaySize(displaySizeIndex(command), from);
        break;
    case C::Properties:
        port.properties(from);
        break;
    case C::Volume:
        port.volume(from);
        break;
    case C::Play:
        port.play();
        break;
    case C::Stop:
        port.stop();
        break;
    case C::Close:
        port.closeMedia();
        break;
    case C::Next:
        port.next();
        break;
    case C::Previous:
        port.previous();
        break;
    case C::About:
        port.about();
        break;
    // The drop-down button itself calls nothing; its sizes arrive as Size50 to FullScreen.
    case C::DisplaySize:
        break;
    }
}
} // namespace

const std::vector<CommandSpec> &commandTable()
{
    // A function-local static: it is built on the first call and is the same vector afterwards, so
    // references to its rows stay valid.
    static const std::vector<CommandSpec> table = makeTable();
    return table;
}

const CommandSpec &commandSpec(Command command)
{
    // A linear search over the rows; the first row that has the command wins.
    for (const CommandSpec &spec : commandTable())
        if (spec.command == command)
            return spec;
    // Reached only for a command that has no row; commandEvent and runCommand then throw too.
    throw std::logic_error("a command without a row in the command table");
}

const std::vector<CommandMenuSpec> &commandMenus()
{
    // Built once, like the command table; Size is the only row that names a fourth value, View.
    static const std::vector<CommandMenuSpec> menus{
        {M::File, "File", QStringLiteral("ファイル(&F)")},
        {M::View, "Visi", QStringLiteral("表示(&V)")},
        {M::Size, "size", QStringLiteral("サイズ"), M::View},
        {M::Control, "countrol", QStringLiteral("コントロール(&P)")},
        {M::Help, "Help", QStringLiteral("ヘルプ(&H)")},
    };
    return menus;
}

std::span<const std::optional<Command>> toolbarButtons(CommandToolbar toolbar)
{
    switch (toolbar) {
    case T::Toolbar1:
        return kToolbar1;
    case T::Toolbar2:
        return kToolbar2;
    case T::None:
    case T::SizeDropDown:
        break;
    }
    // None and SizeDropDown have no buttons of their own and give an empty span.
    return {};
}

int displaySizeIndex(Command command)
{
    switch (command) {
    case C::Size50:
        return 1;
    case C::Size100:
        return 2;
    case C::Size200:
        return 3;
    case C::FullScreen:
        return 4;
    default:
        // Any other command is not a size item and gives 0.
        return 0;
    }
}

const char *commandEvent(Command command, CommandSource from)
{
    const CommandSpec &spec = commandSpec(command);
    // A menu click of a command that has a menu item names that item's event: Play from the menu
    // gives countrol_Click.
    if (from == CommandSource::Menu && spec.menu != M::None)
        return spec.itemEvent;
    // Otherwise the toolbar's event: DisplaySize from the menu, having no menu item, gives
    // Toolbar2_ButtonClick, and a size item from the toolbar gives Toolbar2_ButtonMenuClick.
    switch (spec.toolbar) {
    case T::Toolbar1:
        return "Toolbar1_ButtonClick";
    case T::Toolbar2:
        return "Toolbar2_ButtonClick";
    case T::SizeDropDown:
        return "Toolbar2_ButtonMenuClick";
    case T::None:
        break;
    }
    // A command on no toolbar falls back to its item event, so Exit gives exit_Click from either
    // source.
    return spec.itemEvent;
}

void runCommand(Command command, CommandSource from, CommandPort &port)
{
    const CommandSpec &spec = commandSpec(command);
    if (from == CommandSource::Menu) {
        // A menu click of a command with no menu item, such as DisplaySize, does nothing.
        if (spec.menu == M::None)
            return;
        if (spec.menu != M::Control) {
            perform(command, from, port);
            return;
        }
        // Control menu items run as their Toolbar2 button would, and perform is told that the
        // source is the toolbar.
        from = CommandSource::Toolbar;
    }
    switch (spec.toolbar) {
    case T::None:
        // A command with no toolbar does nothing when given from the toolbar, so Exit runs only
        // from its menu item.
        break;
    case T::Toolbar1:
    case T::SizeDropDown:
        perform(command, from, port);
        break;
    case T::Toolbar2:
        // Toolbar2 commands run inside resumeNext under the event name that commandEvent gives
        // them; DisplaySize passes through here and performs nothing.
        resumeNext("Toolbar2_ButtonClick", [&] { perform(command, from, port); });
        break;
    }
}
