#pragma once

#include "models/articles/dictionary_entry.h"
#include "models/content_text/notes_text_cache.h"
#include "models/guides/fia_records.h"
#include "models/notes/otn_records.h"
#include "models/notes/translation_note_records.h"
#include "models/passages/pericope.h"
#include "models/passages/scripture_passage.h"
#include "models/references/reference_audio.h"
#include "providers/takes/take_queries.h"
#include "services/readers/notes/notes_text_reading.h"
#include "services/understand/understand_rules.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace orvel {

class AppLocalizations;
class NotesPreparation;
class OrvelAppState;
struct InstalledContent;

/// What the study list shows for the selected passage, as found in the installed content and the
/// takes. Lists that the pinned-only panel filters hold only what it shows.
struct UnderstandPassageContent {
    Pericope pericope;
    QString indexReference;
    bool ancient = false;
    QList<ScripturePassage> biblePassages;
    QList<FiaPericope> guidePericopes;
    /// Groups with text to read.
    QList<OtnNoteGroup> translatorNoteGroups;
    QList<TranslationNoteGroup> translationNoteGroups;
    /// Notes too long to read on the window's thread, left out until their texts are known.
    QList<NotesTextRequest> pendingNotesTexts;
    QList<DictionaryEntry> translationWords;
    QList<DictionaryEntry> dictionaryEntries;
    /// Each shown source take, and the reference that it is registered as.
    TakeList sources;
    QList<ReferenceAudio> sourceReferences;
    TakeList deletedSources;
    bool showImages = false;
    QList<UnderstandSection> sections;
    /// What the passage offers the Translate tab, whatever the list shows.
    QList<ReferenceAudio> references;
    /// The assistant's explanation of the passage, when one is shown.
    std::optional<ReferenceAudio> explanation;
};

/// The readers and the state in which the content of a passage is found.
struct PassageContentSources {
    const InstalledContent& readers;
    OrvelAppState& state;
    /// Converts the texts of the passage's notes once for the passage and language.
    NotesTextCache& notesText;
    /// Groups the passage's notes, and keeps them grouped: notes too many for the window's thread
    /// are left out until a worker has grouped them.
    NotesPreparation& notesPreparation;
    const AppLocalizations& l10n;
};

struct PassageContentOptions {
    /// Only what the user pinned, as beside a take on the Refine tab.
    bool pinnedOnly = false;
    /// Which of the passage's explanations shows depends on the connection.
    bool isOnline = true;
};

/// What the study list shows for `pericope`, and every reference it offers the Translate tab.
[[nodiscard]] UnderstandPassageContent findPassageContent(const PassageContentSources& sources,
                                                          const Pericope& pericope,
                                                          PassageContentOptions options);

/// The reference that a group of notes stands for, pins and is registered as.
[[nodiscard]] ReferenceAudio notesReference(const OtnNoteGroup& group, NotesTextCache& texts);
[[nodiscard]] ReferenceAudio notesReference(const TranslationNoteGroup& group,
                                            NotesTextCache& texts);

} // namespace orvel
