#pragma once

// The main window's measures in twips: its design-time client area, and the fixed places and
// margins the layout pass works from. The widget layer sizes the window and its toolbars
// from the same numbers.

/// The client area at design time (the menu bar lies outside it).
inline constexpr int kClientWidthTwips = 10740;
inline constexpr int kClientHeightTwips = 8715;

/// Each toolbar's height; the lower one reaches down to the list's top edge.
inline constexpr int kToolbarHeightTwips = 555;
/// The playlist's top edge, fixed: below both toolbars.
inline constexpr int kList1TopTwips = 1305;

/// The banner's top edge and height, fixed; the player starts at its bottom edge.
inline constexpr int kBannerTopTwips = 1320;
inline constexpr int kBannerHeightTwips = 270;
inline constexpr int kBannerBottomTwips = kBannerTopTwips + kBannerHeightTwips;

/// The status bar's height at design time.
inline constexpr int kStatusBarHeightTwips = 255;

/// What the first step of the layout pass leaves free of the window's outer size: a strip
/// right of the player, and below it room for the frame, the caption, the menu bar and the
/// lower toolbar (the upper toolbar, the status bar and the banner are deducted by
/// their own heights).
inline constexpr int kPlayerRightSlackTwips = 20;
inline constexpr int kPlayerHeightSlackTwips = 1100;
/// What the list leaves free of the window's outer height below its top edge.
inline constexpr int kList1BottomSlackTwips = 950;
/// The margin right of the player inside the outer width (and of the banner, until the
/// pass's last step gives it its own).
inline constexpr int kRightMarginTwips = 140;
inline constexpr int kBannerRightMarginTwips = 130;
/// How far the logo's centre sits above the player's centre.
inline constexpr int kLogoAboveCentreTwips = 40;
