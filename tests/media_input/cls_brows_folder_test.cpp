/*
 * Tests clsBrowsFolder against FakeFolderDialog. The fake records each BrowseInfo it receives in
 * shown, and answers from a queue in which nullopt, or an empty queue, means cancel. Each test
 * sets the browser's properties and calls mShowDialog. It then checks either what the dialog was
 * handed (owner, flags, title, root folder) or the path and display name the browser keeps
 * afterwards. Members are built in the order they are declared, so dialog exists before browser is
 * constructed from it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "media_input/cls_brows_folder.h"
#include "media_fakes.h"

namespace {

class BrowsFolder : public testing::Test {
protected:
    FakeFolderDialog dialog;
    clsBrowsFolder browser{dialog};
};

// Before any dialog is shown, every numeric property is 0, every text property is empty and
// pUseDir is false.
TEST_F(BrowsFolder, InitialValues)
{
    EXPECT_EQ(browser.pTarget(), 0);
    EXPECT_EQ(browser.pFlags(), 0);
    EXPECT_EQ(browser.pDialogTitle(), QString());
    EXPECT_EQ(browser.pUseInitDir(), QString());
    EXPECT_EQ(browser.pInitDir(), 0);
    EXPECT_FALSE(browser.pUseDir());
    EXPECT_EQ(browser.pPathName(), QString());
    EXPECT_EQ(browser.pDisplayName(), QString());
}

// Owner, flags and title pass unchanged into BrowseInfo; with pInitDir at 0 and pUseDir false, the
// root is the home folder.
TEST_F(BrowsFolder, PropertiesReachTheDialog)
{
    browser.pTarget(77);
    browser.pFlags(0x41);
    browser.pDialogTitle(QStringLiteral("フォルダを選択してください"));
    browser.mShowDialog();
    // One mShowDialog call records exactly one BrowseInfo.
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].owner, 77);
    EXPECT_EQ(dialog.shown[0].flags, 0x41);
    EXPECT_EQ(dialog.shown[0].title, QStringLiteral("フォルダを選択してください"));
    EXPECT_EQ(dialog.shown[0].rootFolder, QDir::homePath());
}

// A local folder gives its path without a trailing separator (except "/", which stays "/") and its
// last segment as display name. A remote URL gives an empty path but a display name: its last
// segment, or the whole URL when it has no path. Cancel returns false and clears both.
TEST_F(BrowsFolder, Outcomes)
{
    struct Case {
        const char *what;
        std::optional<QUrl> answer;
        QString path, displayName;
        bool result;
    };
    const Case cases[] = {
        {"folder", QUrl::fromLocalFile(QStringLiteral("/srv/動画/旅行")),
         QStringLiteral("/srv/動画/旅行"), QStringLiteral("旅行"), true},
        {"root", QUrl::fromLocalFile(QStringLiteral("/")), QStringLiteral("/"), QStringLiteral("/"),
         true},
        {"trailing separator", QUrl::fromLocalFile(QStringLiteral("/srv/music/")),
         QStringLiteral("/srv/music"), QStringLiteral("music"), true},
        {"remote", QUrl(QStringLiteral("smb://nas/share/movies")), QString(),
         QStringLiteral("movies"), true},
        {"remote share root", QUrl(QStringLiteral("sftp://host")), QString(),
         QStringLiteral("sftp://host"), true},
        {"cancel", std::nullopt, QString(), QString(), false},
    };
    for (const Case &c : cases) {
        // Each call starts from a chosen folder, so the cancel row shows that it clears.
        dialog.answers = {QUrl::fromLocalFile(QStringLiteral("/before")), c.answer};
        // Makes sure each row starts with a folder already chosen, whatever the previous row left
        // behind.
        ASSERT_TRUE(browser.mShowDialog());
        ASSERT_EQ(browser.pPathName(), QStringLiteral("/before"));
        EXPECT_EQ(browser.mShowDialog(), c.result) << c.what;
        EXPECT_EQ(browser.pPathName(), c.path) << c.what;
        EXPECT_EQ(browser.pDisplayName(), c.displayName) << c.what;
    }
}

// Five calls record five roots, in order: an unknown pInitDir, pUseDir with an empty folder, an
// existing folder, a missing folder, and pUseDir switched off. Only the third call gets the folder
// itself; the others get home.
TEST_F(BrowsFolder, RootChoice)
{
    QTemporaryDir start;
    ASSERT_TRUE(start.isValid());
    const QString missing = start.filePath(QStringLiteral("missing"));

    browser.pInitDir(12345); // unknown numbers start at home, like 0
    browser.mShowDialog();
    browser.pUseDir(true); // with an empty pUseInitDir: the default root, pUseInitDir untouched
    browser.mShowDialog();
    EXPECT_EQ(browser.pUseInitDir(), QString());
    browser.pUseInitDir(start.path());
    browser.mShowDialog();
    browser.pUseInitDir(missing); // a folder that cannot be found gives the default root
    browser.mShowDialog();
    browser.pUseDir(false); // pUseInitDir is looked at only while pUseDir is true
    browser.pUseInitDir(start.path());
    browser.mShowDialog();

    // Each mShowDialog call appends one BrowseInfo, so index k is the k-th call above.
    ASSERT_EQ(dialog.shown.size(), 5u);
    EXPECT_EQ(dialog.shown[0].rootFolder, QDir::homePath());
    EXPECT_EQ(dialog.shown[1].rootFolder, QDir::homePath());
    EXPECT_EQ(dialog.shown[2].rootFolder, start.path());
    EXPECT_EQ(dialog.shown[3].rootFolder, QDir::homePath());
    EXPECT_EQ(dialog.shown[4].rootFolder, QDir::homePath());
    // pUseInitDir keeps the value set while pUseDir is false, even though the dialog ignores it.
    EXPECT_EQ(browser.pUseInitDir(), start.path());
}

// A folder with a non-ASCII name must come back from pUseInitDir exactly as set and reach the
// dialog as its root.
TEST_F(BrowsFolder, UseInitDirSurvivesTheFileSystemEncoding)
{
    QTemporaryDir start;
    ASSERT_TRUE(start.isValid());
    const QString folder = start.filePath(QStringLiteral("ビデオ集"));
    ASSERT_TRUE(QDir().mkpath(folder));
    browser.pUseDir(true);
    browser.pUseInitDir(folder);
    browser.mShowDialog();
    EXPECT_EQ(browser.pUseInitDir(), folder);
    EXPECT_EQ(dialog.shown.back().rootFolder, folder);
}

} // namespace
