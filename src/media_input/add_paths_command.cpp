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

PathKind pathKind(const QString &path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(localPathBytes(path).toStdString(), ec);
    if (ec)
        return PathKind::LeftOut;
    if (fs::is_directory(status))
        return PathKind::Folder;
    // Every type Korvel plays: the add-file command's widest list and whatever the desktop
    // may hand over besides.
    static const NamePatternMatcher kAccepted(kOpenPatternList);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (fs::is_regular_file(status) && kAccepted.matches(name))
        return PathKind::MediaFile;
    return PathKind::LeftOut;
}

QStringList leftOutPaths(const QStringList &paths)
{
    QStringList leftOut;
    for (const QString &path : paths) {
        if (pathKind(path) == PathKind::LeftOut)
            leftOut << path;
    }
    return leftOut;
}

QString leftOutMessage(const QStringList &leftOut)
{
    if (leftOut.isEmpty())
        return QString();
    QString text = QStringLiteral("次のものは、見つからないか、追加できる種類のファイルや"
                                  "フォルダではないため、追加しませんでした。\n");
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

int AddPathsCommand::add(const QStringList &paths, bool play)
{
    const int first = m_module1.fileCount() + 1;
    QStringList leftOut;
    bool full = false;
    auto append = [&](const QString &path) {
        full = !m_module1.ListAddFile(path);
        return !full;
    };
    for (const QString &path : paths) {
        if (full)
            break;
        switch (pathKind(path)) {
        case PathKind::LeftOut:
            leftOut << path;
            break;
        case PathKind::MediaFile:
            append(path);
            break;
        case PathKind::Folder:
            try {
                m_folders.setPath(path);
            } catch (const FolderListError &) {
                leftOut << path;
                break;
            }
            // Joined as the add-folder command joins them: the root gives "//name".
            for (int i = 0; i < m_folders.ListCount(); ++i) {
                if (!append(m_folders.Path() + QLatin1Char('/') + m_folders.List(i)))
                    break;
            }
            break;
        }
    }
    const int added = m_module1.fileCount() + 1 - first;
    // Hundreds of files dropped on a list would otherwise join out of sight below its end.
    if (added > 0)
        m_list1.showRow(first - 1);
    if (play && added > 0) {
        m_list1.selectRow(first - 1);
        m_module1.listDoubleClick();
    }
    QStringList problems;
    if (!leftOut.isEmpty())
        problems << leftOutMessage(leftOut);
    if (full)
        problems << playlistFullMessage(added);
    if (!problems.isEmpty())
        m_messages.showMessage(problems.join(QStringLiteral("\n\n")));
    return added;
}
