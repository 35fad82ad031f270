#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "desktop/dbus/application_service.h"
#include "desktop/dbus/mpris_service.h"
#include "desktop/outside_items.h"
#include "desktop/qt/outside_notice.h"
#include "main_window/qt/form1.h"
#include "platform/local_path.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/test_media.h"
#include "support/widget_probes.h"

namespace {

const QString kProgram = QStringLiteral(KORVEL_PROGRAM);
const QString kBurst = QStringLiteral(OPEN_URI_BURST);
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

/// Closes every message box the window shows, as a user would, and keeps their texts.
class MessageBoxes : public QObject {
public:
    QStringList texts;

    MessageBoxes()
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->objectName() == QLatin1String("UserMessage")) {
                texts << box->text();
                box->accept();
            }
        });
        timer->start(20);
    }
};

/// Media made on the spot: two clips long enough to be still playing when looked at, a
/// folder of two more, and a file of a type the playlist does not take.
class MediaFiles {
public:
    MediaFiles()
    {
        a = media.make(QStringLiteral("mp3"), QStringLiteral("a"), 4.0);
        b = media.make(QStringLiteral("mp3"), QStringLiteral("b"), 4.0);
        QDir(media.path()).mkdir(QStringLiteral("album"));
        album = media.filePath(QStringLiteral("album"));
        for (const char *name : {"10", "2"}) {
            const QString clip = media.make(QStringLiteral("mp3"), QString::fromLatin1(name), 4.0);
            QFile::rename(clip, album + QLatin1Char('/') + QFileInfo(clip).fileName());
        }
        notes = media.writeFile(QStringLiteral("notes.txt"), "not media");
        missing = media.filePath(QStringLiteral("gone.mp3"));
    }

    TestMediaFolder media;
    QString a, b, album, notes, missing;
};

/// The real window, shown, with the media files and a message-box closer.
class DesktopWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { files = new MediaFiles; }
    static void TearDownTestSuite() { delete files; }

    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QListView *list1() { return form.findChild<QListView *>(QStringLiteral("List1")); }
    QStringList entries()
    {
        QStringList paths;
        for (int i = 1; i <= form.module1().fileCount(); ++i)
            paths << form.module1().entry(i);
        return paths;
    }
    QStringList rows() { return rowTexts(list1()->model()); }
    /// The window for what outside callers could not add; none until there was something to
    /// say.
    QtOutsideNotice *notice() { return form.findChild<QtOutsideNotice *>("OutsideNotice"); }
    /// What it shows; empty while it is closed or not made.
    QString noticeText()
    {
        return notice() && notice()->isVisible() ? notice()->text() : QString();
    }
    /// Drags mime onto the widget and drops it there, as a file manager does; whether the
    /// drop was taken.
    static bool dragAndDrop(QWidget *on, QMimeData *mime)
    {
        const QPoint at = on->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &drop);
        return drop.isAccepted();
    }

    static MediaFiles *files;
    Form1 form;
    MessageBoxes boxes;
};
MediaFiles *DesktopWindow::files = nullptr;

// ---- Drag and drop -----------------------------------------------------------------------

enum class Target { List, PlayerArea, PlayerStrip, Logo };

struct DropCase {
    const char *name;
    Target target;
    std::function<QMimeData *(const MediaFiles &)> mime;
    bool taken;
    std::function<QStringList(const MediaFiles &)> entries;
    std::function<QStringList(const MediaFiles &)> leftOut; // named in the message
};

QMimeData *urls(const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> list;
    for (const QString &path : paths)
        list << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    mime->setUrls(list);
    return mime;
}

void PrintTo(const DropCase &c, std::ostream *os)
{
    *os << c.name;
}

