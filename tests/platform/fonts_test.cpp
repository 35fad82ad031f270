// The application's font draws each script in a face made for it. Run under a Japanese
// locale for fontconfig, where the generic face is the Japanese one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "platform/qt/fonts.h"

namespace {

QStringList familiesOf(const QTextLayout &layout, int from, int length)
{
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns(from, length))
        families << run.rawFont().familyName();
    return families;
}

TEST(Fonts, LatinInALatinFaceAndJapaneseInAJapaneseOne)
{
    useLatinAndJapaneseFaces();
    const QString name = QStringLiteral("映像 サンプル.mpg");
    QTextLayout layout(name, QApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();

    const QStringList japanese = familiesOf(layout, 0, 2);
    const QStringList latin = familiesOf(layout, int(name.indexOf(QLatin1String("mpg"))), 3);
    ASSERT_FALSE(japanese.isEmpty());
    ASSERT_FALSE(latin.isEmpty());
    for (const QString &family : japanese)
        EXPECT_TRUE(family.startsWith(QLatin1String("IPA"))) << family.toStdString();
    for (const QString &family : latin)
        EXPECT_FALSE(family.startsWith(QLatin1String("IPA"))) << family.toStdString();
}

} // namespace
