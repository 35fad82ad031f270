#include "main_window/qt/form1.h"

#include <map>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/outside_input.h"
#include "desktop/qt/file_drop_filter.h"
#include "desktop/qt/outside_notice.h"
#include "main_window/commands.h"
#include "main_window/layout_constants.h"
#include "main_window/qt/form1_layout.h"
#include "platform/qt/icons.h"
#include "main_window/qt/splitter_bar.h"
#include "media_input/qt/qt_media_input.h"
#include "platform/event_guard.h"
#include "platform/twips.h"
#include "platform/version.h"
#include "playback/display_size.h"
#include "playback/player_keys.h"
#include "playback/player.h"
#include "playback/qt/video_area.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "shell/qt/shell_services.h"

namespace {
const QString kTitle = QStringLiteral("Korvel　Ver1.xx");
const QString kBanner =
    QStringLiteral("Korvel へようこそ。ファイルを追加して、ダブルクリックで再生します。");

/// The check marks of the size_type items.
class ActionSizeMenu : public SizeMenuPort {
public:
    explicit ActionSizeMenu(const std::array<QAction *, 5> &items) : m_items(items) {}
    void setChecked(int index, bool checked) override
    {
        m_items.at(static_cast<size_t>(index))->setChecked(checked);
    }

private:
    const std::array<QAction *, 5> &m_items;
};
} // namespace

template <typename Handler> void Form1::onEvent(const char *event, Handler &&handler)
{
    guardEvent(event, std::forward<Handler>(handler));
    // The note on skipped files lasts until the user's next command.
    m_player->setNote(m_module1.marks().note());
    // Every change of the playlist or the player starts from an event handled here; the
    // media controls compare what they show and pass on only what changed.
    emit playbackChanged();
}

Form1::Form1(QWidget *parent)
    : QMainWindow(parent), m_client(new QWidget(this)), List1(new QListView(m_client)),
      m_listBox(std::make_unique<QtListBox>(List1)),
      m_playerParts(std::make_unique<VlcPlayerAssembly>(VlcPlayerAssembly::Options{}, m_client)),
      m_player(&m_playerParts->player()), m_module1(*m_listBox, *m_player), m_clientOwner(m_client)
{
    MediaPlayer1 = m_playerParts->area();
    // The logo is compiled into this static library, which Qt does not register by itself.
    Q_INIT_RESOURCE(form1);
    m_listBox->model()->setRowSource(&m_module1);
    setWindowTitle(kTitle);
    setWindowIcon(korvelWindowIcon());
    m_commands = std::make_unique<Commands>(*this);
    createControls();
    createMenus();
    fillToolbars();
    applyDesignGeometry();
    m_layout = std::make_unique<QtForm1Layout>(Form1LayoutWidgets{
        this, List1, Label1, MediaPlayer1, Text1, Picture1, Toolbar1, StatusBar1, {Toolbar2}});
    m_shell = std::make_unique<ShellServices>(m_module1, this);
    m_mediaInput = std::make_unique<QtMediaInput>(this, m_module1, *m_listBox);
    m_outsideNotice = std::make_unique<QtOutsideNoticeOnDemand>(this);
    m_outside = std::make_unique<OutsideInput>(
        m_mediaInput->pathsCommand(), *m_outsideNotice,
        [this](const std::function<void()> &work) { onEvent("Form1_OutsidePaths", work); });
    m_dropFilter = new FileDropFilter(
        [this](const QStringList &items) { m_outside->submit(items, false); }, this);
    m_dropFilter->watch(List1);
    m_dropFilter->watch(MediaPlayer1);
    // The logo stands in the player area while nothing is shown there.
    m_dropFilter->watch(Picture1);
    connectEvents();
    // Key preview: the window sees each key press before the control that has the focus.
    qApp->installEventFilter(this);
}

Form1::~Form1()
{
    qApp->removeEventFilter(this);
    // The engine draws into the player's area: it stops before the controls go.
    m_playerParts->shutDown();
}

