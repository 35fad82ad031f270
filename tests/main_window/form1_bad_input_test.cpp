// What a user can throw at the real window: file names with every awkward character, very
// long paths, huge folders, folders with link loops or that go away while they are listed,
// and a storm of next presses while a file plays. The window must keep answering, keep every
// entry as added, show the right rows and play what can be played.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "main_window/qt/form1.h"
#include "platform/local_path.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/test_media.h"
#include "support/widget_probes.h"
#include "support/qt_print.h"

namespace {

/// Runs act on the next modal dialog of type T once it is open, in place of the user, for
/// as long as the returned watch lives.
template <typename T> std::unique_ptr<QTimer> whenShown(std::function<void(T *)> act)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            t->stop();
            act(dialog);
        }
    });
    timer->start();
    return timer;
}

void chooseFolder(QFileDialog *dialog, const QString &folder)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(folder);
    static_cast<QDialog *>(dialog)->accept();
}

/// The real window, shown, with its player on the engine (no display: dummy outputs).
class Form1BadInput : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        player = &form.player();
        QObject::connect(player, &Player::started,
                         [this] { started << player->nowPlaying(); });
        // The window moves on at an end before these hear of it: the messages are kept as
        // they appear.
        QObject::connect(player, &Player::endOfStream,
                         [this](int result) { results << result; });
        QObject::connect(player, &Player::messageChanged, [this](const QString &text) {
            if (!text.isEmpty())
                messages << text;
        });
    }

    void TearDown() override
    {
        form.module1().MediaClose();
        // QTemporaryDir cannot remove names that are not UTF-8, nor what lies beyond the
        // path limit.
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir.path()});
    }

    QListView *list1() { return form.findChild<QListView *>(QStringLiteral("List1")); }

    QStringList rows() { return rowTexts(list1()->model()); }

    QStringList entries()
    {
        QStringList out;
        for (int i = 1; i <= form.module1().fileCount(); ++i)
            out << form.module1().entry(i);
        return out;
    }

    /// Every row shows its number and its entry's file name.
    void expectRowsMatchEntries()
    {
        const QStringList e = entries();
        const QStringList r = rows();
        ASSERT_EQ(r.size(), e.size());
        for (int i = 0; i < r.size(); ++i)
            ASSERT_EQ(r[i], QStringLiteral("%1  %2").arg(i + 1).arg(
                                displayPath(QFileInfo(e[i]).fileName())))
                << "row " << i;
    }

    /// Adds the folder through the add-folder command and its dialog; returns the message
    /// the user was shown, if any. onChosen runs once the dialog has taken the folder, just
    /// before the command lists it.
    QString addFolder(const QString &folder, const std::function<void()> &onChosen = {})
    {
        QString message;
        const auto chooser = whenShown<QFileDialog>([&](QFileDialog *d) {
            if (onChosen)
                QObject::connect(d, &QDialog::accepted, onChosen);
            chooseFolder(d, folder);
        });
        const auto reader = whenShown<QMessageBox>([&](QMessageBox *box) {
            message = box->text();
            box->accept();
        });
        form.findChild<QAction *>(QStringLiteral("folder"))->trigger();
        return message;
    }

    void doubleClickFirstRow()
    {
        QListView *view = list1();
        const QModelIndex first = view->model()->index(0, 0);
        view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
        emit view->doubleClicked(first);
    }

    QTemporaryDir dir;
    TestMediaFolder media;
    Form1 form;
    Player *player = nullptr;
    QStringList started;
    QList<int> results;
    QStringList messages;
};

