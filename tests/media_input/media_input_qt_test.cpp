/*
 * Tests the Qt adapters behind the media-input ports with real widgets: QtOpenFileDialog,
 * QtFolderDialog, QtUserMessage, and QtMediaInput wired to a Module1 and a QtListBox. whenShown
 * answers each modal dialog by polling for the active modal widget of the given type. offeredNames
 * reads what the dialog's QFileSystemModel lists, waiting because that model fills in over time. A
 * shared LastFolder ties the two dialogs together, so each starts where the user last was in
 * either. The MediaFolder fixture holds three media files in mixed case, a text file and a dot
 * file.
 */
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "media_input/last_folder.h"
#include "media_input/media_patterns.h"
#include "media_input/qt/qt_folder_dialog.h"
#include "media_input/qt/qt_media_input.h"
#include "media_input/qt/qt_open_file_dialog.h"
#include "media_input/qt/qt_user_message.h"
#include "playlist/qt/playlist_model.h"
#include "media_fakes.h"
#include "support/fakes.h"
#include "support/wait.h"

namespace {

/// Runs act on the next modal dialog once it is open; the test's stand-in for the user.
template <typename Dialog> void whenShown(std::function<void(Dialog *)> act)
{
    // Heap-allocated so that it outlives this call; it polls every 10 ms because the call that
    // opens the dialog blocks in the dialog's own event loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

/// The names a file dialog offers in its folder under the selected filter, once they are
/// the expected ones or the folder has had time enough to load.
std::set<QString> offeredNames(QFileDialog *dialog, const std::set<QString> &expected)
{
    // The dialog's own file system model, indexed at the folder the dialog is showing.
    auto *model = dialog->findChild<QFileSystemModel *>();
    const QModelIndex root = model->index(dialog->directory().absolutePath());
    auto names = [&] {
        std::set<QString> shown;
        for (int r = 0; r < model->rowCount(root); ++r) {
            const QModelIndex index = model->index(r, 0, root);
            // Rows without the enabled flag are not counted as offered; only enabled rows end up
            // in the set.
            if (index.flags() & Qt::ItemIsEnabled)
                shown.insert(index.data().toString());
        }
        return shown;
    };
    // The wait result is dropped and names() is read once more, so on timeout the caller's
    // comparison shows what was actually offered.
    static_cast<void>(waitUntil([&] { return names() == expected; })); // the caller compares
    return names();
}

/// What the user types into the name field of a file dialog.
void type(QFileDialog *dialog, const QString &text)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
}

class MediaFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // .hidden.mpg matches a pattern and notes.txt matches none; neither is expected among the
        // offered names.
        for (const char *name : {"CLIP.MPG", "b.ram", "c.Mov", "notes.txt", ".hidden.mpg"})
            ASSERT_TRUE(QFile(dir.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
    QWidget mainWindow;
};

// The five pairs become five filters of the form "description (patterns)", with the semicolons
// turned into spaces; the first filter carries the toolbar list.
TEST(QtOpenFileDialogFilters, OnePerPairWithItsPatterns)
{
    const QStringList filters =
        QtOpenFileDialog::nameFilters(openFileFilter(AddFileSource::Toolbar));
    ASSERT_EQ(filters.size(), 5);
    EXPECT_EQ(filters[0], QStringLiteral("All Supported Movie Types (") +
                              QString(kToolbarPatternList).replace(';', ' ') + ')');
    EXPECT_EQ(filters[1], QStringLiteral("MPEG MOVIE(*.mpg) (*.mpg *.mpeg)"));
    EXPECT_EQ(filters[3], QStringLiteral("Apple QuickTime(*.qt,*.mov) (*.qt *.mov)"));
    EXPECT_EQ(filters[4], QStringLiteral("Real Audio(*.rm,*.ram) (*.rm *.ram)"));
}

// The menu run offers all three media files whatever their case, and accepting returns the full
// path. The toolbar run leaves out b.ram until the Real Audio filter, index 4, is selected; it
// then offers b.ram alone, and cancelling returns an empty string.
TEST_F(MediaFolder, OpenFileDialogMatchesInAnyCaseAndReturnsTheChoice)
{
    QtOpenFileDialog commonDialog1(&mainWindow);
    // The first run starts at home; put it in the fixture folder.
    std::set<QString> menuFirst, toolbarFirst, toolbarRealAudio;
    QStringList shownFilters;
    whenShown<QFileDialog>([&](QFileDialog *d) {
        EXPECT_EQ(d->parentWidget(), &mainWindow);
        shownFilters = d->nameFilters();
        // The first pair is selected, shown by its description alone.
        EXPECT_EQ(d->selectedNameFilter(), QStringLiteral("All Supported Movie Types"));
        d->setDirectory(dir.path());
        menuFirst = offeredNames(d, {"CLIP.MPG", "b.ram", "c.Mov"});
        type(d, QStringLiteral("CLIP.MPG"));
        static_cast<QDialog *>(d)->accept();
    });
    EXPECT_EQ(commonDialog1.showOpen(openFileFilter(AddFileSource::Menu)),
              dir.filePath(QStringLiteral("CLIP.MPG")));
    EXPECT_EQ(shownFilters, QtOpenFileDialog::nameFilters(openFileFilter(AddFileSource::Menu)));
    EXPECT_EQ(menuFirst, (std::set<QString>{"CLIP.MPG", "b.ram", "c.Mov"}));

    // The second run starts where the first one ended.
    whenShown<QFileDialog>([&](QFileDialog *d) {
        // The same QtOpenFileDialog object reopens in the folder where its previous run ended.
        EXPECT_EQ(d->directory().absolutePath(), dir.path());
        toolbarFirst = offeredNames(d, {"CLIP.MPG", "c.Mov"});
        d->selectNameFilter(d->nameFilters().value(4));
        toolbarRealAudio = offeredNames(d, {"b.ram"});
        d->reject();
    });
    EXPECT_EQ(commonDialog1.showOpen(openFileFilter(AddFileSource::Toolbar)), QString());
    EXPECT_EQ(toolbarFirst, (std::set<QString>{"CLIP.MPG", "c.Mov"}));
    EXPECT_EQ(toolbarRealAudio, (std::set<QString>{"b.ram"}));
}

// Title and root come from BrowseInfo, the dialog picks folders only, accepting returns the chosen
// subfolder as a file URL, and cancelling returns nullopt.
TEST_F(MediaFolder, FolderDialogStartsAtTheRootAndReturnsTheFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("動画")));
    QtFolderDialog folderDialog;
    BrowseInfo info;
    info.title = QStringLiteral("フォルダを選択してください");
    info.rootFolder = dir.path();
    whenShown<QFileDialog>([&](QFileDialog *d) {
        EXPECT_EQ(d->windowTitle(), info.title);
        EXPECT_EQ(d->directory().absolutePath(), dir.path());
        EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
        // The menus' word for a folder, not Qt's.
        EXPECT_EQ(d->labelText(QFileDialog::FileName), QStringLiteral("フォルダ:"));
        type(d, QStringLiteral("動画"));
        static_cast<QDialog *>(d)->accept();
    });
    EXPECT_EQ(folderDialog.browseForFolder(info),
              std::optional<QUrl>(QUrl::fromLocalFile(dir.filePath(QStringLiteral("動画")))));

