#pragma once

#include <QIcon>
#include <QString>

/// The icon of a toolbar image key ("open", "play", ...): the desktop theme's icon of the
/// matching freedesktop name, or our own drawing where the theme has none.
QIcon toolbarIcon(const QString &imageKey, int size);

/// Korvel's window icon, drawn at 16 and 32 pixels.
QIcon korvelWindowIcon();
