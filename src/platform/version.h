#pragma once

/// Korvel's version as the build gives it (the project's version in CMake), e.g. "1.0":
/// for --version, the version box and the engine's user agent.
const char *korvelVersion();
