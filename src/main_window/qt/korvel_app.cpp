#include "main_window/qt/korvel_app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include "desktop/command_line.h"
#include "desktop/dbus/application_service.h"
#include "desktop/dbus/mpris_service.h"
#include "desktop/outside_items.h"
#include "desktop/qt/terminal_message.h"
#include "main_window/qt/form1.h"
#include "platform/local_path.h"
#include "platform/process_memory.h"
#include "platform/qt/fonts.h"
#include "platform/qt/icons.h"
#include "platform/qt/no_trace.h"
#include "platform/version.h"
#include "playback/vlc/engine_log.h"

namespace {
// Arguments are file-name bytes: those that are not UTF-8 are kept as escaped bytes.
QStringList localArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << pathFromLocalBytes(QByteArray(argv[i]));
    return args;
}

QString workingFolder()
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    if (ec)
        return QDir::currentPath();
    return pathFromLocalBytes(QByteArray::fromStdString(folder.native()));
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
// Ends the process as soon as the window has closed. Nothing is kept from one run to the next,
// so there is nothing to save; what the process holds outside goes with it (the bus drops
// its names, the sound server its streams, the X server its windows). Taking everything down
// in order would wait for the engine's threads, a player still stopping (an input stuck in a
// read holds it for good), our sound stream and the engine's plugins being unloaded: 0.2 to
// 0.9 s on a busy machine, for nothing anyone sees.
[[noreturn]] void endProcess(int status)
{
    // The answer to a Quit call from the bus may still wait to be sent. The bus answers a
    // ping only after every message sent before it on this connection, so once the ping is
    // answered (or its short limit has passed) nothing of ours is left unsent.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"),
                                                QStringLiteral("Ping")),
                 QDBus::Block, 200);
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

/// Runs work once, after the window's first paint has gone to the screen (the backing store
/// is flushed in the pass that paints, before any queued call), or after kLatest when no
/// paint comes (a window started minimised), so that what can wait does not hold up the
/// first sight of the window.
class AfterFirstPaint : public QObject {
public:
    static constexpr std::chrono::milliseconds kLatest{2000};

    AfterFirstPaint(QWidget *window, std::function<void()> work)
        : QObject(window), m_window(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
        QTimer::singleShot(kLatest, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        if (!m_work)
            return;
        m_window->removeEventFilter(this);
        const std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        work();
    }

    QWidget *m_window;
    std::function<void()> m_work;
    bool m_queued = false;
};
} // namespace

int runKorvel(int argc, char **argv, const std::function<void(QWidget *)> &beforeShow,
              KorvelEnd end)
{
    // Before the program starts its first thread (the X connection's, the engine's).
    limitMallocArenas();
    const CommandLine command = parseCommandLine(localArguments(argc, argv), workingFolder());
    switch (command.action) {
    case CommandLine::Action::Help:
        print(stdout, commandLineHelp());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, versionText());
        return 0;
    case CommandLine::Action::BadOption:
        print(stderr, badOptionText(command.badOption) + QLatin1Char('\n') + commandLineHelp());
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    keepNoTrace();
    // Sets environment variables: before the first thread.
    quietEngineLibraries();

    // Video is embedded as a native X11 window; on a Wayland desktop that runs through
    // XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The arguments are Korvel's own, read above: a file named like one of Qt's options
    // ("-style") must not change the window.
    static int qtArgc = 1;
    // Only the widgets made native get X windows of their own (the picture the engine draws
    // into and what must stay above it). Qt would otherwise make every sibling of each native
    // widget native too, and the siblings of its ancestors: fifteen X windows to create, map,
    // expose and flush one by one for the first frame, where one does.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(qtArgc, argv);
    // Desktops match the window to its menu entry (icon, name) by the desktop file name and,
    // on X11, by the window's class, which Qt takes from the application name. No display
    // name is set: Qt would add it to every window's caption, and the captions are fixed
    // texts (the message boxes name their window themselves).
    QApplication::setApplicationName(QString::fromLatin1(kKorvelAppId));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kKorvelAppId));

    QStringList paths = command.paths;
    const bool fromTerminal = startedFromTerminal();
    if (fromTerminal) {
        // Told here, where they were typed; the window gets what it can add.
        const OutsideItems items = sortOutside(paths);
        if (!items.refused.isEmpty())
            TerminalMessage().showMessage(refusedText(items.refused.size(), items.refused));
        paths = items.paths;
    }
    // Only a start with files asks the bus before its window: they may belong to a window
    // that is open already. A start without files joins the bus once its window is drawn.
    std::unique_ptr<ApplicationService> application;
    if (!command.paths.isEmpty()) {
        application = std::make_unique<ApplicationService>(QDBusConnection::sessionBus());
        if (application->anotherWindowServes() && application->handOver(paths))
            return 0;
    }

    QApplication::setStyle(korvelStyle());
    useLatinAndJapaneseFaces();
    // Korvel speaks Japanese whatever the locale, Qt's own dialogs and buttons included.
    QTranslator qtJapanese;
    if (qtJapanese.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtJapanese);
    Form1 form1;
    // A start with files took the name above: it serves at once, so that files handed to it
    // before the first paint reach the window.
    if (application)
        application->serve(form1);
    std::unique_ptr<MprisService> mpris;
    // Made before beforeShow's watchers, so that theirs see the first paint first.
    new AfterFirstPaint(&form1, [&application, &mpris, &form1] {
        if (!application) {
            application = std::make_unique<ApplicationService>(QDBusConnection::sessionBus());
            application->serve(form1);
        }
        mpris = std::make_unique<MprisService>(form1, QDBusConnection::sessionBus());
        mpris->registerOnBus();
        QObject::connect(&form1, &Form1::playbackChanged, mpris.get(), &MprisService::refresh);
        QObject::connect(&form1, &Form1::seeked, mpris.get(), &MprisService::announceSeek);
        // Building the window and its first paint freed more than the idle window keeps: the
        // pages go back to the system instead of staying with the allocator until a file ends.
        releaseFreedMemory();
    });
    if (beforeShow)
        beforeShow(&form1);
    form1.show();
    if (!paths.isEmpty()) {
        // Once the window is up, so that its message window has a window to stand beside.
        QTimer::singleShot(0, &form1, [&form1, paths] { form1.openFromOutside(paths); });
    }
    const int status = QApplication::exec();
    if (end == KorvelEnd::Process) {
        // The one thing of ours left outside the process: the cover shown to the desktop.
        if (mpris)
            mpris->player().removeCover();
        endProcess(status);
    }
    return status;
}
