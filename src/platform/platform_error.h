#pragma once

#include <stdexcept>

#include <QString>

/// The one failure type of Korvel: a platform operation (a control, the engine, a desktop
/// service) that could not do what it was asked. Carries a message for the log.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};
