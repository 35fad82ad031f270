#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "media_input/refusal.h"

/// Something handed in from outside that is not added, and why.
struct RefusedItem {
    QString given; // as it was given: a path or an address
    Refusal why;
    bool operator==(const RefusedItem &) const = default;
};

/// What one item handed in from outside names: a local path, or why it is refused.
struct OutsideItem {
    QString path;
    std::optional<Refusal> refused;
};

/// The length of the scheme an address starts with ("http" in "http://host/"); -1 when the
/// text does not start with one.
qsizetype schemeLength(const QString &given);

/// The rule for every way in (the command line, another start, a drop, the desktop's media
/// controls): a file:// URI of this computer and an absolute path name a local path; an
/// address of another kind or of another computer, a relative path and a name no file can
/// have are refused. Reads no file system. Paths carry escaped bytes (local_path.h).
OutsideItem outsideAddress(const QString &given);

/// outsideAddress, then the add commands' rule of what they take (a media file of a type they
/// list, or a folder, whose media files join).
OutsideItem outsideItem(const QString &given);

/// What became of the items of one call from outside.
struct HandedIn {
    int queued = 0;     // taken, to be added
    qint64 refused = 0; // refused at once
    std::optional<RefusedItem> firstRefused;
};

/// The items by outsideItem: the local paths to add, in order, and the refused ones.
struct OutsideItems {
    QStringList paths;
    QList<RefusedItem> refused;
};
OutsideItems sortOutside(const QStringList &given);

/// True when outsideItem takes at least one of the items (it stops at the first).
bool anyAddable(const QStringList &given);

/// The item as the user reads it (a file:// URI as its path, shortened in the middle when
/// long) with its reason.
QString refusedLine(const RefusedItem &item);
/// What the user is told: "N 件を追加できませんでした。" and a line for each item of `last`
/// (the most recent of the count, oldest first).
QString refusedText(qint64 count, const QList<RefusedItem> &last);

/// The reason in plain English, for a program that asked over the session bus.
QString refusalBusText(Refusal why);
