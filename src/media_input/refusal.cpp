/*
 * Maps each refusal reason to the short Japanese phrase shown to the user.
 */
#include "media_input/refusal.h"

#include "playlist/module1.h"

QString refusalText(Refusal why)
{
    switch (why) {
    case Refusal::Empty:
        return QStringLiteral("名前がありません");
    case Refusal::Relative:
        return QStringLiteral("「/」から始まる場所ではありません");
    case Refusal::OtherScheme:
        return QStringLiteral("file:// 以外のアドレスは開けません");
    case Refusal::OtherComputer:
        return QStringLiteral("ほかのコンピューターのファイルです");
    case Refusal::BadName:
        return QStringLiteral("ファイルには使えない名前です");
    case Refusal::Missing:
        return QStringLiteral("見つかりません");
    case Refusal::NotFileOrFolder:
        return QStringLiteral("ファイルでもフォルダでもありません");
    case Refusal::OtherType:
        return QStringLiteral("追加できる種類のファイルではありません");
    case Refusal::Unreadable:
        return QStringLiteral("フォルダを読み込めません");
    case Refusal::PlaylistFull:
        // The count comes from Module1::kMaxEntries, so the text follows that limit.
        return QStringLiteral("プレイリストがいっぱいです（%1 件まで）").arg(Module1::kMaxEntries);
    case Refusal::TooMany:
        return QStringLiteral("追加を待っているものが多すぎます");
    }
    // Reached only for a value outside the enumerators, and gives an empty text.
    return QString();
}
