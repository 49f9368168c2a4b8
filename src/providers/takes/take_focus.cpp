/*
 * Keeps the take being refined as an id alone and looks it up in the table on each read, so a
 * reader gets the stored state, or nothing once the table no longer finds that id.
 */
#include "providers/takes/take_focus.h"

#include "providers/comments/comment_store.h"
#include "providers/store/store_context.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_table.h"

namespace orvel {

TakeFocus::TakeFocus(StoreCore& core, StoreContext& context, const TakeTable& table,
                     CommentStore& comments)
    : _core(core), _context(context), _table(table), _comments(comments) {}

std::optional<TranslationRecording> TakeFocus::refineRecording() const {
    const TranslationRecording* take = _refineTakeId ? _table.find(*_refineTakeId) : nullptr;
    return take ? std::make_optional(*take) : std::nullopt;
}

void TakeFocus::setRefineRecording(const std::optional<TranslationRecording>& take) {
    const auto id = take ? std::make_optional(take->id) : std::nullopt;
    // The exchange stores the new id and returns the old one, so choosing the same take again,
    // even with other fields changed, sends no notice.
    if (std::exchange(_refineTakeId, id) != id) {
        _core.notify(Topic::takeSelection);
    }
}

void TakeFocus::selectForRefine(const TranslationRecording& take) {
    const StoreCore::Batch batch(_core);
    setRefineRecording(take);
    if (!_context.collectionScope()) {
        _comments.markRefineCommentsViewed(take.id);
    }
}

void TakeFocus::forget(const QString& takeId) {
    if (_refineTakeId == takeId) {
        setRefineRecording(std::nullopt);
    }
}

void TakeFocus::clear() {
    _refineTakeId.reset();
}

} // namespace orvel
