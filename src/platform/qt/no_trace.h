#pragma once

#include <QProcessEnvironment>

/// Korvel keeps nothing between runs. Called once before the application object is made, this
/// turns off what Qt, the media engine and the graphics drivers would otherwise keep in the
/// user's settings and cache folders.
void keepNoTrace();

/// The environment as the user started Korvel, for the programs Korvel starts: they keep
/// their own settings and caches as usual.
QProcessEnvironment userEnvironment();
