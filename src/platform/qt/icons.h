#pragma once

#include <QIcon>
#include <QString>

/// Korvel's own icon for an image key ("open", "play", "pause", "volume", "muted", ...), drawn at
/// the size it is shown at.
QIcon glyphIcon(const QString &key);

/// The application's style: the desktop's own, with our drawings for the standard icons that
/// show from the start. For QApplication::setStyle.
class QStyle;
QStyle *korvelStyle();

/// Korvel's window icon, drawn at 16, 32 and 48 pixels.
QIcon korvelWindowIcon();
