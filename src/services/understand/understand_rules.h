#pragma once

#include "models/takes/translation_recording.h"
#include "providers/settings/settings_store.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

/// The two places the study view is shown in.
struct UnderstandViewOptions {
    /// The stage tab that hosts the view; it enters the playback owner id.
    int hostTab = tabIndex::understand;
    /// A panel inside another screen: no bar of its own, as tall as its content, and nothing at all
    /// while no passage is chosen.
    bool embedded = false;
    /// Only the references that the user pinned, and nothing that cannot be pinned.
    bool pinnedOnly = false;
    bool showPassageHeader = true;

    /// The study tab of the shell.
    [[nodiscard]] static UnderstandViewOptions stageTab();
    /// The pinned references beside a take on the Refine tab.
    [[nodiscard]] static UnderstandViewOptions refinePanel();
};

/// The sections of the study list, top to bottom.
enum class UnderstandSection {
    imageStrip,
    explanationGroup,
    noResources,
    pinnedExplanation,
    sources,
    bibles,
    studyGuides,
    translatorNotes,
    translationNotes,
    keyTerms,
    translationWords,
    dictionary,
    studyGuideMedia,
};

/// What decides which sections the list holds for a passage.
struct UnderstandSectionInputs {
    bool pinnedOnly = false;
    /// The active project studies an ancient text; other projects see only their sources.
    bool ancient = false;
    bool viewingCollection = false;
    /// The passage has pictures of the user's own, and they may be shown here.
    bool showImages = false;
    /// Sources that are shown (in the pinned-only list, the pinned ones).
    bool hasSources = false;
    bool hasDeletedSources = false;
    bool showNoResources = false;
    bool explanationPinned = false;
    int visibleBibles = 0;
    int guidePericopes = 0;
    int visibleTranslatorNoteGroups = 0;
    int visibleTranslationNoteGroups = 0;
    int translationWords = 0;
    int dictionaryEntries = 0;
};

/// The sections to show, in their order.
[[nodiscard]] QList<UnderstandSection> understandSections(const UnderstandSectionInputs& inputs);

/// The active project, or "__global__" when none is active.
[[nodiscard]] QString understandScopeKey(const QString& activeProjectId);

/// What the view remembers of the passage and project it last showed.
struct UnderstandViewKeys {
    std::optional<QString> viewKey;
    std::optional<QString> scopeKey;
    std::optional<QString> pericopeId;
};

/// A move to another passage or project.
struct UnderstandViewChange {
    /// The scope under which the card that was playing is kept.
    QString previousScope;
    /// Another passage of the same project: every card of the project starts afresh.
    bool clearScope = false;
};

/// Records the passage and project now shown in `keys`, and says what changed; none when they are
/// the ones shown before.
[[nodiscard]] std::optional<UnderstandViewChange>
followUnderstandView(UnderstandViewKeys& keys, const QString& scope,
                     const std::optional<QString>& pericopeId);

/// The take's label and, when it is not the shown passage, its own passage.
[[nodiscard]] QString sourceRecordingSubtitleForDisplay(const TranslationRecording& take,
                                                        const QString& selectedIndexReference,
                                                        const QString& uiLanguage);

} // namespace orvel
