#pragma once

// How a failed check shows Qt's text: quoted and readable rather than as raw bytes.
#include <ostream>

#include <QString>

// In QString's own namespace (the global one unless Qt was built in a namespace of its own),
// where the test library looks for it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
