/*
 * Turns a MediaProblem into the Japanese text shown when a file cannot be played. The first line
 * names the file and the reason, and the second line gives advice.
 */
#include "playback/cannot_play_message.h"

#include <QFileInfo>

#include "platform/local_path.h"

QString cannotPlayMessage(const QString &path, MediaProblem problem)
{
    QString reason;
    QString advice;
    switch (problem) {
    case MediaProblem::None:
        // No problem gives no text at all, not even the "cannot play" line, so a caller may pass
        // None to clear the message.
        return {};
    // Every other case sets a reason and a piece of advice. A value without a case here would
    // reach the end with both left empty.
    case MediaProblem::Missing:
        reason = QStringLiteral("ファイルが見つかりません");
        advice = QStringLiteral("場所を確かめてください。");
        break;
    case MediaProblem::Folder:
        reason = QStringLiteral("フォルダです");
        advice = QStringLiteral("フォルダごと追加を使ってください。");
        break;
    case MediaProblem::NotRegularFile:
        reason = QStringLiteral("通常のファイルではありません");
        advice = QStringLiteral("メディアファイルを選んでください。");
        break;
    case MediaProblem::Unreadable:
        reason = QStringLiteral("読み取りが許可されていません");
        advice = QStringLiteral("ファイルのアクセス権を確かめてください。");
        break;
    case MediaProblem::Empty:
        reason = QStringLiteral("ファイルが空です");
        advice = QStringLiteral("別のファイルを選んでください。");
        break;
    case MediaProblem::Undecodable:
        reason = QStringLiteral("形式が不明か、ファイルが壊れています");
        advice = QStringLiteral("別のファイルを選んでください。");
        break;
    case MediaProblem::NoPlayableItem:
        reason = QStringLiteral("再生できる項目がありません");
        advice = QStringLiteral("プレイリストの中身を確かめてください。");
        break;
    case MediaProblem::NothingDecoded:
        reason = QStringLiteral("音も映像も取り出せません");
        advice = QStringLiteral("ファイルが壊れていないか確かめてください。");
        break;
    case MediaProblem::RefusedAddress:
        reason = QStringLiteral("開けない種類のアドレスが書かれています");
        advice = QStringLiteral("ファイルかhttpのアドレスだけを使ってください。");
        break;
    case MediaProblem::LocalFromNetwork:
        reason = QStringLiteral(
            "ネットワーク上の再生リストからはこのコンピューターのファイルを開けません");
        advice = QStringLiteral("手元のファイルは手元の再生リストから開いてください。");
        break;
    case MediaProblem::NoAnswer:
        reason = QStringLiteral("配信元から応答がありません");
        advice = QStringLiteral("ネットワークと配信元を確かめてください。");
        break;
    case MediaProblem::Stalled:
        reason = QStringLiteral("再生が進みません");
        advice = QStringLiteral("ファイルや配信元を確かめてください。");
        break;
    case MediaProblem::TooManyItems:
        reason = QStringLiteral("項目が多すぎます");
        advice = QStringLiteral("プレイリストを分けてください。");
        break;
    case MediaProblem::EngineUnavailable:
        reason = QStringLiteral("再生エンジンを起動できません");
        advice = QStringLiteral("VLCのプラグインが入っているか確かめてください。");
        break;
    }
    // Only the file's name is shown. A path with no name part, such as one ending in a slash,
    // falls back to the whole path.
    QString name = displayPath(QFileInfo(path).fileName());
    if (name.isEmpty())
        name = displayPath(path);
    // For an empty song.mp3 this gives "再生できません: song.mp3（ファイルが空です）" and then, on the next line,
    // "別のファイルを選んでください。".
    return QStringLiteral("再生できません: %1（%2）\n%3").arg(name, reason, advice);
}