void Form1::createControls()
{
    setCentralWidget(m_client);
    m_client->setObjectName(QStringLiteral("Form1Client"));
    m_client->setAutoFillBackground(true);
    m_client->setBackgroundRole(QPalette::Window);

    Toolbar1 = new QToolBar(m_client);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setAccessibleName(QStringLiteral("ファイルのツールバー"));
    Toolbar2 = new QToolBar(m_client);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setAccessibleName(QStringLiteral("再生のツールバー"));
    for (QToolBar *bar : {Toolbar1, Toolbar2}) {
        bar->setMovable(false);
        bar->setFloatable(false);
    }
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Toolbar1->setIconSize(QSize(16, 16));
    // Captions under the larger icons keep all ten buttons within the window's design width.
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar2->setIconSize(QSize(24, 22));

    // Under the usual light theme the list and the banner show light text on dark.
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("プレイリスト"));
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette listPalette = List1->palette();
    listPalette.setColor(QPalette::Base, palette().color(QPalette::ButtonText));
    listPalette.setColor(QPalette::Text, palette().color(QPalette::Base));
    List1->setPalette(listPalette);

    Label1 = new SplitterBar(m_client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(QStringLiteral("プレイリストとプレーヤーの境界"));
    if (auto *video = MediaPlayer1->findChild<QWidget *>(QStringLiteral("videoArea")))
        Label1->watchEdgeOf(video);

    MediaPlayer1->setAccessibleName(QStringLiteral("プレーヤー"));

    Text1 = new QLineEdit(kBanner, m_client);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("バナー"));
    Text1->setFrame(false);
    // A narrow window shows the banner's beginning, not its end.
    Text1->setCursorPosition(0);
    QPalette bannerPalette = Text1->palette();
    bannerPalette.setColor(QPalette::Base, palette().color(QPalette::Shadow));
    bannerPalette.setColor(QPalette::Text, palette().color(QPalette::Base));
    Text1->setPalette(bannerPalette);

    Picture1 = new QLabel(m_client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAccessibleName(QStringLiteral("Korvel のロゴ"));
    {
        // Read as the PNG it is, which Qt decodes itself: left to guess, the reader loads
        // every image format plug-in (and libjpeg) to ask each whether it knows the name.
        QImageReader logo(QStringLiteral(":/korvel/logo.png"), "png");
        logo.setAutoDetectImageFormat(false);
        Picture1->setPixmap(QPixmap::fromImage(logo.read()));
    }
    // Full screen hides the logo with the rest of the window: the player shows it instead.
    MediaPlayer1->setStandInImage(Picture1->pixmap(), Picture1->accessibleName());
    Picture1->raise();
    // Once the video is a native window, the logo must be one too to stay above it.
    connect(MediaPlayer1, &VideoArea::nativeWindowsCreated, this, [this] {
        Picture1->setAttribute(Qt::WA_NativeWindow);
        Picture1->raise();
    });

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    auto *statusText = new QLabel(kTitle, StatusBar1);
    statusText->setObjectName(QStringLiteral("StatusBar1Text"));
    StatusBar1->addWidget(statusText, 1);

    setTabOrder(Toolbar1, MediaPlayer1);
    setTabOrder(MediaPlayer1, Toolbar2);
    setTabOrder(Toolbar2, List1);
    setTabOrder(List1, Label1);
    setTabOrder(Label1, Text1);
}

void Form1::createMenus()
{
    std::map<CommandMenu, QMenu *> menus;
    for (const CommandMenuSpec &spec : commandMenus()) {
        QMenu *menu = spec.parent == CommandMenu::None ? menuBar()->addMenu(spec.title)
                                                       : menus.at(spec.parent)->addMenu(spec.title);
        menu->setObjectName(QLatin1String(spec.name));
        menus[spec.menu] = menu;
    }
    for (const CommandSpec &spec : commandTable()) {
        if (spec.menu == CommandMenu::None)
            continue;
        QMenu *menu = menus.at(spec.menu);
        if (spec.separatorBefore)
            menu->addSeparator()->setObjectName(QLatin1String(spec.separatorBefore));
        QAction *action = menu->addAction(spec.menuCaption());
        action->setObjectName(QLatin1String(spec.itemName));
        if (spec.shortcut) {
            action->setShortcut(QKeySequence(*spec.shortcut));
            // Also on the window itself: full screen hides the menu bar, and a shortcut lives
            // only while a widget that holds its action is shown.
            addAction(action);
        }
        if (spec.checkable) {
            action->setCheckable(true);
            action->setChecked(spec.checked);
            size_type.at(static_cast<size_t>(displaySizeIndex(spec.command))) = action;
        }
        connect(action, &QAction::triggered, this,
                [this, command = spec.command] { runCommand(command, CommandSource::Menu); });
    }
}

