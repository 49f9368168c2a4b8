/*
 * Wraps the box of a deleted take in a row of the take list, where setEntry() hands the take to
 * the box and fills the source tag that the row shares with it.
 */
#include "screens/translate/deleted_take_row.h"

#include "screens/translate/translate_context.h"
#include "services/translate/take_list.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/pills.h"
#include "views/kit/layout/flex_layout.h"
#include "views/takes/deleted_take_box.h"

namespace orvel {

// Members are initialised in the order of their declaration, so the tag must stay declared before
// the box that receives it.
DeletedTakeRow::DeletedTakeRow(const TranslateContext& app, QString takeId)
    : _source(new Tag({.icon = Icon::Layers,
                       .color = colors::onSurface,
                       .fill = colors::transparent,
                       .style = type::labelSmall.italic(),
                       .iconSize = 12,
                       .padding = 0})),
      _box(new DeletedTakeBox(app, std::move(takeId), _source)) {
    setLayout(column({.maxWidth = readingWidth}, {padded({16, 3}, _box)}));
    makeGroup(*this);
}

QWidget* DeletedTakeRow::keyboardEntry() const {
    return _box->restoreButton();
}

void DeletedTakeRow::setEntry(const TakeListEntry& entry) {
    _source->setText(entry.sourceLabel);
    // An entry without a source label shows no tag.
    setShown(*_source, !entry.sourceLabel.isEmpty());
    _box->setTake(entry.take);
    setAccessibleName(_box->readerName(entry.sourceLabel, entry.readerPlace));
}

} // namespace orvel
