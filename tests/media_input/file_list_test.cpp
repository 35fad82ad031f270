/*
 * Tests FileList. setPath lists the entries directly inside a folder that match the media
 * patterns, in name order, and ListCount and List(i) read them back. The fixture builds a
 * temporary folder with one file per pattern, decoy names, a dot file, a subfolder named like
 * media, and three symbolic links: to a file, to nothing, and to a folder. A failing setPath
 * throws FolderListError and leaves the previous path and listing in place.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media_input/file_list.h"

namespace {

// 23 names, one per pattern, prefixed a to w so that name order follows the pattern table; some
// extensions are uppercase.
const QStringList kOnePerPattern = {"a.mpg", "b.RAM",  "c.rm",   "d.avi", "e.asf", "f.wax",
                                    "g.asx", "h.mpeg", "i.m1v",  "j.mpa", "k.MPE", "l.qt",
                                    "m.aif", "n.aifc", "o.aiff", "p.mov", "q.au",  "r.snd",
                                    "s.mp3", "t.mp2",  "u.wma",  "v.mid", "w.rmi"};

/// A folder with one media file per pattern, other files, a hidden file, links and a
/// subfolder whose name and content look like media.
class FileListFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const QString &name : kOnePerPattern)
            touch(name);
        // notes.txt, clip.mpgx, mpg and clip.mp4 match no pattern; CLIP10.MPG and clip9.mpg test
        // digit order; .hidden.mpg matches a pattern but is a dot file.
        for (const char *name : {"notes.txt", "clip.mpgx", "mpg", "clip.mp4", "CLIP10.MPG",
                                 "clip9.mpg", ".hidden.mpg"})
            touch(QString::fromUtf8(name));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub.mpg")));
        touch(QStringLiteral("sub.mpg/inner.mpg"));
        // linked.mp3 points to a real media file and is expected in the list; dangling.avi points
        // to nothing and folderlink.mov to a folder, and neither is expected.
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a.mpg")),
                                dir.filePath(QStringLiteral("linked.mp3"))));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.avi")),
                                dir.filePath(QStringLiteral("dangling.avi"))));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("sub.mpg")),
                                dir.filePath(QStringLiteral("folderlink.mov"))));
    }

    void touch(const QString &name)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    }

    // Reads the listing back through List(0) to List(ListCount() - 1).
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < file1.ListCount(); ++i)
            names << file1.List(i);
        return names;
    }

    QTemporaryDir dir;
    FileList file1;
};

// The 23 pattern files, plus clip9.mpg, CLIP10.MPG and linked.mp3, give 26 names. 9 and 10 compare
// by value, so clip9 comes first, and with case ignored both sort between c.rm and d.avi.
TEST_F(FileListFolder, ListsMatchingFilesDirectlyInsideInNameOrder)
{
    file1.setPath(dir.path());
    // Case ignored, clip9 before CLIP10; no dot file, no folder, no link to a folder or to
    // nothing, nothing from the subfolder.
    EXPECT_EQ(
        listed(),
        (QStringList{"a.mpg",      "b.RAM", "c.rm",   "clip9.mpg", "CLIP10.MPG", "d.avi", "e.asf",
                     "f.wax",      "g.asx", "h.mpeg", "i.m1v",     "j.mpa",      "k.MPE", "l.qt",
                     "linked.mp3", "m.aif", "n.aifc", "o.aiff",    "p.mov",      "q.au",  "r.snd",
                     "s.mp3",      "t.mp2", "u.wma",  "v.mid",     "w.rmi"}));
    EXPECT_EQ(file1.Path(), dir.path());
}

// Each setPath replaces the previous listing; for an empty folder, List(0) is out of range and
// returns an empty string.
TEST_F(FileListFolder, SubfolderAndEmptyFolder)
{
    file1.setPath(dir.path());
    ASSERT_GT(file1.ListCount(), 0);
    file1.setPath(dir.filePath(QStringLiteral("sub.mpg")));
    EXPECT_EQ(listed(), QStringList{"inner.mpg"});
    QDir(dir.path()).mkpath(QStringLiteral("empty"));
    file1.setPath(dir.filePath(QStringLiteral("empty")));
    EXPECT_EQ(file1.ListCount(), 0);
    EXPECT_EQ(file1.List(0), QString());
}

// A missing path, a plain file and an empty string each fail; the empty string is reported as not
// found.
TEST_F(FileListFolder, UnreadableFolderFailsWithReasonAndKeepsLastListing)
{
    file1.setPath(dir.path());
    const int before = file1.ListCount();
    // The reason reaches the user: in Japanese, in the menus' word for a folder.
    const struct {
        QString bad;
        QString reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing")), QStringLiteral("フォルダが見つかりません")},
        {dir.filePath(QStringLiteral("notes.txt")), QStringLiteral("フォルダではありません")},
        {QString(), QStringLiteral("フォルダが見つかりません")}};
    // If setPath does not throw, ADD_FAILURE records it and the loop still checks that the state
    // was kept.
    for (const auto &[bad, reason] : cases) {
        try {
            file1.setPath(bad);
            ADD_FAILURE() << "listed " << bad.toStdString();
        } catch (const FolderListError &e) {
            EXPECT_EQ(e.folder(), bad);
            EXPECT_EQ(e.reason(), reason) << bad.toStdString();
        }
        EXPECT_EQ(file1.Path(), dir.path());
        EXPECT_EQ(file1.ListCount(), before);
    }
}

// "/" is kept as "/" and not trimmed to an empty path.
TEST(FileList, RootFolderIsReportedAsSet)
{
    FileList file1;
    file1.setPath(QStringLiteral("/"));
    EXPECT_EQ(file1.Path(), QStringLiteral("/"));
}

} // namespace
