#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Lets GoogleTest show Qt's strings as text in failure messages.

inline std::ostream& operator<<(std::ostream& stream, const QString& text) {
    return stream << text.toStdString();
}

inline void PrintTo(const QString& text, std::ostream* stream) {
    *stream << '"' << text << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* stream) {
    *stream << '"' << bytes.toPercentEncoding(" ").toStdString() << '"';
}
