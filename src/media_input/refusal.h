#pragma once

#include <QString>

/// Why something handed to Korvel from outside the window (the command line, another start,
/// a drop, the desktop's media controls) is not added.
enum class Refusal {
    Empty,           // names nothing
    Relative,        // a path that does not start at "/": whose folder it is from is unknown
    OtherScheme,     // an address that is not file://
    OtherComputer,   // a file:// address of another computer
    BadName,         // a name no file can have here (a NUL byte, longer than the system takes)
    Missing,         // nothing by that name
    NotFileOrFolder, // a device, a pipe, a socket
    OtherType,       // a file of a type the playlist does not take
    Unreadable,      // a folder whose list of files cannot be read
    PlaylistFull,    // the playlist holds Module1::kMaxEntries entries
    TooMany,         // more is waiting to be added than the queue holds
};

/// The reason as the user reads it: one short Japanese phrase.
QString refusalText(Refusal why);