void Form1::fillToolbars()
{
    for (const auto &[bar, which] : {std::pair{Toolbar1, CommandToolbar::Toolbar1},
                                     std::pair{Toolbar2, CommandToolbar::Toolbar2}}) {
        for (const std::optional<Command> &slot : toolbarButtons(which)) {
            if (!slot) {
                auto *gap = new QWidget(bar);
                gap->setFixedWidth(8);
                bar->addWidget(gap);
                continue;
            }
            const CommandSpec &spec = commandSpec(*slot);
            const QString imageKey = QLatin1String(spec.imageKey);
            QAction *action = bar->addAction(glyphIcon(imageKey), spec.caption);
            action->setObjectName(QStringLiteral("%1_%2").arg(bar->objectName(), imageKey));
            connect(action, &QAction::triggered, this,
                    [this, command = *slot] { runCommand(command, CommandSource::Toolbar); });
            if (spec.dropDown) {
                m_sizeButton = qobject_cast<QToolButton *>(bar->widgetForAction(action));
                auto *menu = new QMenu(m_sizeButton);
                menu->setObjectName(QStringLiteral("sizeMenu"));
                for (const CommandSpec &entry : commandTable()) {
                    if (entry.toolbar != CommandToolbar::SizeDropDown)
                        continue;
                    connect(menu->addAction(entry.caption), &QAction::triggered, this,
                            [this, command = entry.command] {
                                runCommand(command, CommandSource::Toolbar);
                            });
                }
                m_sizeButton->setMenu(menu);
                m_sizeButton->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
    }
}

/// What the window's commands do, carried out by the window's own helpers.
class Form1::Commands : public CommandPort {
public:
    explicit Commands(Form1 &form) : m_form(form) {}

    void addFile(CommandSource from) override
    {
        m_form.addFileCommand(from == CommandSource::Toolbar);
    }
    void addFolder() override { m_form.addFolderCommand(); }
    void removeOne() override { m_form.m_module1.remOne(); }
    void removeAll() override { m_form.m_module1.remAll(); }
    void exit() override { m_form.exitCommand(); }
    void about() override { m_form.aboutCommand(); }
    void displaySize(int index, CommandSource from) override
    {
        if (from == CommandSource::Menu)
            m_form.sizeTypeClick(index);
        else
            m_form.toolbar2ButtonMenuClick(displaySizeEntries().at(index - 1));
    }
    void properties(CommandSource from) override
    {
        m_form.propertiesCommand(from == CommandSource::Toolbar);
    }
    void volume(CommandSource from) override
    {
        m_form.volumeCommand(from == CommandSource::Toolbar);
    }
    void play() override { m_form.m_module1.MediaPlay(); }
    void stop() override { m_form.m_module1.MediaStop(); }
    void closeMedia() override { m_form.m_module1.MediaClose(); }
    void next() override { m_form.m_module1.ListNextFile(); }
    void previous() override { m_form.m_module1.ListPrevFile(); }

private:
    Form1 &m_form;
};

void Form1::runCommand(Command command, CommandSource from)
{
    onEvent(commandEvent(command, from), [&] { ::runCommand(command, from, *m_commands); });
}

void Form1::applyDesignGeometry()
{
    // Both toolbars are docked to the top edge and follow the window's width; the lower one
    // reaches down to the list's top edge, room for captions under icons. Every other
    // control takes its place from the layout pass, which holds their values.
    Toolbar1->setFixedHeight(twipsToPixels(kToolbarHeightTwips));
    Toolbar2->setFixedHeight(twipsToPixels(kList1TopTwips - kToolbarHeightTwips));
    auto *docked = new QVBoxLayout(m_client);
    docked->setContentsMargins(0, 0, 0, 0);
    docked->setSpacing(0);
    docked->addWidget(Toolbar1);
    docked->addWidget(Toolbar2);
    docked->addStretch();
    // The client area at design time; the menu bar lies outside it.
    resize(twipsToPixels(kClientWidthTwips),
           twipsToPixels(kClientHeightTwips) + menuBar()->sizeHint().height());
}

void Form1::connectEvents()
{
    connect(List1, &QListView::doubleClicked, this,
            [this] { onEvent("List1_DblClick", [this] { list1DblClick(); }); });
    // Enter on a row does what a double-click does, for keyboard users. Enter is no
    // double-click: with no row selected there is nothing to hand over, and the file that
    // plays goes on.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), List1, nullptr, nullptr, Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            if (m_listBox->selectedRow() >= 0)
                onEvent("List1_DblClick", [this] { list1DblClick(); });
        });
    }
    connect(m_player, &Player::ended, this, [this](const EntryEnd &end) {
        onEvent("MediaPlayer1_EndOfStream", [this, &end] { mediaPlayer1EndOfStream(end); });
    });
    auto updateLogo = [this] {
        m_layout->setPlayerShows(m_player->hasPicture(), !m_player->message().isEmpty());
    };
    connect(m_player, &Player::started, this, [this] { m_module1.mediaStarted(); });
    connect(m_player, &Player::pausedChanged, this,
            [this](bool paused) { m_module1.mediaPaused(paused); });
    connect(m_player, &Player::started, this, &Form1::playbackChanged);
    connect(m_player, &Player::pausedChanged, this, &Form1::playbackChanged);
    connect(m_player, &Player::tagsChanged, this, &Form1::playbackChanged);
    connect(m_player, &Player::seeked, this, &Form1::seeked);
    connect(m_player, &Player::messageChanged, this, &Form1::playbackChanged);
    connect(m_player, &Player::volumeChanged, this, &Form1::playbackChanged);
    connect(m_player, &Player::pictureChanged, this, updateLogo);
    connect(m_player, &Player::messageChanged, this, updateLogo);
    // A double-click on the picture switches full screen as the display-size drop-down does.
    connect(MediaPlayer1, &VideoArea::pictureDoubleClicked, this, [this] {
        onEvent("MediaPlayer1_DblClick", [this] { pictureDoubleClick(*m_player); });
    });
    connect(m_player, &Player::fullScreenChanged, this, [this](bool fullScreen) {
        onEvent("MediaPlayer1_FullScreenChanged",
                [this, fullScreen] { m_layout->setFullScreen(fullScreen); });
    });
    connect(Label1, &SplitterBar::pressed, this,
            [this] { onEvent("Label1_MouseDown", [this] { label1MouseDown(); }); });
    connect(Label1, &SplitterBar::moved, this,
            [this](float x) { onEvent("Label1_MouseMove", [this, x] { label1MouseMove(x); }); });
    connect(Label1, &SplitterBar::released, this,
            [this] { onEvent("Label1_MouseUp", [this] { label1MouseUp(); }); });
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // The window manager frames the window after the first layout pass, which Qt reports as
    // a move, not as a resize: lay out again once the outer size is known.
    if (watched == this &&
        (event->type() == QEvent::Move || event->type() == QEvent::Show ||
         event->type() == QEvent::WindowActivate) &&
        m_layout && m_layout->outerSizeChanged())
        onEvent("Form1_Resize", [this] { layoutPass(); });
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        // A key press travels up through several widgets; handle it once, at the receiver.
        if (static_cast<QWidget *>(watched) == QApplication::focusWidget() || watched == this) {
            if (playerKey(*keyEvent))
                return true;
            onEvent("Form1_KeyDown",
                    [this, key] { formKeyDown(key == Qt::Key_Escape ? kKeyCodeEscape : key); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Form1::event(QEvent *event)
{
    // The player's native windows (the picture, and the logo over it) are made right after the
    // first frame is on screen, which they do not change: the backing store is flushed in the
    // pass that paints, before any queued call.
    if (event->type() == QEvent::Paint && !m_firstPaintSeen) {
        m_firstPaintSeen = true;
        QTimer::singleShot(0, MediaPlayer1, &VideoArea::createNativeWindows);
    }
    return QMainWindow::event(event);
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    onEvent("Form1_Resize", [this] { layoutPass(); });
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Nothing is asked and nothing is saved.
    event->accept();
}

void Form1::exitCommand()
{
    close();
}

void Form1::aboutCommand()
{
    QMessageBox::about(
        this, commandSpec(Command::About).caption,
        QStringLiteral("<b>Korvel</b>　Ver%1<br>"
                       "プレイリストで動画や音楽を再生する、小さなメディアプレーヤーです。")
            .arg(QLatin1String(korvelVersion())));
}

void Form1::list1DblClick()
{
    m_module1.listDoubleClick();
}

void Form1::mediaPlayer1EndOfStream(const EntryEnd &end)
{
    // The player's message says why a file could not be played; the playlist keeps it with
    // the entry, as the next file takes the player area.
    m_module1.mediaEnded(end.played() ? 0 : 1, end.message);
}

void Form1::addFileCommand(bool fromToolbar)
{
    m_mediaInput->addFile(fromToolbar ? AddFileSource::Toolbar : AddFileSource::Menu);
}

void Form1::addFolderCommand()
{
    m_mediaInput->addFolder();
}

void Form1::propertiesCommand(bool fromToolbar)
{
    if (fromToolbar)
        m_shell->properties().fromToolbar();
    else
        m_shell->properties().fromMenu();
}

void Form1::volumeCommand(bool fromToolbar)
{
    if (fromToolbar)
        m_shell->volume().fromToolbar();
    else
        m_shell->volume().fromMenu();
}

void Form1::sizeTypeClick(int index)
{
    ActionSizeMenu menu(size_type);
    ::sizeTypeClick(index, *m_player, menu);
}

void Form1::toolbar2ButtonMenuClick(const QString &entryText)
{
    ::toolbar2ButtonMenuClick(entryText, *m_player);
}

void Form1::formKeyDown(int keyCode)
{
    ::form1KeyDown(keyCode, 0, *m_player, [this] { close(); });
}

bool Form1::playerKey(const QKeyEvent &event)
{
    // Only over the list and the player: the banner keeps its text keys, the toolbars and
    // the splitter theirs.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != this && focus != List1 && !List1->isAncestorOf(focus) &&
        focus != MediaPlayer1 && !MediaPlayer1->isAncestorOf(focus))
        return false;
    const PlayerKeyAction action = playerKeyAction(
        event.key(), event.modifiers(), m_player->displaySize() == DisplaySize::FullScreen);
    if (action.kind == PlayerKeyAction::None)
        return false;
    const bool repeat = event.isAutoRepeat();
    onEvent("MediaPlayer1_Key",
            [this, &action, repeat] { m_player->runKey(action, repeat, [this] { play(); }); });
    return true;
}

void Form1::layoutPass()
{
    // Qt may resize the window while it is being built, before the layout exists.
    if (m_layout)
        m_layout->resize();
}

void Form1::label1MouseDown()
{
    m_layout->label1MouseDown();
}

void Form1::label1MouseMove(float x)
{
    m_layout->label1MouseMove(x);
}

void Form1::label1MouseUp()
{
    m_layout->label1MouseUp();
}

void Form1::openPaths(const QStringList &paths, UserMessagePort *messages)
{
    onEvent("Form1_OpenPaths", [&] { m_mediaInput->addPaths(paths, true, messages); });
}

HandedIn Form1::openFromOutside(const QStringList &items)
{
    return m_outside->submit(items, true);
}

void Form1::play()
{
    runCommand(Command::Play, CommandSource::Toolbar);
}

void Form1::stop()
{
    runCommand(Command::Stop, CommandSource::Toolbar);
}

void Form1::next()
{
    runCommand(Command::Next, CommandSource::Toolbar);
}

void Form1::previous()
{
    runCommand(Command::Previous, CommandSource::Toolbar);
}

void Form1::pause()
{
    onEvent("MediaPlayer1_Pause", [this] { m_player->pause(); });
}

void Form1::playPause()
{
    onEvent("MediaPlayer1_Pause", [this] { m_player->playPause([this] { play(); }); });
}

PlaybackControlPort::Status Form1::status() const
{
    return statusOf(m_player->state());
}

QString Form1::currentFile() const
{
    return m_player->fileName();
}

int Form1::currentEntry() const
{
    return m_module1.nowIndex();
}

int Form1::entryCount() const
{
    return m_module1.fileCount();
}

qint64 Form1::positionMs() const
{
    return m_player->positionMs();
}

qint64 Form1::lengthMs() const
{
    return m_player->lengthMs();
}

MediaTags Form1::tags() const
{
    return m_player->tags();
}

bool Form1::canSeek() const
{
    return m_player->canSeek();
}

void Form1::setPositionMs(qint64 position)
{
    onEvent("MediaPlayer1_Seek", [this, position] { m_player->setPositionMs(position); });
}

int Form1::volume() const
{
    return m_player->volume();
}

void Form1::setVolume(int volume)
{
    onEvent("MediaPlayer1_Volume", [this, volume] { m_player->setVolume(volume); });
}

void Form1::raiseWindow()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void Form1::quit()
{
    runCommand(Command::Exit, CommandSource::Menu);
}
