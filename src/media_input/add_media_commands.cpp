/*
 * Adds files to the playlist from an open-file dialog or from the listing of a chosen folder,
 * through ports given at construction. The ports are held as references, so they must outlive this
 * object. addFile asks for one name and appends it. addFolder browses for a folder, lists it
 * through the FileListPort and appends each name until Module1 refuses one. A refusal is reported
 * through playlistFullMessage, with the count added so far.
 */
#include "media_input/add_media_commands.h"

#include "media_input/cls_brows_folder.h"
#include "media_input/file_list.h"
#include "media_input/open_file_dialog_port.h"
#include "platform/user_message_port.h"
#include "playlist/module1.h"

AddMediaCommands::AddMediaCommands(Module1 &module1, OpenFileDialogPort &commonDialog1,
                                   FolderDialogPort &folderDialog, FileListPort &file1,
                                   UserMessagePort &messages)
    : m_module1(module1), m_commonDialog1(commonDialog1), m_folderDialog(folderDialog),
      m_file1(file1), m_messages(messages)
{}

void AddMediaCommands::addFile(AddFileSource from)
{
    const QString fileName = m_commonDialog1.showOpen(openFileFilter(from));
    // An empty name is taken as a cancel, so nothing is added and nothing is told.
    if (fileName.isEmpty())
        return;
    // A false return means the playlist is full. Since this command added nothing, the count
    // passed is 0.
    if (!m_module1.ListAddFile(fileName))
        tellPlaylistFull(0);
}

void AddMediaCommands::addFolder()
{
    clsBrowsFolder browser(m_folderDialog);
    browser.pDialogTitle(QStringLiteral("フォルダを選択してください"));
    if (!browser.mShowDialog())
        return;
    // mShowDialog returns true with an empty path when the chosen item has no local path. Only its
    // display name can then be shown.
    if (browser.pPathName().isEmpty()) {
        m_messages.showMessage(
            QStringLiteral("「%1」はこのコンピューター上のフォルダではないため、追加できません。"
                           "このコンピューター上のフォルダを選んでください。")
                .arg(browser.pDisplayName()));
        return;
    }

    // Only FolderListError is caught, and it is shown with its folder and reason. Any other
    // exception leaves this method.
    try {
        m_file1.setPath(browser.pPathName());
    } catch (const FolderListError &e) {
        m_messages.showMessage(QStringLiteral("フォルダ「%1」を読み込めませんでした。\n理由: %2\n"
                                              "フォルダがあること、開けることを確かめてから、"
                                              "もう一度追加してください。")
                                   .arg(e.folder(), e.reason()));
        return;
    }

    const int n = m_file1.ListCount();
    // The folder joins its names with one separator as it stands, so the root folder "/"
    // gives "//name"; such an entry still names the file.
    const QString folder = m_file1.Path() + QLatin1Char('/');
    // The loop stops at the first refusal, so i is the number already added. With 5 names and room
    // for 3, i is 3 at the refusal, the message says 3, and the last 2 are never tried.
    for (int i = 0; i < n; ++i) {
        if (!m_module1.ListAddFile(folder + m_file1.List(i))) {
            tellPlaylistFull(i);
            return;
        }
    }
}

void AddMediaCommands::tellPlaylistFull(int added)
{
    m_messages.showMessage(playlistFullMessage(added));
}

QString playlistFullMessage(int added)
{
    const QString limit = QStringLiteral("プレイリストに入るのは %1 件までです。"
                                         "不要な項目を削除してから、もう一度追加してください。")
                              .arg(Module1::kMaxEntries);
    // A count of 0 picks the "nothing could be added" wording. Any other count is named in the
    // sentence, and the limit sentence follows in both cases.
    if (added == 0)
        return QStringLiteral("プレイリストがいっぱいのため、ファイルを追加できませんでした。\n") +
               limit;
    return QStringLiteral(
               "%1 個のファイルを追加したところで、プレイリストがいっぱいになりました。\n")
               .arg(added) +
           limit;
}
