/*
 * Drives the real Form1 window through its add-file and add-folder commands, with real modal
 * QFileDialogs answered by a polling timer. Each command is started from its QAction, found by
 * object name, and from its Toolbar1 button, found by caption. The test then checks the filters or
 * title the dialog showed and the rows List1 holds afterwards. The fixture folder holds two media
 * files and notes.txt, so one folder add should bring exactly two entries.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "main_window/qt/form1.h"
#include "media_fakes.h"
#include "media_input/media_patterns.h"
#include "media_input/qt/qt_open_file_dialog.h"
#include "support/widget_probes.h"

namespace {

/// Runs act on the next modal file dialog once it is open, in place of the user.
void whenDialogShown(std::function<void(QFileDialog *)> act)
{
    // trigger() and click() block inside the modal dialog's event loop, so the answer must come
    // from a timer armed beforehand. Timers still fire in that loop, every 10 ms until a file
    // dialog is active.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            // Stopping before act runs means act runs once, even if act itself spins the event
            // loop.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

void choose(QFileDialog *dialog, const QString &folder, const QString &name)
{
    dialog->setDirectory(folder);
    // fileNameEdit is the name field of Qt's own dialog widget; typing a name there and accepting
    // picks it as a user would.
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
    static_cast<QDialog *>(dialog)->accept();
}

/// The real main window with a folder of media files; each command is run the ways the
/// user can start it.
class Form1AddMedia : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"b.MP3", "a.mpg", "notes.txt"})
            ASSERT_TRUE(QFile(dir.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QAction *action(const char *name)
    {
        return form.findChild<QAction *>(QString::fromLatin1(name));
    }
    // Returns null when no toolbar action carries the caption; callers assert on that.
    QToolButton *toolbar1Button(const QString &caption)
    {
        auto *bar = form.findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        for (QAction *a : bar->actions())
            if (a->text() == caption)
                return qobject_cast<QToolButton *>(bar->widgetForAction(a));
        return nullptr;
    }
    QStringList rows()
    {
        return rowTexts(form.findChild<QListView *>(QStringLiteral("List1"))->model());
    }

    QTemporaryDir dir;
    Form1 form;
};

// The menu run picks b.MP3, the toolbar run picks a.mpg, and a third, cancelled run adds nothing.
// Rows therefore follow the order of adding, and entry() is 1-based and holds the full path.
TEST_F(Form1AddMedia, AddFileFromMenuAndToolbarWithTheirOwnFirstFilter)
{
    QStringList menuFilters, toolbarFilters;
    whenDialogShown([&](QFileDialog *d) {
        menuFilters = d->nameFilters();
        choose(d, dir.path(), QStringLiteral("b.MP3"));
    });
    action("add")->trigger();
    QToolButton *button = toolbar1Button(QStringLiteral("ファイルを追加する"));
    ASSERT_NE(button, nullptr);
    whenDialogShown([&](QFileDialog *d) {
        toolbarFilters = d->nameFilters();
        choose(d, dir.path(), QStringLiteral("a.mpg"));
    });
    button->click();
    whenDialogShown([](QFileDialog *d) { d->reject(); });
    action("add")->trigger();

    EXPECT_EQ(menuFilters, QtOpenFileDialog::nameFilters(openFileFilter(AddFileSource::Menu)));
    EXPECT_EQ(toolbarFilters,
              QtOpenFileDialog::nameFilters(openFileFilter(AddFileSource::Toolbar)));
    EXPECT_EQ(rows(), (QStringList{"1  b.MP3", "2  a.mpg"}));
    EXPECT_EQ(form.module1().entry(1), dir.filePath(QStringLiteral("b.MP3")));
}

// A folder add lists a.mpg before b.MP3 because case is ignored, and it skips notes.txt. Typing
// the folder's own path into the name field selects that folder.
TEST_F(Form1AddMedia, AddFolderFromMenuAndToolbar)
{
    QString title;
    whenDialogShown([&](QFileDialog *d) {
        title = d->windowTitle();
        choose(d, dir.path(), dir.path());
    });
    action("folder")->trigger();
    EXPECT_EQ(title, QStringLiteral("フォルダを選択してください"));
    EXPECT_EQ(rows(), (QStringList{"1  a.mpg", "2  b.MP3"}));

    QToolButton *button = toolbar1Button(QStringLiteral("フォルダごと追加する"));
    ASSERT_NE(button, nullptr);
    whenDialogShown([&](QFileDialog *d) { choose(d, dir.path(), dir.path()); });
    button->click();
    // A second add of the same folder appends duplicates, so rows 3 and 4 repeat 1 and 2.
    EXPECT_EQ(rows(), (QStringList{"1  a.mpg", "2  b.MP3", "3  a.mpg", "4  b.MP3"}));
    EXPECT_EQ(form.module1().entry(4), dir.filePath(QStringLiteral("b.MP3")));
}

} // namespace
