#pragma once

#include <QByteArray>

#include <ctime>

namespace orvel::test {

/// Puts the process in the time zone given, as a POSIX "TZ" value, for as long as it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : _previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        _previous.isEmpty() ? qunsetenv("TZ") : qputenv("TZ", _previous);
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray _previous;
};

} // namespace orvel::test
