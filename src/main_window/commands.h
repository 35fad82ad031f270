#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QKeyCombination>
#include <QString>

/// Every command of the main window: its menu items, its toolbar buttons and the entries of
/// the display-size drop-down. The window's controls carry a Command, never a caption to be
/// matched, and run it through runCommand.
enum class Command {
    AddFile,
    AddFolder,
    RemoveOne,
    RemoveAll,
    Exit,
    Size50,
    Size100,
    Size200,
    FullScreen,
    Properties,
    Volume,
    Play,
    Stop,
    Close,
    Next,
    Previous,
    About,
    /// The face of the display-size drop-down button; only its entries choose a size.
    DisplaySize,
};

/// The menus of the menu bar, and the display-size submenu of the view menu.
enum class CommandMenu { None, File, View, Size, Control, Help };

/// Where a command has a button: either toolbar, or an entry of the display-size drop-down
/// of Toolbar2.
enum class CommandToolbar { None, Toolbar1, Toolbar2, SizeDropDown };

/// One command: where it appears and what it shows there.
struct CommandSpec {
    Command command;
    /// The toolbar button's caption, and the menu item's unless itemCaption gives another.
    QString caption;
    CommandMenu menu = CommandMenu::None;
    /// The menu item's object name.
    const char *itemName = nullptr;
    /// The event a failing menu item is reported under.
    const char *itemEvent = nullptr;
    QString itemCaption{};
    std::optional<QKeyCombination> shortcut{};
    /// Object name of a separator line that goes before the item; none when null.
    const char *separatorBefore = nullptr;
    /// The item carries a check mark (the display sizes); checked is its state at start.
    bool checkable = false;
    bool checked = false;
    CommandToolbar toolbar = CommandToolbar::None;
    /// The button's image key.
    const char *imageKey = nullptr;
    /// The button opens the drop-down of the SizeDropDown commands from its arrow.
    bool dropDown = false;

    /// What the menu item shows.
    QString menuCaption() const { return itemCaption.isEmpty() ? caption : itemCaption; }
};

/// One menu: its object name, its title, and the menu it sits in (None: the menu bar).
struct CommandMenuSpec {
    CommandMenu menu;
    const char *name;
    QString title;
    CommandMenu parent = CommandMenu::None;
};

/// Every command, with its menu items in menu order within each menu.
const std::vector<CommandSpec> &commandTable();
const CommandSpec &commandSpec(Command command);

/// The menus in menu-bar order. A submenu comes right after the menu it sits in, and goes
/// there ahead of that menu's items.
const std::vector<CommandMenuSpec> &commandMenus();

/// The buttons of Toolbar1 or Toolbar2 left to right; an empty slot is a placeholder, a gap
/// with neither caption nor image.
std::span<const std::optional<Command>> toolbarButtons(CommandToolbar toolbar);

/// The item index (1 to 4) of a display-size command; 0 for every other command.
int displaySizeIndex(Command command);

/// Where a command was given: a menu item or its shortcut, or a toolbar button or a
/// drop-down entry. The desktop's media controls press the Toolbar2 buttons.
enum class CommandSource { Menu, Toolbar };

/// What the window's commands do; the window carries them out. A failure throws.
class CommandPort {
public:
    virtual ~CommandPort() = default;

    /// The menu and the toolbar offer different file types.
    virtual void addFile(CommandSource from) = 0;
    virtual void addFolder() = 0;
    virtual void removeOne() = 0;
    virtual void removeAll() = 0;
    virtual void exit() = 0;
    virtual void about() = 0;
    /// A display size (index 1 to 4): the menu's items move their check marks, the
    /// drop-down's entries leave them as they are.
    virtual void displaySize(int index, CommandSource from) = 0;
    /// The toolbar's button and the menu's item each take their own steps.
    virtual void properties(CommandSource from) = 0;
    virtual void volume(CommandSource from) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void closeMedia() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
};

/// The event command, given from `from`, runs as; a failure is reported under this name.
const char *commandEvent(Command command, CommandSource from);

/// Runs command as given from `from`. Toolbar2's buttons run under resume-next handling (a
/// failure is reported and the click ends there); the control menu's items, and the
/// desktop's media controls, press the Toolbar2 buttons. Every other failure goes to the
/// caller. A command given where it has no item or button runs nothing, and so does the
/// display-size button's face.
void runCommand(Command command, CommandSource from, CommandPort &port);