/// Copies bytes to a file whose name is given as raw bytes (it need not be UTF-8).
void writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names the shell, URLs or a careless split would mangle; each is added through the folder,
// shown as it is and played under that very name.
TEST_F(Form1BadInput, AwkwardNamesAreListedShownAndPlayed)
{
    const QByteArray clip = readAll(media.make(QStringLiteral("au"), QStringLiteral("c"), 0.2));
    const QByteArray folder = localPathBytes(dir.path());
    QByteArray longName;
    for (int i = 0; i < 84; ++i)
        longName += "\xe6\x9b\xb2"; // 曲: 84 of them are 252 bytes, 255 with ".au"
    const QList<QByteArray> names = {
        "line\nbreak.au",    "say \"hi\" 'there'.au", "-rf --help.au",
        "$(touch pwned).au", "`id` & ; |.au",         "\xff\xfe not utf-8.au",
        "100%25 #1 ?.au",    "back\\slash.au",        " spaced  out .au",
        "*[ab]?.au",         longName + ".au",
    };
    ASSERT_EQ((longName + ".au").size(), 255);
    for (const QByteArray &n : names)
        writeRaw(folder + '/' + n, clip);

    EXPECT_TRUE(addFolder(dir.path()).isEmpty());

    const QStringList e = entries();
    ASSERT_EQ(e.size(), names.size());
    QSet<QByteArray> listed;
    for (const QString &entry : e) {
        EXPECT_TRUE(entry.startsWith(dir.path() + QLatin1Char('/')));
        listed.insert(localPathBytes(entry).mid(folder.size() + 1));
    }
    EXPECT_EQ(listed, QSet<QByteArray>(names.begin(), names.end()));
    expectRowsMatchEntries();

    // One lap of endless play: each entry plays, under its own name.
    doubleClickFirstRow();
    ASSERT_TRUE(waitUntil([&] { return started.size() > e.size(); }, 30000))
        << started.size() << " started, ends " << results.size() << ", file "
        << player->fileName().toStdString() << ", now " << form.module1().nowIndex();
    EXPECT_EQ(started.mid(0, e.size()), e);
    EXPECT_EQ(results.mid(0, e.size()), QList<int>(e.size(), 0));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_EQ(entries(), e);
    EXPECT_TRUE(answers());
}

/// Makes folders below root, each level named by `level` bytes, until the path is at least
/// `length` bytes long; returns the deepest folder. Works below the system's path limit by
/// going down one folder at a time.
QByteArray deepFolder(const QByteArray &root, int length, char level)
{
    QByteArray path = root;
    int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY);
    const QByteArray part(200, level);
    while (path.size() < length && fd >= 0) {
        ::mkdirat(fd, part.constData(), 0755);
        const int next = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        path += '/' + part;
    }
    if (fd >= 0)
        ::close(fd);
    return path;
}

