#pragma once

#include <array>
#include <memory>

#include <QMainWindow>

#include "desktop/playback_control_port.h"
#include "main_window/commands.h"
#include "playlist/module1.h"
#include "playlist/qt/playlist_model.h"

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QToolBar;
class QToolButton;
class QStatusBar;
class FileDropFilter;
class OutsideInput;
class QtOutsideNoticeOnDemand;
class UserMessagePort;
class QtForm1Layout;
class QtMediaInput;
class ShellServices;
class SplitterBar;
class Player;
class VideoArea;
class VlcPlayerAssembly;

/// The main window: owns every control for the whole run and routes each menu item,
/// toolbar button, key and control event to the operation that owns it. The desktop's media
/// controls reach it as a PlaybackControlPort.
class Form1 : public QMainWindow, public PlaybackControlPort {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    Module1 &module1() { return m_module1; }
    /// The player's area in the window.
    VideoArea *mediaPlayer1() const { return MediaPlayer1; }
    /// The player itself: what plays and how.
    Player &player() const { return *m_player; }

    /// Files and folders appended at once, and the first new entry plays. Problems go to
    /// messages, or to a message box over the window when it is null. What comes from
    /// outside the window goes through openFromOutside instead, which only queues.
    void openPaths(const QStringList &paths, UserMessagePort *messages);

    // PlaybackControlPort
    void play() override;
    void stop() override;
    void next() override;
    void previous() override;
    void pause() override;
    void playPause() override;
    Status status() const override;
    QString currentFile() const override;
    int currentEntry() const override;
    int entryCount() const override;
    qint64 positionMs() const override;
    qint64 lengthMs() const override;
    MediaTags tags() const override;
    bool canSeek() const override;
    void setPositionMs(qint64 position) override;
    int volume() const override;
    void setVolume(int volume) override;
    HandedIn openFromOutside(const QStringList &items) override;
    void raiseWindow() override;
    void quit() override;

signals:
    /// Something the desktop's media controls show may have changed: sent after every event
    /// the window handles and whenever the player starts, pauses, shows a message or changes
    /// its volume.
    void playbackChanged();
    /// The user moved the position in the player itself (milliseconds).
    void seeked(qint64 positionMs);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createMenus();
    void fillToolbars();
    void applyDesignGeometry();
    void connectEvents();

    // Commands.
    void addFileCommand(bool fromToolbar);
    void addFolderCommand();
    void exitCommand();
    void aboutCommand();
    void propertiesCommand(bool fromToolbar);
    void volumeCommand(bool fromToolbar);
    void sizeTypeClick(int index);
    void toolbar2ButtonMenuClick(const QString &entryText);
    void formKeyDown(int keyCode);
    /// Space, seek, volume and mute keys over the list or the player; true when it was one.
    bool playerKey(const QKeyEvent &event);
    void layoutPass();
    void label1MouseDown();
    void label1MouseMove(float x);
    void label1MouseUp();
    void mediaPlayer1EndOfStream(const EntryEnd &end);
    void list1DblClick();

    /// Runs command behind the event boundary, as given from `from`.
    void runCommand(Command command, CommandSource from);
    /// Runs handler behind the event boundary: a failure is logged and the event ends.
    template <typename Handler> void onEvent(const char *event, Handler &&handler);

    QWidget *m_client = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QToolBar *Toolbar2 = nullptr;
    QToolButton *m_sizeButton = nullptr;
    QListView *List1 = nullptr;
    SplitterBar *Label1 = nullptr;
    VideoArea *MediaPlayer1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Picture1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    /// size_type items 1 to 4; index 0 unused so that the menu's own indexes (1 to 4) apply.
    std::array<QAction *, 5> size_type{};
    bool m_firstPaintSeen = false;

    std::unique_ptr<QtListBox> m_listBox;
    // The engine, the player and its area; the engine is shut down before the controls go.
    std::unique_ptr<VlcPlayerAssembly> m_playerParts;
    Player *m_player = nullptr;
    Module1 m_module1;
    std::unique_ptr<QtForm1Layout> m_layout;
    std::unique_ptr<ShellServices> m_shell;
    std::unique_ptr<QtMediaInput> m_mediaInput;
    // What comes from outside waits here, and what it could not add is told in the notice.
    std::unique_ptr<QtOutsideNoticeOnDemand> m_outsideNotice;
    std::unique_ptr<OutsideInput> m_outside;
    FileDropFilter *m_dropFilter = nullptr;
    class Commands;
    std::unique_ptr<Commands> m_commands;
    // Declared last so that it goes first: the controls (the player with its engine events,
    // the list with its model) reach the helpers above, and must never outlive them.
    std::unique_ptr<QWidget> m_clientOwner;
};
