#pragma once

#include <QString>
#include <QStringList>

/// What `korvel [FILE|FOLDER]...` was asked to do.
struct CommandLine {
    enum class Action {
        Run,       // open the window (or hand the paths to the one that runs)
        Help,      // print the help and exit
        Version,   // print the version and exit
        BadOption, // an option Korvel does not know: the help on stderr, exit status 2
    };
    Action action = Action::Run;
    /// The files and folders in the order given, as absolute local paths; an address of
    /// another kind or of another computer as given (outsideItem refuses it).
    QStringList paths;
    /// The first unknown option, as given.
    QString badOption;
};

/// Reads the arguments after the program's name. args carry file-name bytes as local path
/// text (pathFromLocalBytes); relative paths are taken from workingFolder, and file:// URIs
/// (as file managers pass them) become the paths they name. "--" ends the options.
CommandLine parseCommandLine(const QStringList &args, const QString &workingFolder);

/// The local path a file:// URI names, its percent-encoded bytes kept as they are; the empty
/// text when uri is not a file URI on this computer, or its path holds a NUL.
QString localPathFromUri(const QByteArray &uri);

/// The usage text that --help prints.
QString commandLineHelp();
/// The line that --version prints.
QString versionText();
/// The line printed before the help when an option is not known.
QString badOptionText(const QString &option);
