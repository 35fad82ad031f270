#include "desktop/outside_items.h"

#include <algorithm>

#include <QDir>

#include "desktop/command_line.h"
#include "media_input/add_paths_command.h"
#include "platform/local_path.h"

namespace {
// The longest path Linux takes (PATH_MAX, with its NUL). A longer one names no file, and the
// bound keeps what is kept and shown of a hostile item small.
constexpr qsizetype kMaxPathBytes = 4095;
// A URI spells each byte of its path with up to three characters.
constexpr qsizetype kMaxGivenChars = 3 * kMaxPathBytes + 64;
// A line of the message stays readable; the middle of a longer item is left out.
constexpr qsizetype kShownChars = 160;

OutsideItem refused(Refusal why)
{
    return {QString(), why};
}
} // namespace

qsizetype schemeLength(const QString &given)
{
    // RFC 3986: a letter, then letters, digits, "+", "-" or ".", up to the ":".
    const auto isAsciiLetter = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    if (given.isEmpty() || !isAsciiLetter(given.at(0).unicode()))
        return -1;
    for (qsizetype i = 1; i < given.size(); ++i) {
        const char16_t c = given.at(i).unicode();
        if (c == u':')
            return i;
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return -1;
    }
    return -1;
}

OutsideItem outsideAddress(const QString &given)
{
    if (given.isEmpty())
        return refused(Refusal::Empty);
    if (given.size() > kMaxGivenChars)
        return refused(Refusal::BadName);
    QString path;
    if (given.startsWith(QLatin1Char('/'))) {
        path = given;
    } else if (given.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        // The system would cut the name at an escaped NUL byte and look up another file.
        if (given.contains(QLatin1String("%00")))
            return refused(Refusal::BadName);
        path = localPathFromUri(localPathBytes(given));
        if (path.isEmpty()) {
            // "file://host/..." names a file of another computer; "file:a.mp3" a relative one.
            const bool withHost = given.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
            return refused(withHost ? Refusal::OtherComputer : Refusal::Relative);
        }
    } else if (schemeLength(given) > 0) {
        return refused(Refusal::OtherScheme);
    } else {
        return refused(Refusal::Relative);
    }
    // The system would cut the name at a NUL byte and look up another file.
    if (path.contains(QChar(u'\0')) || localPathBytes(path).size() > kMaxPathBytes)
        return refused(Refusal::BadName);
    // "a/./b/", "a//b" and "a/x/../b" name the entries the add-folder command would.
    return {QDir::cleanPath(path), std::nullopt};
}

OutsideItem outsideItem(const QString &given)
{
    OutsideItem item = outsideAddress(given);
    if (item.refused)
        return item;
    if (const std::optional<Refusal> why = leftOutBecause(item.path))
        return refused(*why);
    return item;
}

OutsideItems sortOutside(const QStringList &given)
{
    OutsideItems items;
    for (const QString &one : given) {
        const OutsideItem item = outsideItem(one);
        if (item.refused)
            items.refused.append({one, *item.refused});
        else
            items.paths << item.path;
    }
    return items;
}

bool anyAddable(const QStringList &given)
{
    return std::any_of(given.cbegin(), given.cend(),
                       [](const QString &one) { return !outsideItem(one).refused; });
}

QString refusedLine(const RefusedItem &item)
{
    // A file:// URI is shown as the path it names, as the user knows the file.
    const OutsideItem address = outsideAddress(item.given);
    QString shown = displayPath(address.path.isEmpty() ? item.given : address.path);
    if (shown.size() > kShownChars)
        shown = shown.left(kShownChars / 2) + QChar(u'…') + shown.right(kShownChars / 2);
    if (item.why == Refusal::Empty)
        shown = QStringLiteral("「」");
    return QStringLiteral("%1（%2）").arg(shown, refusalText(item.why));
}

QString refusedText(qint64 count, const QList<RefusedItem> &last)
{
    QString text = QStringLiteral("%1 件を追加できませんでした。").arg(count);
    if (count > last.size())
        text += QStringLiteral("\n最後の %1 件:").arg(last.size());
    for (const RefusedItem &item : last)
        text += QLatin1Char('\n') + refusedLine(item);
    return text;
}

QString refusalBusText(Refusal why)
{
    switch (why) {
    case Refusal::Empty:
        return QStringLiteral("Empty address");
    case Refusal::Relative:
        return QStringLiteral("Not an absolute path or a file:// URI");
    case Refusal::OtherScheme:
        return QStringLiteral("Only file:// URIs are supported");
    case Refusal::OtherComputer:
        return QStringLiteral("Not a file on this computer");
    case Refusal::BadName:
        return QStringLiteral("Not a valid file name");
    case Refusal::Missing:
        return QStringLiteral("No such file or folder");
    case Refusal::NotFileOrFolder:
        return QStringLiteral("Neither a file nor a folder");
    case Refusal::OtherType:
        return QStringLiteral("Not a media file that Korvel plays");
    case Refusal::Unreadable:
        return QStringLiteral("The folder cannot be read");
    case Refusal::PlaylistFull:
        return QStringLiteral("The playlist is full");
    case Refusal::TooMany:
        return QStringLiteral("Too many items are waiting to be added");
    }
    return QString();
}
