#pragma once

#include "main_window/layout_constants.h"

/// The container properties of one control in twips, held in single precision as the
/// window package keeps them. Setting a negative width or height is rejected with
/// PlatformError and leaves the control as it was.
class ControlGeometry {
public:
    constexpr ControlGeometry() = default;
    constexpr ControlGeometry(float left, float top, float width, float height)
        : m_left(left), m_top(top), m_width(width), m_height(height)
    {}

    float left() const { return m_left; }
    float top() const { return m_top; }
    float width() const { return m_width; }
    float height() const { return m_height; }
    bool isVisible() const { return m_visible; }

    // The setters take the double-precision result of a formula and store it in single
    // precision.
    void setLeft(double left);
    void setTop(double top);
    void setWidth(double width);
    void setHeight(double height);
    void setVisible(bool visible) { m_visible = visible; }
    /// Sets all four at once; a negative width or height rejects the whole move.
    void move(double left, double top, double width, double height);

private:
    float m_left = 0;
    float m_top = 0;
    float m_width = 0;
    float m_height = 0;
    bool m_visible = true;
};

/// The part of Form1 that follows the window's size, and the splitter `Label1` between the
/// playlist and the player. Plain geometry: the widget layer feeds in the window's outer
/// size and the bars' heights, runs a handler, then places the widgets from here.
struct Form1Layout {
    // Design-time places, relative to the client area.
    ControlGeometry List1{0, kList1TopTwips, 2775, 7080};
    ControlGeometry Label1{2755, 1080, 40, 7335};
    ControlGeometry MediaPlayer1{2745, 1560, 7995, 6495};
    ControlGeometry Text1{2800, kBannerTopTwips, 30000, kBannerHeightTwips};
    ControlGeometry Picture1{4680, 3120, 4785, 2280}; // the logo's own size, 319 x 152 px
    ControlGeometry Toolbar1{0, 0, kClientWidthTwips,
                             kToolbarHeightTwips}; // only its height is read
    ControlGeometry StatusBar1{0, kClientHeightTwips - kStatusBarHeightTwips, kClientWidthTwips,
                               kStatusBarHeightTwips}; // only its height is read

    /// The window's outer width and height (frame, caption and menu bar included).
    float W = kClientWidthTwips;
    float H = kClientHeightTwips;

    /// True from a button press on the splitter until its release.
    bool booDragging = false;

    /// Resize of Form1: the nine-step layout pass. Each step that a control rejects is
    /// reported on stderr and skipped, and the next one runs; the user sees nothing.
    void resize();

    /// MouseDown on the splitter: starts a drag and hides the player and the logo.
    void label1MouseDown();
    /// MouseMove on the splitter; x is the pointer's position in twips relative to the
    /// splitter's left edge (negative to its left). Moves the list's edge and the splitter
    /// by x while dragging, then lays the window out again; nothing when not dragging.
    void label1MouseMove(float x);
    /// MouseUp on the splitter: ends the drag and shows the player and the logo again.
    void label1MouseUp();

    /// What the player shows: the logo stands in for a picture and gives way to the
    /// player's own message.
    void setPlayerShows(bool picture, bool message) { m_logoAllowed = !picture && !message; }
    /// Whether the logo is to be seen: not while dragging, nor over a picture or a message.
    bool logoShown() const { return Picture1.isVisible() && m_logoAllowed; }

private:
    /// The left edge of what stands right of the splitter.
    double rightOfSplitter() const;
    /// The window's width less the list's and the splitter's, less margin.
    double widthRightOfSplitter(double margin) const;

    bool m_logoAllowed = true;
};
