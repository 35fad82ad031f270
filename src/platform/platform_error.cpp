/*
 * Hands the message to std::runtime_error as a standard string.
 */
#include "platform/platform_error.h"

PlatformError::PlatformError(const QString &message) : std::runtime_error(message.toStdString()) {}
