/*
 * Sorts paths that come from outside into media files, folders and paths left out, and appends
 * them to Module1's playlist in the order given. append does this work silently and returns an
 * Outcome. add wraps append, may play the first new entry, and then folds the problems into one
 * message. Once Module1 refuses an entry, every later path is recorded as PlaylistFull without a
 * file-system look.
 */
#include "media_input/add_paths_command.h"

#include <filesystem>
#include <system_error>

#include "media_input/add_media_commands.h"
#include "media_input/file_list.h"
#include "media_input/media_patterns.h"
#include "platform/local_path.h"
#include "platform/user_message_port.h"
#include "playlist/list_box_port.h"
#include "playlist/module1.h"

namespace {
// A message box stays readable with this many paths; the rest are counted.
constexpr int kMaxNamedPaths = 10;
} // namespace

namespace {
struct Judgement {
    PathKind kind;
    std::optional<Refusal> why;
};

// fs::status follows links. An error or a missing target counts as Missing, and a folder is
// recognised before the regular-file test. The name is the text after the last '/': with no '/',
// lastIndexOf gives -1, plus 1 is 0, so the whole path is used.
Judgement judge(const QString &path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The path goes through localPathBytes so that names which are not valid UTF-8 reach the
    // system as their original bytes.
    const fs::file_status status = fs::status(localPathBytes(path).toStdString(), ec);
    if (ec || !fs::exists(status))
        return {PathKind::LeftOut, Refusal::Missing};
    if (fs::is_directory(status))
        return {PathKind::Folder, std::nullopt};
    if (!fs::is_regular_file(status))
        return {PathKind::LeftOut, Refusal::NotFileOrFolder};
    // Every type Korvel plays: the add-file command's widest list and whatever the desktop
    // may hand over besides.
    static const NamePatternMatcher kAccepted(kOpenPatternList);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (kAccepted.matches(name))
        return {PathKind::MediaFile, std::nullopt};
    return {PathKind::LeftOut, Refusal::OtherType};
}
} // namespace

PathKind pathKind(const QString &path)
{
    return judge(path).kind;
}

std::optional<Refusal> leftOutBecause(const QString &path)
{
    return judge(path).why;
}

QString leftOutMessage(const QStringList &leftOut)
{
    if (leftOut.isEmpty())
        return QString();
    QString text = QStringLiteral("次のものは、見つからないか、追加できる種類のファイルや"
                                  "フォルダではないため、追加しませんでした。\n");
    // At most kMaxNamedPaths paths are named. With 13 paths, 10 are listed, then one line counts
    // the other 3.
    for (qsizetype i = 0; i < leftOut.size() && i < kMaxNamedPaths; ++i)
        text += QStringLiteral("　%1\n").arg(displayPath(leftOut.at(i)));
    if (leftOut.size() > kMaxNamedPaths)
        text += QStringLiteral("　ほか %1 件\n").arg(leftOut.size() - kMaxNamedPaths);
    text += QStringLiteral("名前と場所を確かめてください。");
    return text;
}

AddPathsCommand::AddPathsCommand(Module1 &module1, ListBoxPort &list1, FileListPort &folders,
                                 UserMessagePort &messages)
    : m_module1(module1), m_list1(list1), m_folders(folders), m_messages(messages)
{}

AddPathsCommand::Outcome AddPathsCommand::append(const QStringList &paths)
{
    Outcome outcome;
    // first is the 1-based slot the next entry will take. With 4 entries already present, first is
    // 5.
    const int first = m_module1.fileCount() + 1;
    bool full = false;
    auto appendOne = [&](const QString &path) {
        // full is shared through the capture, so one refusal inside a folder also marks every
        // later path as PlaylistFull.
        full = !m_module1.ListAddFile(path);
        return !full;
    };
    for (const QString &path : paths) {
        if (full) {
            outcome.leftOut.append({path, Refusal::PlaylistFull});
            continue;
        }
        const Judgement judgement = judge(path);
        switch (judgement.kind) {
        case PathKind::LeftOut:
            // judge pairs LeftOut with a Refusal in every case, so the dereference always has a
            // value.
            outcome.leftOut.append({path, *judgement.why});
            break;
        case PathKind::MediaFile:
            if (!appendOne(path))
                outcome.leftOut.append({path, Refusal::PlaylistFull});
            break;
        case PathKind::Folder:
            // An unreadable folder is recorded as Unreadable, and the paths after it are still
            // tried.
            try {
                m_folders.setPath(path);
            } catch (const FolderListError &) {
                outcome.leftOut.append({path, Refusal::Unreadable});
                break;
            }
            // Joined as the add-folder command joins them: the root gives "//name".
            for (int i = 0; i < m_folders.ListCount(); ++i) {
                if (!appendOne(m_folders.Path() + QLatin1Char('/') + m_folders.List(i))) {
                    // The folder is recorded once as PlaylistFull, however many of its names were
                    // not added.
                    outcome.leftOut.append({path, Refusal::PlaylistFull});
                    break;
                }
            }
            break;
        }
    }
    // The count is taken from fileCount, so entries from folders are included. With 4 before and 9
    // after: 9 + 1 - 5 = 5 added, and first stays 5.
    outcome.added = m_module1.fileCount() + 1 - first;
    outcome.first = outcome.added > 0 ? first : 0;
    // Hundreds of files dropped on a list would otherwise join out of sight below its end.
    if (outcome.added > 0)
        m_list1.showRow(first - 1);
    return outcome;
}

void AddPathsCommand::playEntry(int slot)
{
    // Selecting row slot - 1 first makes listDoubleClick act on that entry.
    m_list1.selectRow(slot - 1);
    m_module1.listDoubleClick();
}

int AddPathsCommand::add(const QStringList &paths, bool play)
{
    const Outcome outcome = append(paths);
    if (play && outcome.added > 0)
        playEntry(outcome.first);
    QStringList leftOut;
    bool full = false;
    // PlaylistFull items are not named. Together they only raise the flag for the full-playlist
    // message, which counts outcome.added.
    for (const Outcome::LeftOut &item : outcome.leftOut) {
        if (item.why == Refusal::PlaylistFull)
            full = true;
        else
            leftOut << item.path;
    }
    QStringList problems;
    if (!leftOut.isEmpty())
        problems << leftOutMessage(leftOut);
    if (full)
        problems << playlistFullMessage(outcome.added);
    if (!problems.isEmpty())
        m_messages.showMessage(problems.join(QStringLiteral("\n\n")));
    return outcome.added;
}
