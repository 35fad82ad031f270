#include "media_input/file_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/local_path.h"

namespace fs = std::filesystem;

namespace {
// The reason goes into a message to the user: Japanese, in the menus' words, where the
// system's own text is English and says "directory".
QString folderErrorReason(const std::error_code &ec)
{
    if (ec == std::errc::no_such_file_or_directory)
        return QStringLiteral("フォルダが見つかりません");
    if (ec == std::errc::not_a_directory)
        return QStringLiteral("フォルダではありません");
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return QStringLiteral("読み取りが許可されていません");
    if (ec == std::errc::too_many_symbolic_link_levels)
        return QStringLiteral("リンクが循環しています");
    if (ec == std::errc::io_error)
        return QStringLiteral("読み取り中にエラーが起きました");
    return QStringLiteral("システムのエラー（番号 %1）").arg(ec.value());
}
} // namespace

FolderListError::FolderListError(const QString &folder, const QString &reason)
    : PlatformError(QStringLiteral("cannot list folder %1: %2").arg(folder, reason)),
      m_folder(folder), m_reason(reason)
{}

FileList::FileList(const QString &patternList) : m_matcher(patternList) {}

void FileList::setPath(const QString &path)
{
    // File names are bytes: those that are not valid UTF-8 are carried in the text as
    // escaped bytes, so that the same file can be named to the system again.
    const fs::path folder(localPathBytes(path).toStdString());
    auto fail = [&path](const std::error_code &ec) {
        throw FolderListError(path, folderErrorReason(ec));
    };

    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        fail(ec);
    QStringList names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const std::string raw = it->path().filename().string();
        if (raw.empty() || raw.front() == '.')
            continue;
        // The type comes with the directory entry; only links cost a look at their target.
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const QString name = pathFromLocalBytes(QByteArray::fromStdString(raw));
        if (m_matcher.matches(name))
            names << name;
    }
    if (ec)
        fail(ec);

    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return nameLess(a, b); });
    m_path = path;
    m_names = std::move(names);
}
