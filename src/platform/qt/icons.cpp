/*
 * Draws Korvel's icons in code instead of reading image files. glyphIcon wraps a key in a
 * GlyphIconEngine, which draws nothing until Qt asks for the icon. Its paint maps the asked
 * rectangle onto a 16 x 16 grid and hands the key to drawGlyph. Its pixmap renders through paint
 * and keeps the result in QPixmapCache under key, size and mode. KorvelStyle passes every standard
 * icon through to the desktop's style except the two toolbar extension buttons, which get the
 * "more" glyph. korvelWindowIcon draws its three pixmaps at once, with no engine behind them.
 */
#include "platform/qt/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPolygonF>
#include <QProxyStyle>

namespace {

// Glyphs are drawn on a 16 x 16 grid and scaled, so that one drawing serves every size.
void drawGlyph(QPainter &p, const QString &key)
{
    // Three shared colours: ink for plain shapes, accent for highlights, danger for delete and
    // mute crosses.
    const QColor ink(0x2f, 0x3b, 0x52);
    const QColor accent(0xe0, 0x8a, 0x1e);
    const QColor danger(0xc0, 0x39, 0x2b);
    // Shapes are plain fills unless a branch sets a pen; a branch that sets one sets it back to
    // NoPen if later shapes must stay unoutlined.
    p.setPen(Qt::NoPen);
    // Leaves its colour as the brush, so a drawRect after a triangle fills in that colour.
    auto triangle = [&](QPointF a, QPointF b, QPointF c, const QColor &colour) {
        p.setBrush(colour);
        p.drawPolygon(QPolygonF{a, b, c});
    };
    // A folder with a tab at its top left, from x 1 to 15 and y 4 to 14.
    auto folder = [&](const QColor &colour) {
        p.setBrush(colour);
        QPainterPath path;
        path.moveTo(1, 4);
        path.lineTo(6, 4);
        path.lineTo(7.5, 5.5);
        path.lineTo(15, 5.5);
        path.lineTo(15, 14);
        path.lineTo(1, 14);
        path.closeSubpath();
        p.drawPath(path);
    };
    // A key that matches no branch draws nothing, so an unknown key gives a transparent icon
    // rather than an error.
    if (key == QLatin1String("open")) {
        p.setBrush(QColor(0xf4, 0xf4, 0xf4));
        p.setPen(QPen(ink, 1));
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRect(QRectF(7, 6, 2, 6));
        p.drawRect(QRectF(5, 8, 6, 2));
    } else if (key == QLatin1String("many")) {
        folder(QColor(0xe8, 0xb8, 0x4a));
        p.setBrush(ink);
        p.drawRect(QRectF(7, 7.5, 2, 5));
        p.drawRect(QRectF(5.5, 9, 5, 2));
    } else if (key == QLatin1String("del") || key == QLatin1String("del2")) {
        p.setPen(QPen(danger, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        if (key == QLatin1String("del2")) {
            p.setPen(QPen(ink, 1.4));
            p.drawLine(QPointF(1, 15), QPointF(15, 15));
            p.drawLine(QPointF(1, 1), QPointF(15, 1));
        }
    } else if (key == QLatin1String("play")) {
        // The only glyph of the transport buttons with a colour of its own instead of ink.
        triangle({4, 2}, {4, 14}, {14, 8}, QColor(0x27, 0xae, 0x60));
    } else if (key == QLatin1String("pause")) {
        p.setBrush(ink);
        p.drawRect(QRectF(3.5, 2.5, 3.5, 11));
        p.drawRect(QRectF(9, 2.5, 3.5, 11));
    } else if (key == QLatin1String("stop")) {
        p.setBrush(ink);
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
    } else if (key == QLatin1String("close")) {
        triangle({2, 9}, {14, 9}, {8, 3}, ink);
        p.setBrush(ink);
        p.drawRect(QRectF(2, 11, 12, 2));
    } else if (key == QLatin1String("next")) {
        // Two triangles and a bar; the bar is filled with ink because the triangle lambda left ink
        // as the brush.
        triangle({2, 3}, {2, 13}, {8, 8}, ink);
        triangle({8, 3}, {8, 13}, {13, 8}, ink);
        p.drawRect(QRectF(13, 3, 1.8, 10));
    } else if (key == QLatin1String("back")) {
        // The mirror of next, with the bar at the left edge.
        triangle({14, 3}, {14, 13}, {8, 8}, ink);
        triangle({8, 3}, {8, 13}, {3, 8}, ink);
        p.drawRect(QRectF(1.2, 3, 1.8, 10));
    } else if (key == QLatin1String("size")) {
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRect(QRectF(4, 6, 6, 4));
    } else if (key == QLatin1String("volume") || key == QLatin1String("muted")) {
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{QPointF(1, 6), QPointF(4, 6), QPointF(8, 2.5), QPointF(8, 13.5),
                                QPointF(4, 10), QPointF(1, 10)});
        if (key == QLatin1String("muted")) {
            p.setPen(QPen(danger, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 5.5), QPointF(15, 10.5));
            p.drawLine(QPointF(15, 5.5), QPointF(10, 10.5));
        } else {
            p.setPen(QPen(ink, 1.3));
            p.setBrush(Qt::NoBrush);
            // Arc angles are in sixteenths of a degree: start -60 * 16 and span 120 * 16 draw from
            // -60° to +60°, so both waves open to the right.
            p.drawArc(QRectF(6, 4, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(6, 1.5, 9, 13), -60 * 16, 120 * 16);
        }
    } else if (key == QLatin1String("more")) {
        // The toolbars' overflow button: a double chevron.
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{QPointF(4, 4), QPointF(8, 8), QPointF(4, 12)});
        p.drawPolyline(QPolygonF{QPointF(9, 4), QPointF(13, 8), QPointF(9, 12)});
    } else if (key == QLatin1String("mark-playing")) {
        // The playlist's marks stand on the list's dark background as well as on a light
        // one: bright fills with a dark outline.
        p.setPen(QPen(QColor(0x14, 0x3d, 0x24), 0.8));
        // The playlist marks draw with their own fixed colours, not the ink and accent above.
        p.setBrush(QColor(0x3c, 0xd0, 0x70));
        p.drawPolygon(QPolygonF{QPointF(4, 2.5), QPointF(4, 13.5), QPointF(13.5, 8)});
    } else if (key == QLatin1String("mark-paused")) {
        p.setPen(QPen(QColor(0x14, 0x3d, 0x24), 0.8));
        p.setBrush(QColor(0x3c, 0xd0, 0x70));
        p.drawRect(QRectF(3.5, 3, 3.5, 10));
        p.drawRect(QRectF(9, 3, 3.5, 10));
    } else if (key == QLatin1String("mark-stopped")) {
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 0.8));
        p.setBrush(QColor(0xb0, 0xb8, 0xc0));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
    } else if (key == QLatin1String("mark-failed")) {
        p.setPen(QPen(QColor(0x5a, 0x2a, 0x00), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xf5, 0xa6, 0x23));
        // The warning triangle is outlined; the pen is then cleared so the exclamation mark inside
        // has no outline.
        p.drawPolygon(QPolygonF{QPointF(8, 1.5), QPointF(15, 14.5), QPointF(1, 14.5)});
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2a, 0x1a, 0x00));
        p.drawRect(QRectF(7.1, 5.5, 1.8, 5));
        p.drawEllipse(QRectF(7.1, 11.4, 1.8, 1.8));
    } else if (key == QLatin1String("propa")) {
        // A blue disc with a white dot and stem on it.
        p.setBrush(QColor(0x2e, 0x86, 0xc1));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7, 3.5, 2, 2));
        p.drawRect(QRectF(7, 6.5, 2, 6));
    }
}

