#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace orvel::test {

/// The warnings logged in one category on the thread of the test while this lives. Only one may
/// live at a time.
class LoggedWarnings {
public:
    explicit LoggedWarnings(QByteArray category);
    LoggedWarnings(const LoggedWarnings&) = delete;
    LoggedWarnings& operator=(const LoggedWarnings&) = delete;
    ~LoggedWarnings();

    [[nodiscard]] QStringList lines() const;

private:
    QtMessageHandler _previous;
};

} // namespace orvel::test
