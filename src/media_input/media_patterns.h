#pragma once

#include <vector>

#include <QString>
#include <QStringList>
#include <QStringView>

/// The 23 media patterns, from the media type table: the first filter of the menu's
/// open-file dialog and the pattern of the folder listing.
extern const QString kMenuPatternList;
/// The toolbar's first filter: the menu's list without "*.ram".
extern const QString kToolbarPatternList;
/// What the add-folder command lists; fixed for the whole run.
extern const QString kFolderPattern;
/// Every type Korvel plays (the menu's list and the types opened from the desktop only): the
/// files it takes from outside the window.
extern const QString kOpenPatternList;

/// Where the add-file command was started; the two differ in their first filter only.
enum class AddFileSource { Menu, Toolbar };

/// The open-file filter text: five "description|patterns|" pairs, the first one with the
/// pattern list of the given source.
QString openFileFilter(AddFileSource from);

/// One "description|patterns|" pair of a filter text, the patterns split at ";".
struct FileFilterPair {
    QString description;
    QStringList patterns;
};

/// Splits a filter text into its pairs; a trailing description without patterns is dropped.
std::vector<FileFilterPair> parseFileFilter(const QString &filterText);

/// Matches file names against a ";"-separated list of wildcard patterns ("*" any run,
/// "?" one character), ignoring case: "CLIP.MPG" is a media file like "clip.mpg".
class NamePatternMatcher {
public:
    explicit NamePatternMatcher(const QString &patternList);

    bool matches(QStringView name) const;

private:
    QStringList m_patterns; // case-folded
};

/// Name order of the folder listing: case ignored, runs of digits compared by value
/// ("clip2" before "clip10"); names that differ only in case or leading zeros still get
/// a fixed order.
bool nameLess(QStringView a, QStringView b);
