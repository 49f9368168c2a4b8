#include "utils/text_pool.h"

#include <QHash>

namespace orvel {

QString TextPool::shared(QString text) {
    if (text.isEmpty()) {
        return text;
    }
    Part& part = _parts[qHash(text) % partCount];
    const std::lock_guard lock(part.lock);
    return *part.texts.insert(std::move(text));
}

QString TextPool::sharedUtf8(std::string_view utf8) {
    if (utf8.empty()) {
        return QString::fromUtf8(QByteArrayView(utf8.data(), 0));
    }
    Part& part = _parts[BytesHash()(utf8) % partCount];
    const std::lock_guard lock(part.lock);
    if (const auto held = part.byUtf8.find(utf8); held != part.byUtf8.end()) {
        return held->second;
    }
    QString text = QString::fromUtf8(QByteArrayView(utf8.data(), std::ssize(utf8)));
    return part.byUtf8.emplace(std::string(utf8), std::move(text)).first->second;
}

} // namespace orvel
