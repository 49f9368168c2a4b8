/*
 * A blank widget holds the place of rows not listed yet, and its first paint after `setStandIn`
 * queues one call of `_onShown`.
 */
#include "views/understand/listing_tail.h"

#include "utils/literals.h"

#include <QMetaObject>

namespace orvel {

void ListingTail::setStandIn(int height) {
    setMinimumHeight(height);
    // The same widget can stand in for a later batch: its next paint asks again, while further
    // repaints do not.
    _asked = false;
}

void ListingTail::paintEvent(QPaintEvent*) {
    if (!std::exchange(_asked, true)) {
        // Not while painting: the rows listed change the layout.
        QMetaObject::invokeMethod(this, _onShown, Qt::QueuedConnection);
    }
}

void endInTail(QList<LanguageRow>& rows, qsizetype listed,
               const std::function<int(const LanguageRow&)>& heightOf) {
    if (rows.size() <= listed) {
        return;
    }
    int height = 0;
    for (const LanguageRow& item : rows.mid(listed)) {
        height += heightOf(item);
    }
    rows.resize(listed);
    rows.append({.kind = LanguageRow::Kind::tail, .key = u"tail"_s, .height = height});
}

} // namespace orvel
