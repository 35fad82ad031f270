#pragma once

#include <vector>

#include <QByteArray>

/// The options the media engine's instance starts with. headless: nothing is shown or heard
/// (dummy outputs, no graphics probing). videoOutput: video is drawn into a native X window
/// of ours. Reads the display the application runs on; call it on the UI thread.
std::vector<QByteArray> vlcEngineOptions(bool headless, bool videoOutput);
