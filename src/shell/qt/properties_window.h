#pragma once

#include <QPointer>
#include <QWidget>

#include "shell/file_properties.h"
#include "shell/properties_window_port.h"
#include "shell/qt/vlc_media_probe.h"

class QFormLayout;

/// The properties of one file, in a non-modal window of its own that goes away when closed.
/// File facts show at once; the media details follow when the engine has read the file.
class PropertiesWindow : public QWidget {
    Q_OBJECT
public:
    /// instance may be empty: the media details then say that the engine is not available.
    PropertiesWindow(const QString &path, VlcProbeInstance instance, QWidget *parent = nullptr);

    /// Every line shown, in order, as label and value.
    QList<PropertyRow> rows() const;

signals:
    /// The media details have been filled in.
    void mediaDetailsShown();

private:
    void showMediaRows(const QList<PropertyRow> &rows);

    QFormLayout *m_form;
    /// The first row of the media's details, after the file's and the line.
    int m_mediaFrom = 0;
    qint64 m_fileSize;
};

/// Opens a PropertiesWindow for each request, owned by the main window; the engine instance
/// for the media details is made at the first request and kept.
class QtPropertiesWindows : public PropertiesWindowPort {
public:
    explicit QtPropertiesWindows(QWidget *owner);

    void showProperties(const QString &path) override;

private:
    QPointer<QWidget> m_owner;
    VlcProbeInstance m_instance;
    bool m_instanceTried = false;
};
