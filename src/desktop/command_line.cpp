#include "desktop/command_line.h"

#include <algorithm>

#include <QDir>

#include "desktop/outside_items.h"
#include "platform/local_path.h"
#include "platform/version.h"

namespace {
bool isFileUri(const QString &arg)
{
    return arg.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// "http://host/a.mp3" is an address, not a file "a.mp3" in the folder "http:/host"; a name
// like "a:b.mp3" stays a file's.
bool isAddress(const QString &arg)
{
    const qsizetype end = schemeLength(arg);
    return end > 0 && QStringView(arg).mid(end).startsWith(QLatin1String("://"));
}
} // namespace

QString localPathFromUri(const QByteArray &uri)
{
    // QUrl would decode the percent-encoded bytes as UTF-8 and lose those that are not.
    static const QByteArray kLocalPrefixes[] = {"file://localhost/", "file:///", "file:/"};
    const QByteArray lower = uri.left(17).toLower();
    for (const QByteArray &prefix : kLocalPrefixes) {
        if (!lower.startsWith(prefix))
            continue;
        // "file:/" alone is the short form of "file:///": no host at all.
        if (prefix == "file:/" && uri.startsWith("file://"))
            return QString();
        QByteArray path = uri.mid(prefix.size() - 1);
        // A query or fragment is no part of a file's name; whichever comes first ends it.
        const auto end =
            std::find_if(path.cbegin(), path.cend(), [](char c) { return c == '?' || c == '#'; });
        path.truncate(end - path.cbegin());
        const QByteArray bytes = QByteArray::fromPercentEncoding(path);
        // No file name holds a NUL: the system would stop reading the name there and reach
        // another file.
        if (bytes.contains('\0'))
            return QString();
        return pathFromLocalBytes(bytes);
    }
    return QString();
}

CommandLine parseCommandLine(const QStringList &args, const QString &workingFolder)
{
    CommandLine result;
    bool options = true;
    for (const QString &arg : args) {
        if (options && arg == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            result.action = CommandLine::Action::Help;
            result.paths.clear();
            return result;
        }
        if (options && arg == QLatin1String("--version")) {
            result.action = CommandLine::Action::Version;
            result.paths.clear();
            return result;
        }
        // "-" alone names a file, as it does for most programs that take paths.
        if (options && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            result.action = CommandLine::Action::BadOption;
            result.badOption = arg;
            result.paths.clear();
            return result;
        }
        QString path = arg;
        if (arg.isEmpty()) {
            // Names nothing (not the working folder): told as not found.
        } else if (isFileUri(arg)) {
            const QString local = localPathFromUri(localPathBytes(arg));
            // A URI of another computer stays as given: refused where the paths are judged.
            if (!local.isEmpty())
                path = local;
        } else if (isAddress(arg)) {
            // Kept as given: refused with its reason where the paths are judged.
        } else if (!arg.startsWith(QLatin1Char('/'))) {
            path = workingFolder + QLatin1Char('/') + arg;
        }
        // "a/./b/", "a//b" and "a/x/../b" name the entries the add-folder command would.
        if (path.startsWith(QLatin1Char('/')))
            path = QDir::cleanPath(path);
        result.paths << path;
    }
    return result;
}

QString commandLineHelp()
{
    return QStringLiteral("使い方: korvel [ファイル|フォルダ]...\n"
                          "\n"
                          "メディアファイルをプレイリストに追加して、最初のファイルを再生します。\n"
                          "フォルダは、その中のメディアファイルを名前順に追加します。\n"
                          "file:// で始まるアドレスも使えます。\n"
                          "Korvel がすでに開いていれば、ファイルはそのウィンドウに渡します。\n"
                          "\n"
                          "  -h, --help     この説明を表示して終了します\n"
                          "      --version  バージョンを表示して終了します\n");
}

QString versionText()
{
    return QStringLiteral("Korvel %1\n").arg(QLatin1String(korvelVersion()));
}

QString badOptionText(const QString &option)
{
    return QStringLiteral("korvel: 「%1」というオプションはありません。\n").arg(option);
}
