#pragma once

#include <functional>

class QWidget;

/// How runKorvel() ends once the window is closed.
enum class KorvelEnd {
    /// Everything is taken down in order and the status returned (benchmarks and tests that
    /// look on after it).
    Return,
    /// The process ends at once, without waiting for the engine's threads, the sound
    /// stream or the application's teardown: the program's own main.
    Process,
};

/// Runs Korvel: makes the application, shows Form1 and runs the event loop until the window
/// is closed. beforeShow, when set, sees the window just before it is first shown. Returns
/// the program's exit status (KorvelEnd::Return), or ends the process with it.
int runKorvel(int argc, char **argv, const std::function<void(QWidget *)> &beforeShow = {},
              KorvelEnd end = KorvelEnd::Return);
