#pragma once

// How a failed check shows Qt's text: quoted and readable rather than as raw bytes.
#include <ostream>

#include <QString>

// In QString's own (the global) namespace, where the test library looks for it.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