class Drops : public DesktopWindow, public testing::WithParamInterface<DropCase> {
protected:
    QWidget *target(Target t)
    {
        QWidget *player = form.mediaPlayer1();
        switch (t) {
        case Target::List:
            return list1()->viewport();
        case Target::PlayerArea:
            return player->findChild<QWidget *>(QStringLiteral("videoArea"));
        case Target::PlayerStrip:
            return player->findChild<QWidget *>(QStringLiteral("controlStrip"));
        case Target::Logo:
            return form.findChild<QWidget *>(QStringLiteral("Picture1"));
        }
        return nullptr;
    }
};

TEST_P(Drops, FilesAndFoldersJoinWithoutPlayingAndAnythingElseIsRefused)
{
    const DropCase &c = GetParam();
    form.module1().ListAddFile(files->b);
    QWidget *on = target(c.target);
    ASSERT_NE(on, nullptr);
    std::unique_ptr<QMimeData> mime(c.mime(*files));
    const QPoint at = on->rect().center();
    // A file manager offers a move as well: the files must stay where they are.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

    QDragEnterEvent enter(at, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(on, &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    if (enter.isAccepted()) {
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(at), offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(on, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    QTRY_COMPARE(entries(), QStringList{files->b} + c.entries(*files));
    const QStringList leftOut = c.leftOut(*files);
    // What is left out is named in the one message window, never in a message box.
    if (leftOut.isEmpty()) {
        QTest::qWait(50);
        EXPECT_EQ(noticeText(), QString());
    } else {
        QTRY_VERIFY(noticeText().startsWith(
            QStringLiteral("%1 件を追加できませんでした。").arg(leftOut.size())));
        for (const QString &path : leftOut)
            EXPECT_TRUE(noticeText().contains(path)) << path.toStdString();
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
    // A drop only fills the playlist.
    EXPECT_TRUE(form.player().fileName().isEmpty());
    EXPECT_EQ(form.module1().nowIndex(), 0);
}

using F = const MediaFiles &;
INSTANTIATE_TEST_SUITE_P(
    Cases, Drops,
    testing::Values(
        DropCase{"FilesOnTheList", Target::List,
                 [](F f) {
                     return urls({f.a, f.b});
                 },
                 true,
                 [](F f) {
                     return QStringList{f.a, f.b};
                 },
                 [](F) { return QStringList(); }},
        DropCase{"FolderOnThePicture", Target::PlayerArea, [](F f) { return urls({f.album}); },
                 true,
                 [](F f) {
                     return QStringList{f.album + "/2.mp3", f.album + "/10.mp3"};
                 },
                 [](F) { return QStringList(); }},
        DropCase{"MixWithAnUnacceptedTypeOnThePlayersStrip", Target::PlayerStrip,
                 [](F f) {
                     return urls({f.notes, f.a, f.missing});
                 },
                 true, [](F f) { return QStringList{f.a}; },
                 [](F f) {
                     return QStringList{f.notes, f.missing};
                 }},
        DropCase{"FileOnTheLogoInThePlayerArea", Target::Logo, [](F f) { return urls({f.a}); },
                 true, [](F f) { return QStringList{f.a}; }, [](F) { return QStringList(); }},
        DropCase{"OnlyAnUnacceptedType", Target::List, [](F f) { return urls({f.notes}); }, false,
                 [](F) { return QStringList(); }, [](F) { return QStringList(); }},
        DropCase{"Text", Target::List,
                 [](F f) {
                     auto *mime = new QMimeData;
                     mime->setText(QUrl::fromLocalFile(f.a).toString());
                     return mime;
                 },
                 false, [](F) { return QStringList(); }, [](F) { return QStringList(); }},
        DropCase{"WebAddress", Target::PlayerArea,
                 [](F) { return urls({QStringLiteral("https://example.com/a.mp3")}); }, false,
                 [](F) { return QStringList(); }, [](F) { return QStringList(); }}),
    [](const testing::TestParamInfo<DropCase> &info) { return info.param.name; });

TEST_F(DesktopWindow, ADropOnAFullPlaylistIsToldAsTheAddCommandsTellIt)
{
    for (int i = 1; i < Module1::kMaxEntries; ++i)
        form.module1().ListAddFile(QStringLiteral("/m/%1.mp3").arg(i));
    std::unique_ptr<QMimeData> mime(urls({files->album}));
    QWidget *on = list1()->viewport();
    QDragEnterEvent enter(on->rect().center(), Qt::CopyAction, mime.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(on->rect().center()), Qt::CopyAction, mime.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
    QTRY_COMPARE(noticeText(), refusedText(1, {{files->album, Refusal::PlaylistFull}}));
    EXPECT_EQ(form.module1().fileCount(), Module1::kMaxEntries);
    EXPECT_EQ(form.module1().entry(Module1::kMaxEntries), files->album + "/2.mp3");
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// The message window leaves the main window usable: drops go on while it is open, and what
// they leave out is added to its count.
TEST_F(DesktopWindow, DropsAreTakenWhileTheMessageWindowIsOpen)
{
    QWidget *on = list1()->viewport();
    std::unique_ptr<QMimeData> mixed(urls({files->notes, files->a}));
    ASSERT_TRUE(dragAndDrop(on, mixed.get()));
    QTRY_VERIFY(notice() && notice()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    std::unique_ptr<QMimeData> more(urls({files->b, files->missing}));
    EXPECT_TRUE(dragAndDrop(on, more.get()));
    QTRY_COMPARE(entries(), (QStringList{files->a, files->b}));
    // Nothing addable: refused as ever, and nothing more to tell.
    std::unique_ptr<QMimeData> none(urls({files->notes}));
    EXPECT_FALSE(dragAndDrop(on, none.get()));
    EXPECT_EQ(noticeText(),
              refusedText(2, {{QUrl::fromLocalFile(files->notes).toString(QUrl::FullyEncoded),
                               Refusal::OtherType},
                              {QUrl::fromLocalFile(files->missing).toString(QUrl::FullyEncoded),
                               Refusal::Missing}}));
    // Closed, it opens again for the next and counts afresh.
    notice()->findChild<QPushButton *>(QStringLiteral("noticeClose"))->click();
    EXPECT_FALSE(notice()->isVisible());
    std::unique_ptr<QMimeData> again(urls({files->a, files->missing}));
    EXPECT_TRUE(dragAndDrop(on, again.get()));
    QTRY_VERIFY(noticeText().startsWith(QStringLiteral("1 件を追加できませんでした。")));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// Many files dropped below a list that is already long join out of sight unless the list
// moves to them: the first new row comes to the top.
TEST_F(DesktopWindow, ADropOfManyFilesShowsTheFirstNewRow)
{
    for (int i = 1; i <= 50; ++i)
        form.module1().ListAddFile(QStringLiteral("/m/%1.mp3").arg(i));
    QTemporaryDir many;
    ASSERT_TRUE(many.isValid());
    QList<QUrl> dropped;
    for (int i = 1; i <= 300; ++i) {
        QFile file(many.filePath(QStringLiteral("%1.mp3").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        dropped << QUrl::fromLocalFile(file.fileName());
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(dropped);
    QWidget *on = list1()->viewport();
    QDragEnterEvent enter(on->rect().center(), Qt::CopyAction, mime.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(on->rect().center()), Qt::CopyAction, mime.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
    QTRY_COMPARE(form.module1().fileCount(), 350);
    QTRY_COMPARE(list1()->indexAt(QPoint(2, 2)).row(), 50);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// ---- The window on the session bus -------------------------------------------------------

/// The window serving on the private session bus as the program's start sets it up.
class WindowOnTheBus : public DesktopWindow {
protected:
    void SetUp() override
    {
        DesktopWindow::SetUp();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs under dbus-run-session";
        ASSERT_TRUE(application.serve(form));
        ASSERT_TRUE(application.holdsName());
        ASSERT_TRUE(mpris.registerOnBus());
        QObject::connect(&form, &Form1::playbackChanged, &mpris, &MprisService::refresh);
    }

    /// Runs the real program from the media folder and waits until it ends; its exit code.
    int runProgram(const QStringList &args, const QString &program = kProgram)
    {
        QProcess process;
        process.setWorkingDirectory(files->media.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForStarted(10000))
            return -1;
        // This window answers it from this thread: wait with the event loop running.
        QSignalSpy finished(&process, &QProcess::finished);
        if (!finished.wait(scaled(30000))) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        output = process.readAllStandardOutput() + process.readAllStandardError();
        return process.exitCode();
    }

    ApplicationService application{QDBusConnection::sessionBus()};
    MprisService mpris{form, QDBusConnection::sessionBus()};
    QByteArray output;
};

TEST_F(WindowOnTheBus, ASecondStartHandsItsFilesOverAndExits)
{
    form.module1().ListAddFile(files->b);
    const QString bUri = QUrl::fromLocalFile(files->b).toString(QUrl::FullyEncoded);
    // Started from a file manager: no terminal, relative names from its own working folder.
    EXPECT_EQ(runProgram({QStringLiteral("a.mp3"), QStringLiteral("album"),
                          QStringLiteral("gone.mp3"), QStringLiteral("notes.txt"), bUri}),
              0);
    QTRY_COMPARE(entries(), (QStringList{files->b, files->a, files->album + "/2.mp3",
                                         files->album + "/10.mp3", files->b}));
    // The first of the new entries plays, its row selected as a double-click leaves it.
    EXPECT_EQ(form.module1().nowIndex(), 2);
    EXPECT_EQ(form.player().fileName(), files->a);
    EXPECT_EQ(list1()->selectionModel()->selectedRows().value(0).row(), 1);
    QTRY_COMPARE(noticeText(), refusedText(2, {{fileUri(files->missing), Refusal::Missing},
                                               {fileUri(files->notes), Refusal::OtherType}}));
    for (const QString &path : {files->missing, files->notes})
        EXPECT_TRUE(noticeText().contains(path)) << path.toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// From a terminal the paths left out are printed there; the window gets the rest, quietly.
TEST_F(WindowOnTheBus, ASecondStartFromATerminalTellsItsProblemsThere)
{
    // script(1) gives the program a terminal of its own.
    if (QProcess::execute(QStringLiteral("script"), {QStringLiteral("-qec"), QStringLiteral("true"),
                                                     QStringLiteral("/dev/null")}) != 0)
        GTEST_SKIP() << "no pseudo-terminal here";
    const QString command = kProgram + QStringLiteral(" gone.mp3 a.mp3");
    ASSERT_EQ(runProgram({QStringLiteral("-qec"), command, QStringLiteral("/dev/null")},
                         QStringLiteral("script")),
              0)
        << output.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(output).contains(files->missing)) << output.toStdString();
    QTRY_COMPARE(entries(), QStringList{files->a});
    EXPECT_EQ(form.player().fileName(), files->a);
    QTest::qWait(100);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(noticeText(), QString());
}

TEST_F(WindowOnTheBus, AStartWithoutFilesOpensAWindowOfItsOwn)
{
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(kProgram, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    const QString name =
        QStringLiteral("org.mpris.MediaPlayer2.korvel.instance%1").arg(second.processId());
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(name), 20000);
    EXPECT_EQ(second.state(), QProcess::Running);
    // Its own media controls close it.
    QSignalSpy finished(&second, &QProcess::finished);
    const QDBusMessage quit = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(name, MprisService::kObjectPath,
                                       QStringLiteral("org.mpris.MediaPlayer2"),
                                       QStringLiteral("Quit")),
        QDBus::BlockWithGui, 5000);
    EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage);
    // It may have ended already while the call waited for its answer.
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(scaled(20000)));
    EXPECT_EQ(second.exitCode(), 0);
}

// The window only queues what a caller hands it: a flood of OpenUri calls for missing files
// (as fast as a second program can send them) opens no dialog and no event loop of its own,
// each caller hears why its file was refused, and the user is told once, in one window that
// counts them all.
TEST_F(WindowOnTheBus, AFloodOfOpenUriIsAnsweredWithErrorsAndToldInOneWindow)
{
    constexpr int kCalls = 2000;
    // Looked at on every turn of the event loop while the flood comes in.
    int baseLevel = -1, deepestLevel = -1, turnsMidway = 0;
    QStringList dialogs;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const int level = QThread::currentThread()->loopLevel();
        baseLevel = baseLevel < 0 ? level : std::min(baseLevel, level);
        deepestLevel = std::max(deepestLevel, level);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && (qobject_cast<QMessageBox *>(widget) ||
                                        qobject_cast<QDialog *>(widget) || widget->isModal()))
                dialogs << widget->metaObject()->className();
        }
        const int told = noticeText().section(u' ', 0, 0).toInt();
        if (told > 0 && told < kCalls)
            ++turnsMidway;
    });
    turn.start();

    QProcess caller;
    caller.start(kBurst,
                 {MprisService::kServiceName, files->media.path(), QString::number(kCalls)});
    ASSERT_TRUE(caller.waitForStarted(10000));
    QSignalSpy finished(&caller, &QProcess::finished);
    ASSERT_TRUE(finished.wait(scaled(120000)));
    turn.stop();

    EXPECT_EQ(caller.exitCode(), 0);
    EXPECT_EQ(QString::fromLatin1(caller.readAllStandardOutput().trimmed()),
              QStringLiteral("replies=2000 errors=2000 invalid-args=2000"));
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(u' ').toStdString();
    EXPECT_EQ(deepestLevel, baseLevel) << "an event loop ran inside a call";
    // The window answered while the calls were still coming in.
    EXPECT_GT(turnsMidway, 0);
    int notices = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        notices += widget->objectName() == QLatin1String("OutsideNotice") && widget->isVisible();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(noticeText().startsWith(
        QStringLiteral("%1 件を追加できませんでした。\n最後の 5 件:").arg(kCalls)))
        << noticeText().toStdString();
    EXPECT_TRUE(noticeText().endsWith(
        refusedLine({fileUri(files->media.filePath(QStringLiteral("gone%1.mp3").arg(kCalls - 1))),
                     Refusal::Missing})));
    EXPECT_EQ(form.module1().fileCount(), 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

/// Reads an MPRIS player property of this window, over the bus.
QVariant playerProperty(const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        MprisService::kServiceName, MprisService::kObjectPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kPlayer << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::BlockWithGui, 5000);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

bool callPlayer(const char *method)
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(MprisService::kServiceName, MprisService::kObjectPath,
                                       kPlayer, QString::fromLatin1(method)),
        QDBus::BlockWithGui, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The media controls run the window's own operations on the real player.
TEST_F(WindowOnTheBus, MediaControlsRunTheButtonsAndPauseThePlayer)
{
    QSignalSpy started(&form.player(), &Player::started);
    form.openPaths({files->a, files->b}, nullptr);
    ASSERT_EQ(form.player().fileName(), files->a);

    ASSERT_TRUE(callPlayer("Next"));
    // What 次のファイル does: the next row, its file to the player.
    EXPECT_EQ(form.module1().nowIndex(), 2);
    EXPECT_EQ(form.player().fileName(), files->b);
    EXPECT_EQ(list1()->selectionModel()->selectedRows().value(0).row(), 1);
    ASSERT_TRUE(callPlayer("Previous"));
    EXPECT_EQ(form.player().fileName(), files->a);

    QTRY_VERIFY_WITH_TIMEOUT(started.count() > 0 && form.player().canSeek(), 20000);
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Playing"));
    ASSERT_TRUE(callPlayer("Pause"));
    EXPECT_TRUE(form.player().isPaused());
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Paused"));
    // 再生 plays on from the pause.
    ASSERT_TRUE(callPlayer("Play"));
    EXPECT_FALSE(form.player().isPaused());
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Playing"));
    ASSERT_TRUE(callPlayer("PlayPause"));
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Paused"));
    ASSERT_TRUE(callPlayer("Stop"));
    EXPECT_EQ(playerProperty(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));
    EXPECT_EQ(form.player().fileName(), files->a);
}

/// Collects PropertiesChanged as a desktop's media widget receives it.
class ChangeLog : public QObject {
    Q_OBJECT
public:
    QStringList statuses;
    QList<double> volumes;
public slots:
    void onChanged(const QString &, const QVariantMap &values, const QStringList &)
    {
        if (values.contains(QStringLiteral("PlaybackStatus")))
            statuses << values.value(QStringLiteral("PlaybackStatus")).toString();
        if (values.contains(QStringLiteral("Volume")))
            volumes << values.value(QStringLiteral("Volume")).toDouble();
    }
};

// What the window's own controls do reaches the media widget without being asked for.
TEST_F(WindowOnTheBus, TheWindowsOwnButtonsAreSignalledToTheDesktop)
{
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("widget"));
    ChangeLog log;
    ASSERT_TRUE(client.connect(MprisService::kServiceName, MprisService::kObjectPath,
                               QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &log,
                               SLOT(onChanged(QString, QVariantMap, QStringList))));
    form.openPaths({files->a}, nullptr);
    QTRY_COMPARE(log.statuses, QStringList{"Playing"});
    QToolBar *bar = form.findChild<QToolBar *>(QStringLiteral("Toolbar2"));
    for (QAction *action : bar->actions())
        if (action->text() == QStringLiteral("停止"))
            action->trigger();
    QTRY_COMPARE(log.statuses, (QStringList{"Playing", "Stopped"}));
    QDBusConnection::disconnectFromBus(QStringLiteral("widget"));
}

// The media widget's volume is the player's own: set from either side, told to the other.
TEST_F(WindowOnTheBus, TheVolumeIsThePlayersBothWays)
{
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("widget"));
    ChangeLog log;
    ASSERT_TRUE(client.connect(MprisService::kServiceName, MprisService::kObjectPath,
                               QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &log,
                               SLOT(onChanged(QString, QVariantMap, QStringList))));
    form.player().setVolume(60);
    EXPECT_DOUBLE_EQ(playerProperty(QStringLiteral("Volume")).toDouble(), 0.6);
    QTRY_COMPARE(log.volumes, QList<double>{0.6});

    QDBusMessage set = QDBusMessage::createMethodCall(
        MprisService::kServiceName, MprisService::kObjectPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << kPlayer << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(0.2));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(set, QDBus::BlockWithGui, 5000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    EXPECT_EQ(form.player().volume(), 20);
    QTRY_COMPARE(log.volumes, (QList<double>{0.6, 0.2}));
    QDBusConnection::disconnectFromBus(QStringLiteral("widget"));
}

// ---- The program's own answers -------------------------------------------------------------

struct ProgramCase {
    const char *name;
    QStringList args;
    int status;
    const char *stdoutStart; // what standard output begins with
    bool helpOnStderr;
};

void PrintTo(const ProgramCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramOptions : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramOptions, AnswerAndExitWithoutAWindow)
{
    const ProgramCase &c = GetParam();
    QProcess process;
    process.start(kProgram, c.args);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), c.status);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    if (*c.stdoutStart)
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.stdoutStart))) << out.toStdString();
    else
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    EXPECT_EQ(err.contains(QStringLiteral("使い方: korvel")), c.helpOnStderr) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramOptions,
    testing::Values(ProgramCase{"Help", {"--help"}, 0, "使い方: korvel", false},
                    ProgramCase{"ShortHelp", {"-h", "a.mp3"}, 0, "使い方: korvel", false},
                    ProgramCase{"Version", {"--version"}, 0, "Korvel " KORVEL_VERSION "\n", false},
                    ProgramCase{"UnknownOption", {"a.mp3", "--shuffle"}, 2, "", true}),
    [](const testing::TestParamInfo<ProgramCase> &info) { return info.param.name; });

} // namespace

#include "desktop_window_test.moc"
