#pragma once

/// Korvel's version as the build gives it (the project's version in CMake), e.g. "1.0":
/// for --version, the version box and the engine's user agent.
const char *korvelVersion();

/// The application's id, the reverse-DNS name its D-Bus interfaces use: also the name of its
/// menu entry (without ".desktop"), of its AppStream data and of its icon, and the window's
/// class, by which a desktop matches the window to its menu entry.
inline constexpr char kKorvelAppId[] = "org.korvel.Korvel";
