/*
 * Lays out Form1's controls in twips. ControlGeometry keeps each control's place in single
 * precision and rejects a negative width or height with PlatformError. Form1Layout::resize runs
 * nine steps under resumeNext, and later steps read values that earlier steps stored, so their
 * order matters. The splitter handlers hide the player and the logo on press, and while
 * booDragging is set they shift the list's edge and the splitter by the pointer offset and rerun
 * the pass. On release they show both again.
 */
#include "main_window/layout.h"

#include <QString>

#include "main_window/layout_constants.h"
#include "platform/platform_error.h"
#include "platform/resume_next.h"

namespace {
// Throws before anything is stored, so a rejected size leaves the control as it was; zero passes.
void rejectNegative(const char *what, double value)
{
    if (value < 0)
        throw PlatformError(QStringLiteral("invalid %1: %2 twips").arg(what).arg(value));
}
} // namespace

void ControlGeometry::setLeft(double left)
{
    // Left and top take no check: a negative place is stored as given.
    m_left = static_cast<float>(left);
}

void ControlGeometry::setTop(double top)
{
    m_top = static_cast<float>(top);
}

void ControlGeometry::setWidth(double width)
{
    rejectNegative("width", width);
    m_width = static_cast<float>(width);
}

void ControlGeometry::setHeight(double height)
{
    rejectNegative("height", height);
    m_height = static_cast<float>(height);
}

void ControlGeometry::move(double left, double top, double width, double height)
{
    // Both checks run before any field is written, so a rejected move changes none of the four
    // values.
    rejectNegative("width", width);
    rejectNegative("height", height);
    m_left = static_cast<float>(left);
    m_top = static_cast<float>(top);
    m_width = static_cast<float>(width);
    m_height = static_cast<float>(height);
}

// Each step reads its values into locals first, in a fixed order, and evaluates in double
// precision; the setters store the result in single precision.
void Form1Layout::resize()
{
    resumeNext(
        "Form1_Resize",
        [this] {
            // With the design values (W 10740, H 8715, list width 2775, status bar 255, toolbar
            // 555), the player gets width 10740-20-2775=7945 and height
            // 8715-255-555-1100-270=6535.
            const double playerLeft = List1.width();
            const double statusHeight = StatusBar1.height();
            const double toolbarHeight = Toolbar1.height();
            const double listWidth = List1.width();
            const double w = W;
            const double h = H;
            // Only the upper toolbar is deducted; the player starts at the banner's bottom.
            MediaPlayer1.move(
                playerLeft, kBannerBottomTwips, w - kPlayerRightSlackTwips - listWidth,
                h - statusHeight - toolbarHeight - kPlayerHeightSlackTwips - kBannerHeightTwips);
        },
        [this] {
            const double listTop = List1.top();
            const double h = H;
            // With the design values: 8715-(1305+950)=6460.
            List1.setHeight(h - (listTop + kList1BottomSlackTwips));
        },
        [this] { MediaPlayer1.setLeft(rightOfSplitter()); },
        [this] { MediaPlayer1.setWidth(widthRightOfSplitter(kRightMarginTwips)); },
        [this] { Text1.setLeft(rightOfSplitter()); },
        [this] { Text1.setWidth(widthRightOfSplitter(kRightMarginTwips)); },
        [this] {
            // Reads the player's place as the steps above left it. With the design values the
            // player sits at 2815 and is 7785 wide, so the logo's left is 7785/2-4785/2+2815=4315.
            const double logoWidth = Picture1.width();
            const double playerLeft = MediaPlayer1.left();
            const double playerWidth = MediaPlayer1.width();
            Picture1.setLeft(playerWidth / 2 - logoWidth / 2 + playerLeft);
        },
        [this] {
            const double logoHeight = Picture1.height();
            const double playerTop = MediaPlayer1.top();
            const double playerHeight = MediaPlayer1.height();
            Picture1.setTop(playerHeight / 2 - logoHeight / 2 + playerTop - kLogoAboveCentreTwips);
        },
        [this] {
            const double bannerLeft = Text1.left();
            const double w = W;
            // Overrides the width from the sixth step with the banner's own margin:
            // 10740-2815-130=7795 with the design values.
            Text1.setWidth(w - bannerLeft - kBannerRightMarginTwips);
        });
}

double Form1Layout::rightOfSplitter() const
{
    const double listWidth = List1.width();
    const double splitterWidth = Label1.width();
    const double listLeft = List1.left();
    // Design values: 0+2775+40=2815.
    return listLeft + listWidth + splitterWidth;
}

double Form1Layout::widthRightOfSplitter(double margin) const
{
    const double listLeft = List1.left();
    const double listWidth = List1.width();
    const double splitterWidth = Label1.width();
    const double w = W;
    return w - listLeft - listWidth - splitterWidth - margin;
}

void Form1Layout::label1MouseDown()
{
    booDragging = true;
    MediaPlayer1.setVisible(false);
    Picture1.setVisible(false);
}

void Form1Layout::label1MouseMove(float x)
{
    // A move without a preceding press on the splitter does nothing.
    if (!booDragging)
        return;
    // The same x moves the list's edge and the splitter; when the list's width is rejected
    // the splitter still moves, and the two part company.
    resumeNext(
        "Label1_MouseMove", [this, x] { List1.setWidth(double(List1.width()) + x); },
        [this, x] { Label1.setLeft(double(Label1.left()) + x); },
        [this] { MediaPlayer1.setLeft(rightOfSplitter()); },
        // Unlike the layout pass, no margin here; the pass below sets it again.
        [this] { MediaPlayer1.setWidth(widthRightOfSplitter(0)); }, [this] { resize(); });
}

void Form1Layout::label1MouseUp()
{
    // Visibility comes back wherever the splitter ended, even if a step of the move was rejected.
    booDragging = false;
    MediaPlayer1.setVisible(true);
    Picture1.setVisible(true);
}
