#include "utils/text_pool.h"

namespace orvel {

QString TextPool::shared(QString text) {
    if (text.isEmpty()) {
        return text;
    }
    const std::lock_guard lock(_lock);
    return *_texts.insert(std::move(text));
}

} // namespace orvel