/// Draws its glyph at whatever size is asked, when it is first shown: nothing is drawn (or
/// looked up) while the window is being built.
class GlyphIconEngine : public QIconEngine {
public:
    explicit GlyphIconEngine(const QString &key) : m_key(key) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The disabled look is the same drawing at 40 % opacity, not a greyed copy.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        // For a 24 x 24 rect the scale is 1.5, so grid point (16, 16) lands at (24, 24). A rect
        // that is not square stretches the glyph.
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        drawGlyph(*painter, m_key);
        // Undoes the translate, scale, opacity and antialiasing, so the caller's painter is left
        // as it was handed in.
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The mode is part of the key, so normal and disabled pixmaps of one size are separate
        // entries. The state is left out because drawGlyph ignores it.
        const QString cacheKey = QStringLiteral("korvel-glyph-%1-%2x%3-%4")
                                     .arg(m_key)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(int(mode));
        QPixmap pixmap;
        if (QPixmapCache::find(cacheKey, &pixmap))
            return pixmap;
        pixmap = QPixmap(size);
        // Starts transparent so everything outside the glyph's shapes shows what lies under the
        // icon.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        // The painter is ended before the pixmap is cached and returned.
        p.end();
        QPixmapCache::insert(cacheKey, pixmap);
        return pixmap;
    }

    // A copy of the icon gets an engine of its own with the same key, so it draws the same glyph.
    QIconEngine *clone() const override { return new GlyphIconEngine(m_key); }
    QString key() const override { return QStringLiteral("KorvelGlyph"); }

private:
    QString m_key;
};

} // namespace

QIcon glyphIcon(const QString &key)
{
    return QIcon(new GlyphIconEngine(key));
}

namespace {
/// The desktop's style with our own drawings for the standard icons the window shows from
/// its start: the style's own would be read from image files, and working out their format
/// loads every image plugin before the window can show.
class KorvelStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        // Only the toolbar overflow buttons are replaced, in either orientation.
        if (icon == SP_ToolBarHorizontalExtensionButton ||
            icon == SP_ToolBarVerticalExtensionButton)
            return glyphIcon(QStringLiteral("more"));
        // Every other standard icon is the desktop style's own.
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};
} // namespace

QStyle *korvelStyle()
{
    // A new style on each call; QApplication::setStyle takes ownership of the style it is given.
    return new KorvelStyle;
}

QIcon korvelWindowIcon()
{
    QIcon icon;
    // One pixmap per size; QIcon chooses among the added pixmaps by the size asked.
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The same 16-unit grid as the glyphs, so at 48 pixels each unit is 3 pixels.
        p.scale(size / 16.0, size / 16.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1d, 0x2b, 0x53));
        // Inset half a unit so the rounded edges stay inside the pixmap.
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setBrush(QColor(0xf0, 0xa0, 0x30));
        p.drawPolygon(QPolygonF{QPointF(5.5, 3.5), QPointF(5.5, 12.5), QPointF(12.5, 8)});
        icon.addPixmap(pixmap);
    }
    return icon;
}
