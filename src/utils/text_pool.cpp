#include "utils/text_pool.h"

namespace orvel {
namespace {

/// Cheap, and spread enough over ids, fingerprints and references, which end in varied characters.
size_t placeInFront(const QString& text, size_t frontSize) {
    const auto size = static_cast<size_t>(text.size());
    return (size * 31 + text.back().unicode() * 7 + text.at(text.size() / 2).unicode()) &
           (frontSize - 1);
}

} // namespace

QString TextPool::shared(QString text) {
    if (text.isEmpty()) {
        return text;
    }
    Front* front = frontOfThisThread();
    if (!front) {
        return pooled(std::move(text));
    }
    QString& recent = front->recent[placeInFront(text, Front::size)];
    if (recent != text) {
        recent = pooled(std::move(text));
    }
    return recent;
}

TextPool::Front* TextPool::frontOfThisThread() {
    static_assert((Front::size & (Front::size - 1)) == 0);
    const std::thread::id self = std::this_thread::get_id();
    // A front is never given up, so a thread's own comes before any free one.
    for (Front& front : _fronts) {
        std::thread::id owner = front.owner.load(std::memory_order_acquire);
        if (owner == self) {
            return &front;
        }
        if (owner == std::thread::id() &&
            front.owner.compare_exchange_strong(owner, self, std::memory_order_acq_rel)) {
            return &front;
        }
    }
    return nullptr;
}

QString TextPool::pooled(QString text) {
    const std::lock_guard lock(_lock);
    return *_texts.insert(std::move(text));
}

} // namespace orvel
