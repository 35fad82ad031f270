#pragma once

#include <memory>

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include "desktop/mpris_player.h"

class PlaybackControlPort;

/// Desktop media controls (media keys, the desktop's media widget) over MPRIS 2 on the
/// session bus: the object /org/mpris/MediaPlayer2 with the root and player interfaces, under
/// org.mpris.MediaPlayer2.korvel, or org.mpris.MediaPlayer2.korvel.instance<PID> when another
/// window holds that name. Every request goes to the window through the port.
class MprisService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    static const QString kServiceName;
    static const QString kObjectPath;

    MprisService(PlaybackControlPort &window, QDBusConnection bus, QObject *parent = nullptr);
    ~MprisService() override;

    /// Exports the object and takes a name; false when the bus refused both.
    bool registerOnBus();
    /// The bus name taken; empty before registerOnBus or when it failed.
    QString serviceName() const { return m_serviceName; }

    MprisPlayer &player() { return m_player; }

public slots:
    /// Reads the window again and tells the bus about the properties that changed.
    void refresh();
    /// The position was moved in the window itself: tells the bus (milliseconds).
    void announceSeek(qint64 positionMs);

private:
    PlaybackControlPort &m_window;
    QDBusConnection m_bus;
    MprisPlayer m_player;
    QString m_serviceName;
    class MprisPlayerAdaptor *m_playerAdaptor = nullptr;

    // Answers the call under way with an error (QDBusContext).
    friend class MprisPlayerAdaptor;
};
