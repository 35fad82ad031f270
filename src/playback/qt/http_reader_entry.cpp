// The entry point of korvel-http.so: the program finds it with dlsym (kHttpReaderEntry).

#include "playback/qt/http_reader.h"

extern "C" __attribute__((visibility("default"))) HttpRead *
korvel_http_reader_1(const QUrl &url, const HttpReadLimits &limits)
{
    return new HttpReader(url, limits);
}

// A changed name in http_reading.h without this file following would load a module that
// nobody can call.
static_assert(sizeof(kHttpReaderEntry) == sizeof("korvel_http_reader_1"));