    whenShown<QFileDialog>([](QFileDialog *d) { d->reject(); });
    EXPECT_EQ(folderDialog.browseForFolder(info), std::nullopt);
}

// The folder chosen in the folder dialog becomes the open-file dialog's start. The folder of the
// file chosen there then becomes the folder dialog's start, over the root in info.
TEST_F(MediaFolder, BothDialogsStartWhereTheUserLastWasInThisRun)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("動画")));
    const QString videos = dir.filePath(QStringLiteral("動画"));
    auto lastFolder = std::make_shared<LastFolder>();
    QtOpenFileDialog commonDialog1(&mainWindow, lastFolder);
    QtFolderDialog folderDialog(lastFolder);
    BrowseInfo info;
    info.rootFolder = QDir::homePath();

    // A folder chosen in the folder dialog: the open-file dialog starts in it.
    whenShown<QFileDialog>([&](QFileDialog *d) {
        d->setDirectory(dir.path());
        type(d, QStringLiteral("動画"));
        static_cast<QDialog *>(d)->accept();
    });
    // The optional converts to true only when a folder came back.
    ASSERT_TRUE(folderDialog.browseForFolder(info));
    QString startedIn;
    whenShown<QFileDialog>([&](QFileDialog *d) {
        startedIn = d->directory().absolutePath();
        d->setDirectory(dir.path());
        type(d, QStringLiteral("CLIP.MPG"));
        static_cast<QDialog *>(d)->accept();
    });
    ASSERT_EQ(commonDialog1.showOpen(openFileFilter(AddFileSource::Menu)),
              dir.filePath(QStringLiteral("CLIP.MPG")));
    EXPECT_EQ(startedIn, videos);

    // The folder of the file chosen there: the folder dialog starts in it.
    whenShown<QFileDialog>([&](QFileDialog *d) {
        startedIn = d->directory().absolutePath();
        d->reject();
    });
    EXPECT_EQ(folderDialog.browseForFolder(info), std::nullopt);
    EXPECT_EQ(startedIn, dir.path());

    // A cancelled dialog changes nothing; a folder gone since is no place to start.
    lastFolder->remember(videos);
    ASSERT_TRUE(QDir(videos).removeRecursively());
    whenShown<QFileDialog>([&](QFileDialog *d) {
        startedIn = d->directory().absolutePath();
        d->reject();
    });
    EXPECT_EQ(folderDialog.browseForFolder(info), std::nullopt);
    EXPECT_EQ(startedIn, QDir::homePath());
}

