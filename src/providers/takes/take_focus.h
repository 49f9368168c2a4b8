#pragma once

#include "models/takes/translation_recording.h"

namespace orvel {

class CommentStore;
class StoreContext;
class StoreCore;
class TakeTable;
struct Pericope;

/// The takes that one tab hands to another. Changes notify `Topic::takeSelection`.
class TakeFocus {
public:
    TakeFocus(StoreCore& core, StoreContext& context, const TakeTable& table,
              CommentStore& comments);

    /// The take chosen for the Refine tab, as it is stored now.
    [[nodiscard]] std::optional<TranslationRecording> refineRecording() const;
    void setRefineRecording(const std::optional<TranslationRecording>& take);
    /// Opens the take on the Refine tab, and marks its comments as seen.
    void selectForRefine(const TranslationRecording& take);
    /// Ends the choice when it is this take.
    void forget(const QString& takeId);

    /// Shows the Translate tab, which then opens a section of the take's text.
    void openVerseTextForRecording(const Pericope& pericope, const TranslationRecording& take,
                                   const QString& section);
    [[nodiscard]] const std::optional<TranslationRecording>& pendingVerseTextRecording() const {
        return _pendingVerseTextRecording;
    }
    /// "back_translation" or "transcription".
    [[nodiscard]] const QString& pendingVerseTextSection() const {
        return _pendingVerseTextSection;
    }
    /// Gives the waiting take once.
    [[nodiscard]] std::optional<TranslationRecording> takePendingVerseText();

    /// Forgets both takes without notifying.
    void clear();

private:
    StoreCore& _core;
    StoreContext& _context;
    const TakeTable& _table;
    CommentStore& _comments;
    std::optional<QString> _refineTakeId;
    std::optional<TranslationRecording> _pendingVerseTextRecording;
    QString _pendingVerseTextSection;
};

} // namespace orvel
