#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "shell/file_properties.h"
#include "playback/media_probe_port.h"
#include "shell/properties_window_port.h"

class QFormLayout;

/// The properties of one file, in a non-modal window of its own that goes away when closed.
/// File facts show at once; the media details follow when the engine has read the file.
class PropertiesWindow : public QWidget {
    Q_OBJECT
public:
    /// probe may be null: the media details then say that the engine is not available.
    PropertiesWindow(const QString &path, std::unique_ptr<MediaProbe> probe,
                     QWidget *parent = nullptr);

    /// Every line shown, in order, as label and value.
    QList<PropertyRow> rows() const;

signals:
    /// The media details have been filled in.
    void mediaDetailsShown();
    /// The file's own tags have been read (and shown, where it has any).
    void tagsShown();

private:
    void showMediaRows(const QList<PropertyRow> &rows);
    void showRows();

    QFormLayout *m_form;
    /// The first row of the media's details, after the file's and the line.
    int m_mediaFrom = 0;
    qint64 m_fileSize;
    QList<PropertyRow> m_tagRows;
    QList<PropertyRow> m_mediaRows;
    /// Last, so that it goes first: its reading is abandoned before the rows go.
    std::unique_ptr<MediaProbe> m_probe;
};

/// Opens a PropertiesWindow for each request, owned by the main window, with a probe of its
/// own for the media details.
class QtPropertiesWindows : public PropertiesWindowPort {
public:
    QtPropertiesWindows(QWidget *owner, MediaProbePort &probes);

    void showProperties(const QString &path) override;

private:
    QPointer<QWidget> m_owner;
    MediaProbePort &m_probes;
};
