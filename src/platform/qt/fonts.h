#pragma once

/// Sets the application's font to a Latin face with a Japanese one behind it, at the
/// desktop's size: file names mix both scripts, and a Japanese face draws Latin letters
/// wide and plain. Leaves the font alone when neither is installed.
void useLatinAndJapaneseFaces();
