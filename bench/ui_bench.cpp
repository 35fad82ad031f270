// Figures of the real main window Form1, driven in-process on an X display: resident
// memory with 10000 entries, rem_one on entry 1 of 10000 until the list is redrawn, and a
// folder of 10000 media files (plus 2000 others) added through the real add-folder command
// and its folder dialog until the whole list is shown and the program is idle. Each run is
// a fresh process, so that one run's heap does not flatter the next.
//
//   korvel_bench_ui [RUNS]
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "bench_util.h"
#include "main_window/qt/form1.h"
#include "media_input/file_list.h"
#include "media_input/media_patterns.h"

extern char **environ;

namespace {

constexpr int kEntries = 10000;
constexpr int kOthers = 2000;

void report(const char *name, double value)
{
    std::printf("value %s %.6f\n", name, value);
    std::fflush(stdout);
}

/// Watches one widget for its next paint; "flushed" turns true once the paint pass that
/// painted it has been handed to the window system.
class PaintWatch : public QObject {
public:
    /// only, when given, says which paints count (for example: once the rows are there).
    explicit PaintWatch(QWidget *widget, std::function<bool()> only = {}) : m_only(std::move(only))
    {
        widget->installEventFilter(this);
    }
    void arm()
    {
        painted = false;
        flushed = false;
    }
    bool painted = false;
    bool flushed = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted && (!m_only || m_only())) {
            painted = true;
            QTimer::singleShot(0, this, [this] { flushed = true; });
        }
        return false;
    }

private:
    std::function<bool()> m_only;
};

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

/// Runs the event loop until it has nothing left to do; returns that moment.
long long waitForIdle()
{
    bool idle = false;
    long long at = 0;
    auto *dispatcher = QAbstractEventDispatcher::instance();
    auto c = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
        if (!idle)
            at = bench::monotonicNs();
        idle = true;
    });
    // A wake-up so that the loop blocks at least once after the connection is made.
    QTimer::singleShot(0, [] {});
    waitUntil([&] { return idle; });
    QObject::disconnect(c);
    return at;
}

QAction *action(Form1 &form, const char *name)
{
    auto *a = form.findChild<QAction *>(QString::fromLatin1(name));
    if (!a) {
        std::fprintf(stderr, "Form1 has no action %s\n", name);
        std::exit(2);
    }
    return a;
}

QString entryPath(int i)
{
    return QStringLiteral("/home/user/ビデオ/bench folder/clip %1.mp3")
        .arg(i, 5, 10, QLatin1Char('0'));
}

struct Shown {
    Form1 form;
    QListView *list = nullptr;
    PaintWatch *watch = nullptr;
    Shown()
    {
        list = form.findChild<QListView *>(QStringLiteral("List1"));
        watch = new PaintWatch(list->viewport());
        form.show();
        waitUntil([this] { return watch->flushed; });
        waitForIdle();
    }
};

void childMemory()
{
    Shown s;
    QThread::msleep(300);
    waitForIdle();
    const double before = bench::procStatusMb(0, "VmRSS");
    s.watch->arm();
    for (int i = 1; i <= kEntries; ++i)
        s.form.module1().ListAddFile(entryPath(i));
    waitUntil([&] { return s.watch->flushed; });
    waitForIdle();
    QThread::msleep(300);
    waitForIdle();
    report("rss_idle_inproc", before);
    report("rss_10000", bench::procStatusMb(0, "VmRSS") - before);
}

void childRemOne()
{
    Shown s;
    for (int i = 1; i <= kEntries; ++i)
        s.form.module1().ListAddFile(entryPath(i));
    waitForIdle();
    QAction *remOne = action(s.form, "rem_one");
    for (int run = 0; run < 7; ++run) {
        s.watch->arm();
        const long long t0 = bench::monotonicNs();
        remOne->trigger();
        waitUntil([&] { return s.watch->flushed; });
        report("rem_one", double(bench::monotonicNs() - t0) / 1e6);
        if (s.form.module1().fileCount() != kEntries - 1 ||
            s.list->model()->rowCount() != kEntries - 1) {
            std::fprintf(stderr, "rem_one did not remove one entry\n");
            std::exit(2);
        }
        s.form.module1().ListAddFile(entryPath(kEntries + run + 1));
        waitForIdle();
    }
}

