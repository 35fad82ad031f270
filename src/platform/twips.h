#pragma once

#include <cmath>

// The window's positions are kept in twips; the screen works in device-independent pixels,
// and Qt's high-DPI scaling takes it from there.
inline constexpr double kTwipsPerPixel = 15.0;

inline int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline float pixelsToTwips(int pixels)
{
    return static_cast<float>(pixels * kTwipsPerPixel);
}