// In the detail view, every visible column is at least as wide as its size hint and the whole
// header fits the viewport. The type column, section 2, fits the folder type text, and the name
// column fits 30 characters.
TEST_F(MediaFolder, OpenFileDialogShowsEveryColumnInFull)
{
    QtOpenFileDialog commonDialog1(&mainWindow);
    bool checked = false;
    whenShown<QFileDialog>([&](QFileDialog *d) {
        d->setDirectory(dir.path());
        offeredNames(d, {"CLIP.MPG", "b.ram", "c.Mov"});
        auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // Waits for the view to show, then lets pending layout events run before widths are
        // measured.
        static_cast<void>(waitUntil([&] { return view->isVisible(); })); // checked below
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->isVisible()) << "the detail view, with its columns";
        QHeaderView *header = view->header();
        EXPECT_LE(header->length(), view->viewport()->width()) << "no column out of sight";
        const QFontMetrics metrics(view->font());
        const int typeWidth = metrics.horizontalAdvance(QStringLiteral("ファイルフォルダ"));
        EXPECT_GE(header->sectionSize(2), typeWidth);
        for (int section = 0; section < header->count(); ++section) {
            if (!header->isSectionHidden(section)) {
                EXPECT_GE(header->sectionSize(section), header->sectionSizeHint(section))
                    << section;
            }
        }
        // The name column holds a long name.
        EXPECT_GE(header->sectionSize(0), metrics.horizontalAdvance(QString(30, QLatin1Char('n'))));
        checked = true;
        d->reject();
    });
    commonDialog1.showOpen(openFileFilter(AddFileSource::Menu));
    // checked confirms the lambda ran, so a dialog that never appeared cannot pass silently.
    EXPECT_TRUE(checked);
}

// The message box carries the given text unchanged and has the main window as its parent.
TEST_F(MediaFolder, MessageBoxOverTheMainWindow)
{
    mainWindow.setWindowTitle(QStringLiteral("Korvel"));
    QtUserMessage messages(&mainWindow);
    QString text;
    QWidget *parent = nullptr;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        parent = box->parentWidget();
        box->accept();
    });
    messages.showMessage(QStringLiteral("フォルダを読み込めませんでした。"));
    EXPECT_EQ(text, QStringLiteral("フォルダを読み込めませんでした。"));
    EXPECT_EQ(parent, &mainWindow);
}

// Adding a folder through the real dialog brings three files in name order with case ignored: b,
// c, then CLIP. notes.txt and .hidden.mpg are skipped.
TEST_F(MediaFolder, AddFolderThroughTheRealDialogs)
{
    QListView view(&mainWindow);
    QtListBox list1(&view);
    FakeMediaPlayer player;
    Module1 module1(list1, player);
    list1.model()->setRowSource(&module1);
    QtMediaInput input(&mainWindow, module1, list1);
    whenShown<QFileDialog>([&](QFileDialog *d) {
        d->setDirectory(dir.path());
        type(d, dir.path());
        static_cast<QDialog *>(d)->accept();
    });
    input.addFolder();
    ASSERT_EQ(module1.fileCount(), 3);
    EXPECT_EQ(module1.entry(1), dir.filePath(QStringLiteral("b.ram")));
    EXPECT_EQ(module1.entry(2), dir.filePath(QStringLiteral("c.Mov")));
    EXPECT_EQ(module1.entry(3), dir.filePath(QStringLiteral("CLIP.MPG")));
    // Model rows are 0-based while entry() is 1-based, so row 2 shows entry 3 with its number and
    // name.
    EXPECT_EQ(list1.model()->index(2).data().toString(), QStringLiteral("3  CLIP.MPG"));
}

// What callers from outside hand in goes through pathsCommand(): a folder given there adds its
// files of today's types too, where the add-folder command keeps its 23.
TEST_F(MediaFolder, FoldersFromOutsideAddTodaysTypes)
{
    QTemporaryDir today;
    for (const char *name : {"a.flac", "b.mkv", "c.mp3"}) {
        QFile f(today.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QListView view(&mainWindow);
    QtListBox list1(&view);
    FakeMediaPlayer player;
    Module1 module1(list1, player);
    list1.model()->setRowSource(&module1);
    QtMediaInput input(&mainWindow, module1, list1);
    // append() expands a folder into its files. All three are added, including .flac and .mkv,
    // which the 23 folder patterns leave out; a.flac comes first in name order.
    const AddPathsCommand::Outcome outcome = input.pathsCommand().append({today.path()});
    EXPECT_EQ(outcome.added, 3);
    EXPECT_EQ(module1.entry(1), today.filePath(QStringLiteral("a.flac")));
}

} // namespace
