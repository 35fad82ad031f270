#pragma once

#include <QString>
#include <QStringList>

class FileListPort;
class ListBoxPort;
class Module1;
class UserMessagePort;

/// What a path given to Korvel from outside names.
enum class PathKind {
    MediaFile, // a file of a type Korvel plays (kOpenPatternList)
    Folder,    // a folder: its media files join in the add-folder command's order
    LeftOut,   // missing, of another type, or neither file nor folder
};

/// Looks the path up on the file system (links count as what they point to).
PathKind pathKind(const QString &path);

/// The paths among `paths` that are left out, in the order given.
QStringList leftOutPaths(const QStringList &paths);

/// The one message that names every path left out; empty when the list is empty.
QString leftOutMessage(const QStringList &leftOut);

/// Files and folders handed to Korvel from outside the window (the command line, another
/// start, a drop, the desktop's media controls): appended in the order given, a folder's
/// media files in the add-folder command's order, under the same full-playlist rule. Files
/// of every type Korvel plays are taken, those the add commands list and those opened from
/// the desktop only. UI thread only.
class AddPathsCommand {
public:
    /// folders lists a folder's files of every type Korvel plays: a FileList over
    /// kOpenPatternList, not the add-folder command's File1.
    AddPathsCommand(Module1 &module1, ListBoxPort &list1, FileListPort &folders,
                    UserMessagePort &messages);

    /// Appends what the paths name and brings the first new row into sight. Paths left out
    /// (and a folder that cannot be read) are named in one message, together with a full
    /// playlist. With play, the first of the new entries then plays as a double-click on its
    /// row would play it. Returns the number of entries appended.
    int add(const QStringList &paths, bool play);

private:
    Module1 &m_module1;
    ListBoxPort &m_list1;
    FileListPort &m_folders;
    UserMessagePort &m_messages;
};
