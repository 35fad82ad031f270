#include <gtest/gtest.h>

#include <ostream>

#include <QStringList>

#include "main_window/toolbar_dispatch.h"
#include "platform/platform_error.h"
#include "support/qt_print.h"

namespace {

/// Every command logs its name; the one named in failing throws instead.
struct Commands {
    QStringList ran;
    QString failing;

    Command make(const char *name)
    {
        return [this, name] {
            if (failing == QLatin1String(name))
                throw PlatformError(QStringLiteral("refused"));
            ran << QLatin1String(name);
        };
    }
    Toolbar1Commands toolbar1()
    {
        return {make("addFile"), make("addFolder"), make("remOne"), make("remAll")};
    }
    Toolbar2Commands toolbar2()
    {
        return {make("play"), make("stop"),   make("close"),     make("next"),
                make("back"), make("volume"), make("properties")};
    }
};

struct DispatchCase {
    int toolbar;
    QString caption;
    QString command; // empty: nothing runs
};

void PrintTo(const DispatchCase &c, std::ostream *os)
{
    *os << "Toolbar" << c.toolbar << ' ' << c.caption.toStdString();
}

const DispatchCase kCases[] = {
    {1, "ファイルを追加する", "addFile"},
    {1, "フォルダごと追加する", "addFolder"},
    {1, "削除する", "remOne"},
    {1, "すべて削除する", "remAll"},
    {1, "", ""},
    {1, "再生", ""}, // a caption of the other toolbar
    {2, "再生", "play"},
    {2, "停止", "stop"},
    {2, "閉じる", "close"},
    {2, "次のファイル", "next"},
    {2, "前のファイル", "back"},
    {2, "ボリューム", "volume"},
    {2, "プロパティ", "properties"},
    {2, "", ""},
    {2, "表示サイズ", ""},
    {2, "再生 ", ""}, // equality is exact
    {2, "削除する", ""},
};

class ToolbarDispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(ToolbarDispatch, RunsOnlyTheCommandOfTheCaption)
{
    const DispatchCase &c = GetParam();
    Commands commands;
    if (c.toolbar == 1)
        toolbar1ButtonClick(c.caption, commands.toolbar1());
    else
        toolbar2ButtonClick(c.caption, commands.toolbar2());
    EXPECT_EQ(commands.ran, c.command.isEmpty() ? QStringList() : QStringList{c.command});
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolbarDispatch, testing::ValuesIn(kCases));

TEST(ToolbarDispatch, Toolbar2EndsQuietlyOnFailureWhileToolbar1PassesItOn)
{
    Commands commands;
    commands.failing = QStringLiteral("next");
    EXPECT_NO_THROW(toolbar2ButtonClick(QStringLiteral("次のファイル"), commands.toolbar2()));

    commands.failing = QStringLiteral("remOne");
    EXPECT_THROW(toolbar1ButtonClick(QStringLiteral("削除する"), commands.toolbar1()),
                 PlatformError);
    EXPECT_TRUE(commands.ran.isEmpty());
}

} // namespace
