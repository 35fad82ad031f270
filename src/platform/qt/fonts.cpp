#include "platform/qt/fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {
QString firstInstalled(const QStringList &families)
{
    for (const QString &family : families) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return QString();
}
} // namespace

void useLatinAndJapaneseFaces()
{
    // Under a Japanese locale the generic sans-serif face is the Japanese one, which then
    // draws the Latin letters of every name too. A Latin face comes first; characters it
    // lacks fall back to the Japanese face, and to the system's choice after that.
    // DejaVu Sans comes with fontconfig on Debian; the IPA fonts are installed for the menus.
    const QString latin =
        firstInstalled({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                        QStringLiteral("Liberation Sans")});
    const QString japanese =
        firstInstalled({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                        QStringLiteral("Noto Sans CJK JP")});
    QStringList families;
    for (const QString &family : {latin, japanese}) {
        if (!family.isEmpty())
            families << family;
    }
    if (families.isEmpty())
        return;
    QFont font = QApplication::font();
    font.setFamilies(families);
    QApplication::setFont(font);
}