/// A folder of kEntries media files, each of a type of the folder pattern in turn, and
/// kOthers that do not match.
QString makeFolder(QTemporaryDir &dir)
{
    const QStringList patterns =
        QString::fromLatin1(
            "*.mpg;*.ram;*.rm;*.avi;*.asf;*.wax;*.asx;*.mpeg;*.m1v;*.mpa;*.mpe;*.qt;*.aif;*.aifc;"
            "*.aiff;*.mov;*.au;*.snd;*.mp3;*.mp2;*.wma;*.mid;*.rmi")
            .split(QLatin1Char(';'));
    const QString folder = dir.path() + QStringLiteral("/メディア 10000");
    QDir().mkpath(folder);
    auto touch = [&](const QString &name) {
        QFile f(folder + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
    };
    for (int i = 0; i < kEntries; ++i)
        touch(QStringLiteral("clip %1").arg(i, 5, 10, QLatin1Char('0')) +
              patterns[i % patterns.size()].mid(1));
    for (int i = 0; i < kOthers; ++i)
        touch(QStringLiteral("note %1.%2")
                  .arg(i)
                  .arg(i % 2 ? QStringLiteral("txt") : QStringLiteral("jpg")));
    return folder;
}

void childAddFolder()
{
    QTemporaryDir dir;
    const QString folder = makeFolder(dir);
    Shown s;
    long long t0 = 0;
    bool dialogSeen = false;
    // The real folder dialog: choose the folder from its parent, as a user would, and
    // start the clock at the click on the choose button.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialogSeen)
            return;
        dialogSeen = true;
        poll.stop();
        // Typed into the name field: the dialog does not list the folder's 12000 files first.
        dialog->setDirectory(QFileInfo(folder).path());
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(folder);
        else
            dialog->selectFile(folder);
        QTimer::singleShot(200, dialog, [&t0, dialog] {
            t0 = bench::monotonicNs();
            QMetaObject::invokeMethod(dialog, "accept");
        });
    });
    poll.start(20);
    // Only a paint that shows the full list counts.
    PaintWatch full(s.list->viewport(), [&s] { return s.list->model()->rowCount() == kEntries; });
    action(s.form, "folder")->trigger();
    if (!dialogSeen) {
        std::fprintf(stderr, "the add-folder command showed no folder dialog\n");
        std::exit(3);
    }
    if (s.form.module1().fileCount() != kEntries) {
        std::fprintf(stderr, "the folder dialog did not choose the folder: %d entries added\n",
                     s.form.module1().fileCount());
        std::exit(4);
    }
    waitUntil([&] { return full.flushed; });
    const long long shown = bench::monotonicNs();
    const long long idle = waitForIdle();
    if (s.form.module1().fileCount() != kEntries) {
        std::fprintf(stderr, "%d entries added, not %d\n", s.form.module1().fileCount(), kEntries);
        std::exit(2);
    }
    report("folder_shown", double(shown - t0) / 1e6);
    report("folder_idle", double(idle - t0) / 1e6);

    // Floors measured beside it: listing the names, and one reset of a 10000-row model
    // shown in a view.
    // Where the time goes: File1 listing the folder (read, match, sort) ...
    long long b0 = bench::monotonicNs();
    FileList file1(kFolderPattern);
    file1.setPath(folder);
    report("file1_listing", double(bench::monotonicNs() - b0) / 1e6);
    // ... and the 10000 appends with the list rebuilt after each, into a second window.
    {
        Shown other;
        b0 = bench::monotonicNs();
        for (int i = 0; i < file1.ListCount(); ++i)
            other.form.module1().ListAddFile(folder + QLatin1Char('/') + file1.List(i));
        report("appends", double(bench::monotonicNs() - b0) / 1e6);
    }

    // Reading the 12000 names from the folder, nothing more.
    const long long l0 = bench::monotonicNs();
    QStringList names;
    if (DIR *d = opendir(QFile::encodeName(folder).constData())) {
        while (dirent *e = readdir(d))
            names.append(QFile::decodeName(e->d_name));
        closedir(d);
    }
    report("floor_listing", double(bench::monotonicNs() - l0) / 1e6);

    QStringList rows;
    for (int i = 0; i < kEntries; ++i)
        rows.append(QString::number(i + 1) + QLatin1String("  ") + names[i]);
    QStringListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(185, 472);
    PaintWatch watch(view.viewport());
    view.show();
    waitUntil([&] { return watch.flushed; });
    waitForIdle();
    watch.arm();
    const long long m0 = bench::monotonicNs();
    model.setStringList(rows);
    waitUntil([&] { return watch.flushed; });
    report("floor_model", double(bench::monotonicNs() - m0) / 1e6);
}

