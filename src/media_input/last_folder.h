#pragma once

#include <QString>

/// The folder the user last worked in through the open-file or the folder dialog, for this
/// run only: both dialogs start there, so that adding more from the same place takes no
/// walking through folders again. Nothing of it is kept after the run.
class LastFolder {
public:
    /// Where a dialog starts: the remembered folder while it is still there, else fallback.
    QString startIn(const QString &fallback) const;
    /// Remembers folder; an empty text changes nothing.
    void remember(const QString &folder);

private:
    QString m_folder;
};
