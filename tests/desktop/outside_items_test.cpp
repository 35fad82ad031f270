#include <fstream>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "desktop/outside_items.h"
#include "platform/local_path.h"
#include "support/qt_print.h"

namespace {

/// A folder with what a caller may name: media files (one with a name that is not UTF-8), a
/// file of another type and a folder.
class OutsideFolder {
public:
    OutsideFolder()
    {
        QDir(dir.path()).mkdir(QStringLiteral("album"));
        for (const char *name : {"旅 a.mp3", "notes.txt", "album/b.mpg"})
            QFile(at(name)).open(QIODevice::WriteOnly);
        notUtf8 = dir.path() + pathFromLocalBytes("/caf\xe9.mp3");
        std::ofstream(localPathBytes(notUtf8).toStdString());
    }
    QString at(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString uri(const char *name) const { return fileUri(at(name)); }

    QTemporaryDir dir;
    QString notUtf8;
};

struct ItemCase {
    const char *name;
    std::function<QString(const OutsideFolder &)> given;
    std::function<QString(const OutsideFolder &)> path; // empty: refused
    std::optional<Refusal> refused;
};

void PrintTo(const ItemCase &c, std::ostream *os)
{
    *os << c.name;
}

class OutsideItemRule : public testing::TestWithParam<ItemCase> {
protected:
    static void SetUpTestSuite() { folder = new OutsideFolder; }
    static void TearDownTestSuite() { delete folder; }
    static OutsideFolder *folder;
};
OutsideFolder *OutsideItemRule::folder = nullptr;

TEST_P(OutsideItemRule, AreTakenAsLocalPathsOrRefusedWithAReason)
{
    const ItemCase &c = GetParam();
    const QString given = c.given(*folder);
    const OutsideItem item = outsideItem(given);
    EXPECT_EQ(item.refused, c.refused);
    EXPECT_EQ(item.path, c.path ? c.path(*folder) : QString());
    // Every way in judges alike, and the user is told the item as it was given.
    const OutsideItems sorted = sortOutside({given});
    if (c.refused)
        EXPECT_EQ(sorted.refused, (QList<RefusedItem>{{given, *c.refused}}));
    else
        EXPECT_EQ(sorted.paths, QStringList{c.path(*folder)});
    EXPECT_EQ(anyAddable({given}), !c.refused);
}

using F = const OutsideFolder &;
const auto kRefused = std::function<QString(F)>();
INSTANTIATE_TEST_SUITE_P(
    Cases, OutsideItemRule,
    testing::Values(
        ItemCase{"FileUri", [](F f) { return f.uri("旅 a.mp3"); },
                 [](F f) { return f.at("旅 a.mp3"); }, std::nullopt},
        ItemCase{"FileUriOfLocalhost", [](F f) { return "file://localhost" + f.at("旅 a.mp3"); },
                 [](F f) { return f.at("旅 a.mp3"); }, std::nullopt},
        ItemCase{"ShortFileUriInCapitals", [](F f) { return "FILE:" + f.at("album/b.mpg"); },
                 [](F f) { return f.at("album/b.mpg"); }, std::nullopt},
        ItemCase{"AbsolutePathCleaned", [](F f) { return f.at("album/.//../旅 a.mp3"); },
                 [](F f) { return f.at("旅 a.mp3"); }, std::nullopt},
        ItemCase{"FolderForItsMedia", [](F f) { return f.at("album") + "/"; },
                 [](F f) { return f.at("album"); }, std::nullopt},
        ItemCase{"NameThatIsNotUtf8", [](F f) { return fileUri(f.notUtf8); },
                 [](F f) { return f.notUtf8; }, std::nullopt},
        ItemCase{"WebAddress", [](F) { return QStringLiteral("http://example.com/a.mp3"); },
                 kRefused, Refusal::OtherScheme},
        ItemCase{"OtherScheme", [](F) { return QStringLiteral("smb://nas/a.mp3"); }, kRefused,
                 Refusal::OtherScheme},
        ItemCase{"FileOfAnotherComputer", [](F) { return QStringLiteral("file://nas/m/a.mp3"); },
                 kRefused, Refusal::OtherComputer},
        ItemCase{"RelativePath", [](F) { return QStringLiteral("album/b.mpg"); }, kRefused,
                 Refusal::Relative},
        ItemCase{"RelativeFileUri", [](F) { return QStringLiteral("file:a.mp3"); }, kRefused,
                 Refusal::Relative},
        ItemCase{"Empty", [](F) { return QString(); }, kRefused, Refusal::Empty},
        // The system would cut the name at the NUL and look at the folder instead.
        ItemCase{"NulByteBeforeAName", [](F f) { return f.uri("album") + "%00/x.mp3"; }, kRefused,
                 Refusal::BadName},
        ItemCase{"LongerThanAnyPath", [](F) { return "/" + QString(5000, u'a') + ".mp3"; },
                 kRefused, Refusal::BadName},
        ItemCase{"Missing", [](F f) { return f.uri("gone.mp3"); }, kRefused, Refusal::Missing},
        ItemCase{"AnotherType", [](F f) { return f.at("notes.txt"); }, kRefused,
                 Refusal::OtherType},
        ItemCase{"Device", [](F) { return QStringLiteral("/dev/null"); }, kRefused,
                 Refusal::NotFileOrFolder}),
    [](const testing::TestParamInfo<ItemCase> &info) { return info.param.name; });

TEST(OutsideAddress, DecodesFileUrisWithoutLookingAtTheFileSystem)
{
    EXPECT_EQ(outsideAddress(QStringLiteral("file:///m/%E6%97%85.mp3")).path,
              QStringLiteral("/m/旅.mp3"));
    EXPECT_EQ(outsideAddress(QStringLiteral("/m/gone.mp3")).path, QStringLiteral("/m/gone.mp3"));
    EXPECT_EQ(outsideAddress(QStringLiteral("http://example.com/a.mp3")).refused,
              Refusal::OtherScheme);
    EXPECT_EQ(schemeLength(QStringLiteral("svn+ssh://h/")), 7);
    for (const char *text : {"a.mp3", "/m/a:b.mp3", "1a://x", "旅://x", ""})
        EXPECT_EQ(schemeLength(QString::fromUtf8(text)), -1) << text;
}

TEST(RefusedText, CountsEveryItemAndNamesTheLastOnes)
{
    const QList<RefusedItem> last{{QStringLiteral("/m/gone.mp3"), Refusal::Missing},
                                  {QStringLiteral("http://a.example/b"), Refusal::OtherScheme}};
    EXPECT_EQ(refusedText(2, last), QStringLiteral("2 件を追加できませんでした。\n"
                                                   "/m/gone.mp3（見つかりません）\n"
                                                   "http://a.example/b（file:// 以外のアドレスは"
                                                   "開けません）"));
    EXPECT_TRUE(refusedText(2000, last)
                    .startsWith(QStringLiteral(
                        "2000 件を追加できませんでした。\n最後の 2 件:\n/m/gone.mp3")));
    // A hostile item is shortened in the middle; a name that is not UTF-8 shows U+FFFD.
    const QString line = refusedLine({"/" + QString(3000, u'x') + "/end.mp3", Refusal::Missing});
    EXPECT_LT(line.size(), 200);
    EXPECT_TRUE(line.contains(QStringLiteral("/end.mp3（見つかりません）")));
    EXPECT_EQ(refusedLine({pathFromLocalBytes("/caf\xe9"), Refusal::Missing}),
              QStringLiteral("/caf\uFFFD（見つかりません）"));
    // A file URI, as a drop or another start gives it, is named by its path.
    EXPECT_EQ(refusedLine({QStringLiteral("file:///m/%E6%97%85.txt"), Refusal::OtherType}),
              QStringLiteral("/m/旅.txt（追加できる種類のファイルではありません）"));
}

} // namespace
