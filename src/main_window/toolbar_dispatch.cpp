/*
 * Holds the button lists of both toolbars and turns a clicked caption into one of the injected
 * commands. Each list is built once, on the first call, and the same vector is handed out by
 * reference after that. A click compares the caption with a fixed table of captions in order and
 * runs the first match's command if one is set. Toolbar2's table runs inside resumeNext under the
 * name "Toolbar2_ButtonClick", while Toolbar1's runs bare, so a failure there reaches the caller.
 */
#include "main_window/toolbar_dispatch.h"

#include "platform/resume_next.h"

namespace {
using S = ToolbarButtonSpec;

// The comparison is exact QString equality after decoding each UTF-8 literal. The first equal
// caption ends the search even when its command is empty. A caption found in no branch does
// nothing: the drop-down "表示サイズ" has no branch, so a click on it runs nothing here.
void runFirstMatch(const QString &caption,
                   std::initializer_list<std::pair<const char *, const Command *>> branches)
{
    for (const auto &[text, command] : branches) {
        if (caption == QString::fromUtf8(text)) {
            // An empty std::function is skipped, because calling it would throw
            // std::bad_function_call.
            if (*command)
                (*command)();
            return;
        }
    }
}
} // namespace

const std::vector<ToolbarButtonSpec> &toolbar1Buttons()
{
    // A function-local static, so it is built once. Placeholder rows carry an empty caption and
    // image key, and the order is the order the buttons are created in.
    static const std::vector<ToolbarButtonSpec> buttons{
        {QString(), S::Placeholder, QString()},
        {QStringLiteral("ファイルを追加する"), S::Default, QStringLiteral("open")},
        {QStringLiteral("フォルダごと追加する"), S::Default, QStringLiteral("many")},
        {QStringLiteral("削除する"), S::Default, QStringLiteral("del")},
        {QStringLiteral("すべて削除する"), S::Default, QStringLiteral("del2")},
        {QString(), S::Placeholder, QString()},
    };
    return buttons;
}

const std::vector<ToolbarButtonSpec> &toolbar2Buttons()
{
    static const std::vector<ToolbarButtonSpec> buttons{
        {QString(), S::Placeholder, QString()},
        {QStringLiteral("前のファイル"), S::Default, QStringLiteral("back")},
        {QStringLiteral("再生"), S::Default, QStringLiteral("play")},
        {QStringLiteral("停止"), S::Default, QStringLiteral("stop")},
        {QStringLiteral("閉じる"), S::Default, QStringLiteral("close")},
        {QStringLiteral("次のファイル"), S::Default, QStringLiteral("next")},
        {QString(), S::Placeholder, QString()},
        {QStringLiteral("表示サイズ"), S::DropDown, QStringLiteral("size")},
        {QStringLiteral("ボリューム"), S::Default, QStringLiteral("volume")},
        {QStringLiteral("プロパティ"), S::Default, QStringLiteral("propa")},
    };
    return buttons;
}

void toolbar1ButtonClick(const QString &caption, const Toolbar1Commands &c)
{
    // With no resumeNext around this call, an exception from a command passes to the caller, as
    // the header states.
    runFirstMatch(caption, {{"ファイルを追加する", &c.addFile},
                            {"フォルダごと追加する", &c.addFolder},
                            {"削除する", &c.remOne},
                            {"すべて削除する", &c.remAll}});
}

void toolbar2ButtonClick(const QString &caption, const Toolbar2Commands &c)
{
    // The lambda captures caption and c by reference and is handed straight to resumeNext.
    resumeNext("Toolbar2_ButtonClick", [&] {
        runFirstMatch(caption, {{"再生", &c.play},
                                {"停止", &c.stop},
                                {"閉じる", &c.close},
                                {"次のファイル", &c.next},
                                {"前のファイル", &c.back},
                                {"ボリューム", &c.volume},
                                {"プロパティ", &c.properties}});
    });
}
