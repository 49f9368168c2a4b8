#include "utils/text_pool.h"

#include <mutex>

namespace orvel {

QString TextPool::shared(QString text) {
    if (text.isEmpty()) {
        return text;
    }
    {
        const std::shared_lock reading(_lock);
        if (const auto held = _texts.constFind(text); held != _texts.cend()) {
            return *held;
        }
    }
    const std::unique_lock writing(_lock);
    return *_texts.insert(std::move(text));
}

QString TextPool::sharedUtf8(std::string_view utf8) {
    if (utf8.empty()) {
        return QString::fromUtf8(QByteArrayView(utf8.data(), 0));
    }
    {
        const std::shared_lock reading(_lock);
        if (const auto held = _byUtf8.find(utf8); held != _byUtf8.end()) {
            return held->second;
        }
    }
    QString text = QString::fromUtf8(QByteArrayView(utf8.data(), std::ssize(utf8)));
    const std::unique_lock writing(_lock);
    return _byUtf8.try_emplace(std::string(utf8), std::move(text)).first->second;
}

} // namespace orvel
