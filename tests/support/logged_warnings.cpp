/*
 * Collects warnings of one category by replacing Qt's message handler for as long as an object
 * lives. The handler is a plain function without state of its own, so category and lines sit in
 * one static record, guarded by a mutex because messages can come from several threads.
 */
#include "support/logged_warnings.h"

#include <QMutex>

namespace orvel::test {
namespace {

struct Kept {
    QMutex mutex;
    QByteArray category;
    QStringList lines;
};

Kept& kept() {
    static Kept instance;
    return instance;
}

void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Kept& all = kept();
    const QMutexLocker lock(&all.mutex);
    // Anything else is dropped, not passed to the previous handler, so other messages are not
    // printed meanwhile.
    if (type == QtWarningMsg && context.category && all.category == context.category) {
        all.lines.append(message);
    }
}

} // namespace

LoggedWarnings::LoggedWarnings(QByteArray category) {
    {
        // The record is set up before the handler goes in, so no message meets the category or
        // lines of an earlier object.
        const QMutexLocker lock(&kept().mutex);
        kept().category = std::move(category);
        kept().lines.clear();
    }
    _previous = qInstallMessageHandler(&keep);
}

LoggedWarnings::~LoggedWarnings() {
    qInstallMessageHandler(_previous);
}

QStringList LoggedWarnings::lines() const {
    const QMutexLocker lock(&kept().mutex);
    return kept().lines;
}

} // namespace orvel::test
