#pragma once

#include <QString>

#include "playback/media_file_check.h"

/// The short Japanese text shown in the player area when path cannot be played.
QString cannotPlayMessage(const QString &path, MediaProblem problem);
