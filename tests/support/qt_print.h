#pragma once

// How a failed check shows Qt's text: quoted and readable rather than as raw bytes.
#include <ostream>

#include <QRect>
#include <QString>

// In QString's own namespace (the global one unless Qt was built in a namespace of its own),
// where the test library looks for it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << '(' << rect.x() << ", " << rect.y() << ' ' << rect.width() << 'x' << rect.height()
        << ')';
}
QT_END_NAMESPACE
