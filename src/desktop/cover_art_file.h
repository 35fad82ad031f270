#pragma once

#include <QByteArray>
#include <QString>

/// The cover picture of what plays as a file the desktop's media controls can show by its
/// address: in a folder of ours under the run-time folder (only the user can enter it, and
/// it is emptied when the session ends), replaced when the picture changes, removed when
/// there is none and when this object goes at exit. Nothing is written into the user's own
/// folders. UI thread only.
class CoverArtFile {
public:
    /// The folder used when none is given: "korvel" in the run-time folder.
    static QString defaultFolder();

    explicit CoverArtFile(QString folder = defaultFolder());
    ~CoverArtFile();
    CoverArtFile(const CoverArtFile &) = delete;
    CoverArtFile &operator=(const CoverArtFile &) = delete;

    /// Makes picture (of type "image/jpeg" or "image/png") the one shown and returns its
    /// file:// address; the same picture keeps its file. An empty picture, or one that
    /// cannot be written, removes the file and returns an empty address.
    QString show(const QByteArray &picture, const QString &type);
    /// Removes the file, and the folder when no other window keeps a picture there: at the
    /// end of the program, which does not wait for this object to go.
    void clear();
    /// The file that holds the picture now; empty when none.
    QString path() const { return m_path; }

private:
    void remove();
    bool makeFolder() const;

    const QString m_folder;
    QByteArray m_picture;
    QString m_path;
    QString m_url;
    quint64 m_written = 0;
};