/// Writes a file at a path of any length, going down one folder at a time.
void writeDeep(const QByteArray &path, const QByteArray &bytes)
{
    int fd = ::open("/", O_RDONLY | O_DIRECTORY);
    const QList<QByteArray> parts = path.mid(1).split('/');
    for (int i = 0; i + 1 < parts.size() && fd >= 0; ++i) {
        const int next = ::openat(fd, parts[i].constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    const int file = ::openat(fd, parts.last().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::close(fd);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(file);
}

// A path of several thousand characters within the system's limit plays; one beyond it
// cannot be opened and is passed over with a message. Both are listed as added.
TEST_F(Form1BadInput, VeryLongPathsAreKeptAndPlayedOrPassedOver)
{
    const QByteArray clip = readAll(media.make(QStringLiteral("au"), QStringLiteral("c"), 0.2));
    const QByteArray root = localPathBytes(dir.path());
    const QByteArray within = deepFolder(root, 3500, 'a') + "/within.au";
    const QByteArray beyond = deepFolder(root, 5000, 'b') + "/beyond.au";
    ASSERT_LT(within.size(), 4096);
    ASSERT_GT(beyond.size(), 4096);
    writeDeep(within, clip);
    writeDeep(beyond, clip);
    const QString withinPath = pathFromLocalBytes(within);
    const QString beyondPath = pathFromLocalBytes(beyond);

    ASSERT_TRUE(form.module1().ListAddFile(withinPath));
    ASSERT_TRUE(form.module1().ListAddFile(beyondPath));
    expectRowsMatchEntries();
    EXPECT_EQ(rows(), (QStringList{"1  within.au", "2  beyond.au"}));
    doubleClickFirstRow();

    ASSERT_TRUE(waitUntil([&] { return results.size() >= 3; }, 15000));
    EXPECT_EQ(started.value(0), withinPath);
    EXPECT_EQ(results.value(0), 0);
    EXPECT_NE(results.value(1), 0) << "a path beyond the limit cannot be opened";
    EXPECT_EQ(results.value(2), 0);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("再生できません: beyond.au")))
        << messages.first().toStdString();
    EXPECT_EQ(entries(), (QStringList{withinPath, beyondPath}));
    EXPECT_TRUE(answers());
}

void makeFiles(const QString &folder, int count)
{
    const QByteArray base = QFile::encodeName(folder);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = base + QByteArray("/clip ") + QByteArray::number(i) + ".mp3";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
}

// 20000 media files: the playlist takes its 10000, the user is told why the rest are left
// out, and the window answers.
TEST_F(Form1BadInput, FolderOfTwentyThousandFilesFillsThePlaylist)
{
    const QString folder = dir.filePath(QStringLiteral("many"));
    ASSERT_TRUE(QDir().mkpath(folder));
    makeFiles(folder, 20000);

    const QString message = addFolder(folder);

    EXPECT_TRUE(message.contains(QStringLiteral("10000"))) << message.toStdString();
    EXPECT_EQ(form.module1().fileCount(), Module1::kMaxEntries);
    expectRowsMatchEntries();
    EXPECT_TRUE(answers());
}

// Links that point at themselves or at each other, and a link to the folder itself: the
// listing passes over them and keeps the real file.
TEST_F(Form1BadInput, LinkLoopsInAFolderArePassedOver)
{
    const QString folder = dir.filePath(QStringLiteral("loops"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray f = QFile::encodeName(folder);
    ASSERT_EQ(::symlink("self.mp3", (f + "/self.mp3").constData()), 0);
    ASSERT_EQ(::symlink("pong.mp3", (f + "/ping.mp3").constData()), 0);
    ASSERT_EQ(::symlink("ping.mp3", (f + "/pong.mp3").constData()), 0);
    ASSERT_EQ(::symlink(".", (f + "/again.mp3").constData()), 0);
    ASSERT_EQ(::symlink("..", (f + "/up.mpg").constData()), 0);
    QFile::copy(media.make(QStringLiteral("au"), QStringLiteral("c"), 0.2),
                folder + QStringLiteral("/real.au"));

    EXPECT_TRUE(addFolder(folder).isEmpty());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1  real.au")});

    EXPECT_TRUE(answers());
}

// The folder goes away between the choice and the listing, or while it is being listed.
TEST_F(Form1BadInput, FolderRemovedWhileItIsListed)
{
    const QString gone = dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(gone));
    makeFiles(gone, 10);
    const QString message = addFolder(gone, [&] { QDir(gone).removeRecursively(); });
    EXPECT_TRUE(message.contains(QStringLiteral("読み込めませんでした"))) << message.toStdString();
    EXPECT_EQ(form.module1().fileCount(), 0);

    const QString going = dir.filePath(QStringLiteral("going"));
    ASSERT_TRUE(QDir().mkpath(going));
    makeFiles(going, 9000);
    std::thread remover;
    std::atomic<bool> go{false};
    remover = std::thread([&] {
        while (!go)
            std::this_thread::yield();
        QDir(going).removeRecursively();
    });
    addFolder(going, [&] { go = true; });
    remover.join();

    // Whatever was listed before the files went is in the playlist, each once, in order.
    const QStringList e = entries();
    EXPECT_LE(e.size(), 9000);
    EXPECT_EQ(QSet<QString>(e.begin(), e.end()).size(), e.size());
    for (const QString &entry : e)
        ASSERT_TRUE(entry.startsWith(going + QLatin1Char('/'))) << entry.toStdString();
    expectRowsMatchEntries();
    EXPECT_TRUE(answers());
}

// A thousand presses of 次のファイル while files play: each press moves one entry on, the
// window keeps answering, and the entry the presses ended on is the one that plays.
TEST_F(Form1BadInput, AThousandQuickNextPressesWhilePlaying)
{
    QStringList paths;
    paths << media.make(QStringLiteral("mpg"), QStringLiteral("film"), 1.0)
          << media.make(QStringLiteral("mp3"), QStringLiteral("song"), 1.0)
          << media.make(QStringLiteral("au"), QStringLiteral("tone"), 1.0);
    for (const QString &p : paths)
        ASSERT_TRUE(form.module1().ListAddFile(p));
    doubleClickFirstRow();
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }, 15000));

    QAction *next = form.findChild<QAction *>(QStringLiteral("next"));
    const int before = form.module1().nowIndex();
    const qsizetype endsBefore = results.size();
    for (int i = 0; i < 1000; ++i) {
        next->trigger();
        // Now and then the engine's replies get in between, as they would for a user.
        if (i % 10 == 0)
            QCoreApplication::processEvents();
    }
    const qsizetype endsDuring = results.size() - endsBefore;
    started.clear();
    EXPECT_TRUE(answers());

    // Each press moved one entry on, and so did each end that came in between.
    const int now = form.module1().nowIndex();
    EXPECT_EQ(now, int((before - 1 + 1000 + endsDuring) % 3 + 1));
    EXPECT_EQ(player->fileName(), paths[now - 1]);
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }, 15000));
    EXPECT_EQ(started.first(), paths[now - 1]);
    EXPECT_EQ(entries(), paths);
    expectRowsMatchEntries();
    EXPECT_EQ(list1()->currentIndex().row(), form.module1().nowIndex() - 1);
    EXPECT_TRUE(answers());
}

} // namespace
