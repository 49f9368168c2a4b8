#pragma once

#include "models/takes/translation_recording.h"

namespace orvel {

class CommentStore;
class StoreContext;
class StoreCore;
class TakeTable;

/// The take that the Refine tab works on. Changes notify `Topic::takeSelection`.
class TakeFocus {
public:
    TakeFocus(StoreCore& core, StoreContext& context, const TakeTable& table,
              CommentStore& comments);

    /// The take chosen for the Refine tab, as it is stored now.
    [[nodiscard]] std::optional<TranslationRecording> refineRecording() const;
    void setRefineRecording(const std::optional<TranslationRecording>& take);
    /// Chooses the take for the Refine tab, and marks its comments as seen.
    void selectForRefine(const TranslationRecording& take);
    /// Ends the choice when it is this take.
    void forget(const QString& takeId);

    /// Forgets the take without notifying.
    void clear();

private:
    StoreCore& _core;
    StoreContext& _context;
    const TakeTable& _table;
    CommentStore& _comments;
    std::optional<QString> _refineTakeId;
};

} // namespace orvel
