// The add-folder command on a folder of 10000 media files and 2000 others, from the
// folder's choice to the complete playlist: once over the logic alone, once with List1 as
// the real QListView over PlaylistModel on the offscreen platform, until the list has been
// painted. The list is rebuilt after every appended file, as the command does.
//
//   bench_add_folder [RUNS]      RUNS at least 5 (default 5)
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QUrl>

#include "bench_util.h"
#include "media_input/add_media_commands.h"
#include "media_input/file_list.h"
#include "media_input/folder_dialog_port.h"
#include "media_input/media_patterns.h"
#include "media_input/open_file_dialog_port.h"
#include "platform/user_message_port.h"
#include "playback/media_player_port.h"
#include "playlist/list_box_port.h"
#include "playlist/module1.h"
#include "playlist/qt/playlist_model.h"

namespace {

// The number of names the folder pattern should match; the listing, the playlist, the model's rows
// and the last row's label are all checked against it.
constexpr int kMedia = 10000;
// Names with .txt and .jpg endings, which the checks expect the listing to leave out.
constexpr int kOthers = 2000;

// Answers every folder request with the one folder, as a local-file URL, so addFolder runs without
// anyone choosing.
class ChosenFolder : public FolderDialogPort {
public:
    explicit ChosenFolder(QString folder) : m_folder(std::move(folder)) {}
    std::optional<QUrl> browseForFolder(const BrowseInfo &) override
    {
        return QUrl::fromLocalFile(m_folder);
    }

private:
    QString m_folder;
};

class NoOpenFile : public OpenFileDialogPort {
public:
    // Returns an empty string for every open request.
    QString showOpen(const QString &) override { return QString(); }
};

// Every call does nothing, so the add-folder timing holds no playback work.
class NoPlayer : public MediaPlayerPort {
public:
    void setFileName(const QString &) override {}
    void play() override {}
    void stop() override {}
    void close() override {}
    void setDisplaySize(DisplaySize) override {}
    DisplaySize displaySize() const override { return DisplaySize::Default; }
};

// Counts the messages shown; main ends the benchmark with status 2 if any appeared in either
// series of runs.
class CountedMessages : public UserMessagePort {
public:
    int count = 0;
    void showMessage(const QString &) override { ++count; }
};

// No row is ever selected (-1) and resets are ignored, so the logic-only runs time Module1 without
// a view.
class NoListBox : public ListBoxPort {
public:
    void resetRows(int) override {}
    int selectedRow() const override { return -1; }
    void selectRow(int) override {}
};

/// Turns true at the viewport's next paint.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    // Returns false, so the paint still reaches the viewport and its drawing is part of the
    // timing.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Creates empty files named "clip N" with each pattern's text after its first character. Every
// third name (i = 0, 3, 6 ...) has that text upper-cased, so the count check only passes if
// matching ignores case.
QString makeFolder(const QTemporaryDir &dir)
{
    const QStringList patterns = kFolderPattern.split(QLatin1Char(';'));
    // Non-ASCII folder name, so the paths go through QString and QUrl conversion with characters
    // beyond Latin-1.
    const QString folder = dir.path() + QStringLiteral("/メディア");
    QDir().mkpath(folder);
    auto touch = [&](const QString &name) {
        // The temporary QFile closes the empty file as it goes out of scope.
        QFile(folder + '/' + name).open(QIODevice::WriteOnly);
    };
    for (int i = 0; i < kMedia; ++i) {
        QString ext = patterns[i % patterns.size()].mid(1);
        touch(QStringLiteral("clip %1").arg(i) + (i % 3 ? ext : ext.toUpper()));
    }
    for (int i = 0; i < kOthers; ++i)
        touch(QStringLiteral("note %1.%2").arg(i).arg(i % 2 ? "txt" : "jpg"));
    return folder;
}

// Milliseconds between t0 and now, both on the monotonic clock.
double msSince(long long t0)
{
    return double(bench::monotonicNs() - t0) / 1e6;
}

// Stops the whole benchmark with status 2, so no table is printed after a failed check.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_add_folder: %s\n", what);
        std::exit(2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller picked one, so the view runs need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 5 runs: "3" gives 5, "8" gives 8, no argument gives 5.
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    check(dir.isValid(), "no temporary folder");
    const QString folder = makeFolder(dir);
    ChosenFolder folderDialog(folder);
    NoOpenFile commonDialog1;
    NoPlayer player;
    CountedMessages messages;

    std::vector<double> listing, logic, command, shown;
    for (int run = 0; run < runs; ++run) {
        // A new FileList each run, so the listing is timed from empty and not from a previous
        // run's names.
        FileList file1;
        long long t0 = bench::monotonicNs();
        file1.setPath(folder);
        listing.push_back(msSince(t0));
        check(file1.ListCount() == kMedia, "wrong number of names listed");

        NoListBox list1;
        auto module1 = std::make_unique<Module1>(list1, player);
        AddMediaCommands commands(*module1, commonDialog1, folderDialog, file1, messages);
        t0 = bench::monotonicNs();
        commands.addFolder();
        logic.push_back(msSince(t0));
        check(module1->fileCount() == kMedia, "logic run did not fill the playlist");
    }

    for (int run = 0; run < runs; ++run) {
        QListView view;
        view.resize(185, 472);
        // The model takes its rows from module1, so every playlist change resets the view.
        QtListBox list1(&view);
        auto module1 = std::make_unique<Module1>(list1, player);
        list1.model()->setRowSource(module1.get());
        FileList file1;
        AddMediaCommands commands(*module1, commonDialog1, folderDialog, file1, messages);
        PaintWatch watch(view.viewport());
        view.show();
        // Waits for the first paint, drains what follows it, then clears the flag, so the paint
        // awaited after the command is one caused by it.
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        watch.painted = false;

        const long long t0 = bench::monotonicNs();
        commands.addFolder();
        command.push_back(msSince(t0));
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Measured from the same t0 as the command, so this figure includes the command's time.
        shown.push_back(msSince(t0));
        check(module1->fileCount() == kMedia && view.model()->rowCount() == kMedia,
              "view run did not fill the list");
        // Row kMedia - 1 reads "10000  clip ...", so rows are numbered from 1 with two spaces
        // before the name.
        check(view.model()->index(kMedia - 1, 0).data().toString().startsWith("10000  clip "),
              "last row reads wrong");
    }
    check(messages.count == 0, "a message was shown");

    std::printf("\n%d media files + %d others, %d runs\n\n", kMedia, kOthers, runs);
    std::printf("| figure | median | min | max | unit | goal | met | runs | remark |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    // Each figure's goal is a median of at most 100 ms.
    bench::row("File1 listing alone", bench::stats(listing), "ms", 100, "read, match, sort", runs);
    bench::row("add folder, logic only", bench::stats(logic), "ms", 100,
               "choice to complete playlist, List1 a no-op", runs);
    bench::row("add folder, QListView + PlaylistModel: command", bench::stats(command), "ms", 100,
               "10000 model resets", runs);
    bench::row("add folder, QListView + PlaylistModel: painted", bench::stats(shown), "ms", 100,
               "choice until the list has been painted", runs);
    return 0;
}
