#pragma once

#include <QtGlobal>
#include <QString>

/// A duration in milliseconds as the program shows it everywhere: "m:ss", or "h:mm:ss" from
/// an hour on, whole seconds cut off as a running clock shows them. Negative durations
/// (unknown) show as "0:00".
QString formatDuration(qint64 milliseconds);