/// The per-append rebuild of Module1 against a naive list that makes one item per row and
/// rebuilds them all on every append, both for n appends in one event.
void childRebuild(int n)
{
    Shown s;
    s.watch->arm();
    long long t0 = bench::monotonicNs();
    for (int i = 1; i <= n; ++i)
        s.form.module1().ListAddFile(entryPath(i));
    waitUntil([&] { return s.watch->flushed; });
    report("rebuild_korvel", double(bench::monotonicNs() - t0) / 1e6);

    QListWidget naive;
    naive.resize(185, 472);
    PaintWatch watch(naive.viewport());
    naive.show();
    waitUntil([&] { return watch.flushed; });
    waitForIdle();
    watch.arm();
    QStringList paths;
    t0 = bench::monotonicNs();
    for (int i = 1; i <= n; ++i) {
        paths.append(entryPath(i));
        naive.clear();
        for (int r = 0; r < paths.size(); ++r)
            naive.addItem(QString::number(r + 1) + QLatin1String("  ") + PathFileName(paths[r]));
    }
    waitUntil([&] { return watch.flushed; });
    report("rebuild_naive", double(bench::monotonicNs() - t0) / 1e6);
}

using Values = std::map<std::string, std::vector<double>>;

/// Runs this program once more as a child for one figure and collects what it reports.
bool runChild(const char *self, const char *figure, Values &values)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char *argv[] = {const_cast<char *>(self), const_cast<char *>("--child"),
                    const_cast<char *>(figure), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0)
        return false;
    close(fds[1]);
    posix_spawn_file_actions_destroy(&actions);
    FILE *in = fdopen(fds[0], "r");
    char line[512];
    while (std::fgets(line, sizeof line, in)) {
        char name[64];
        double v = 0;
        if (std::sscanf(line, "value %63s %lf", name, &v) == 2)
            values[name].push_back(v);
    }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        // A run that hangs fails instead of holding up the table.
        alarm(120);
        QApplication app(argc, argv);
        const std::string figure = argv[2];
        if (figure == "memory")
            childMemory();
        else if (figure == "rem_one")
            childRemOne();
        else if (figure == "add_folder")
            childAddFolder();
        else if (figure == "rebuild")
            childRebuild(1000);
        return 0;
    }
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    const char *self = "/proc/self/exe";
    char exe[4096];
    const ssize_t len = readlink(self, exe, sizeof exe - 1);
    exe[len > 0 ? len : 0] = 0;

    Values v;
    for (int i = 0; i < runs; ++i)
        runChild(exe, "memory", v);
    bench::row("resident memory added by 10000 entries", bench::stats(v["rss_10000"]), "MB", 5,
               "over the idle shown window (" +
                   bench::fmt("%.1f MB in this driver)", bench::stats(v["rss_idle_inproc"]).median),
               runs);

    runChild(exe, "rem_one", v);
    bench::row("rem_one on entry 1 of 10000 until redrawn", bench::stats(v["rem_one"]), "ms", 20,
               "7 removals in one run", int(v["rem_one"].size()));

    bool folderOk = true;
    for (int i = 0; i < runs && folderOk; ++i)
        folderOk = runChild(exe, "add_folder", v);
    if (!folderOk || v["folder_idle"].empty()) {
        std::printf("| add a folder of 10000 (+2000 others) | - | - | - | ms | <= 100 | NO | 0 | "
                    "the add-folder command did not run (not wired, or failed) |\n");
    } else {
        auto median = [&v](const char *name) { return bench::stats(v[name]).median; };
        bench::row("add a folder of 10000 (+2000 others): whole list shown",
                   bench::stats(v["folder_shown"]), "ms", 100,
                   "from the click on the folder dialog's choose button; of it File1's listing " +
                       bench::fmt("%.1f ms", median("file1_listing")) + ", 10000 appends " +
                       bench::fmt("%.1f ms", median("appends")),
                   runs);
        bench::row(
            "add a folder of 10000 (+2000 others): until idle", bench::stats(v["folder_idle"]),
            "ms", 100,
            "floors: reading the 12000 names " + bench::fmt("%.1f ms", median("floor_listing")) +
                ", a 10000-row list model shown " + bench::fmt("%.1f ms", median("floor_model")),
            runs);
    }

    for (int i = 0; i < runs; ++i)
        runChild(exe, "rebuild", v);
    const bench::Stats k = bench::stats(v["rebuild_korvel"]), n = bench::stats(v["rebuild_naive"]);
    bench::row("1000 appends, list rebuilt after each", k, "ms", 100,
               "naive item-per-row rebuild " + bench::fmt("%.0f ms", n.median) + ", " +
                   bench::fmt("%.0fx slower", n.median / k.median),
               runs);
    return 0;
}
