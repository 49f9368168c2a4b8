/*
 * Picks a slice by the text's hash and holds that slice's lock through lookup and insertion, so
 * equal texts given to the same method share one entry.
 */
#include "utils/text_pool.h"

#include <QHash>

namespace orvel {

QString TextPool::shared(QString text) {
    if (text.isEmpty()) {
        return text;
    }
    Slice& slice = _slices[qHash(text) % sliceCount];
    const std::lock_guard lock(slice.lock);
    // When an equal text is already held, insert keeps it and returns that one.
    return *slice.texts.insert(std::move(text));
}

QString TextPool::sharedUtf8(std::string_view utf8) {
    if (utf8.empty()) {
        return QString::fromUtf8(QByteArrayView(utf8));
    }
    Slice& slice = _slices[BytesHash()(utf8) % sliceCount];
    const std::lock_guard lock(slice.lock);
    // Looks up by view, so a hit allocates no key.
    if (const auto held = slice.byUtf8.find(utf8); held != slice.byUtf8.end()) {
        return held->second;
    }
    QString text = QString::fromUtf8(QByteArrayView(utf8));
    return slice.byUtf8.emplace(std::string(utf8), std::move(text)).first->second;
}

} // namespace orvel
