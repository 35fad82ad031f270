#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "media_input/refusal.h"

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

/// Why pathKind leaves the path out (Missing, NotFileOrFolder or OtherType); nothing when it
/// does not.
std::optional<Refusal> leftOutBecause(const QString &path);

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

    /// What append did.
    struct Outcome {
        struct LeftOut {
            QString path;
            Refusal why;
            bool operator==(const LeftOut &) const = default;
        };
        int added = 0;
        int first = 0; // the slot of the first new entry; 0 when none was added
        /// In the order given. Once the playlist is full, every path after is left out as
        /// PlaylistFull without being looked at (a folder that filled it, too).
        QList<LeftOut> leftOut;
    };
    /// Appends what the paths name, as add does, and tells nothing: what is left out, and
    /// why, is the caller's to tell.
    Outcome append(const QStringList &paths);
    /// Plays the entry in slot as a double-click on its row plays it.
    void playEntry(int slot);

private:
    Module1 &m_module1;
    ListBoxPort &m_list1;
    FileListPort &m_folders;
    UserMessagePort &m_messages;
};
