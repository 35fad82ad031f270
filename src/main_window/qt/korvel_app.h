#pragma once

#include <functional>

class QWidget;

/// Runs Korvel: makes the application, shows Form1 and runs the event loop until the window
/// is closed. beforeShow, when set, sees the window just before it is first shown. Returns
/// the program's exit status.
int runKorvel(int argc, char **argv, const std::function<void(QWidget *)> &beforeShow = {});
