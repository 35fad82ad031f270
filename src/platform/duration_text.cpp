/*
 * Formats milliseconds as m:ss, or h:mm:ss from an hour on.
 */
#include "platform/duration_text.h"

QString formatDuration(qint64 milliseconds)
{
    // Zero and negatives give 0:00; 3725999 ms gives 3725 s, shown as 1:02:05.
    const qint64 seconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    const QLatin1Char zero('0');
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, zero).arg(s, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, zero);
}
