#pragma once

#include <QString>
#include <QStringList>

#include "media_input/file_list_port.h"
#include "media_input/media_patterns.h"
#include "platform/platform_error.h"

/// A folder that could not be listed, with the system's reason in the user's language.
class FolderListError : public PlatformError {
public:
    FolderListError(const QString &folder, const QString &reason);

    const QString &folder() const { return m_folder; }
    const QString &reason() const { return m_reason; }

private:
    QString m_folder;
    QString m_reason;
};

/// File1 over the file system: regular files only (a link counts as what it points to),
/// directly inside the folder, dot files left out, names matching the pattern list in any
/// case, sorted by nameLess.
class FileList : public FileListPort {
public:
    explicit FileList(const QString &patternList = kFolderPattern);

    void setPath(const QString &path) override;
    QString Path() const override { return m_path; }
    int ListCount() const override { return static_cast<int>(m_names.size()); }
    QString List(int i) const override { return m_names.value(i); }

private:
    NamePatternMatcher m_matcher;
    QString m_path;
    QStringList m_names;
};
