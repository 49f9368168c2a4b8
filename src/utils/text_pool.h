#pragma once

#include <QSet>
#include <QString>

#include <mutex>

namespace orvel {

/// Hands out one shared copy of each text, so that records read together that repeat a text (the
/// project that thousands of takes belong to, their authors) hold it once. Safe to use from
/// several threads at once.
class TextPool {
public:
    [[nodiscard]] QString shared(QString text);

private:
    std::mutex _lock;
    QSet<QString> _texts;
};

} // namespace orvel
