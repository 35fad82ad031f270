#pragma once

#include <memory>

#include <QUrl>

#include "playback/qt/http_reading.h"

/// A reader for url, not yet begun, from the module korvel-http.so (QtNetwork and what it
/// pulls in stay out of a program that never opens a network address). The module is loaded
/// at the first call and kept; it is only looked for where the program's own build placed
/// it. nullptr when it cannot be loaded: the item then fails as any unreadable one does.
/// Redirects are decided by redirectTarget, whatever the limits say.
std::unique_ptr<HttpRead> makeHttpReader(const QUrl &url, HttpReadLimits limits);
