#pragma once

#include "models/content_text/notes_text_cache.h"
#include "models/guides/fia_records.h"
#include "models/notes/otn_records.h"
#include "models/references/reference_audio.h"
#include "providers/takes/take_queries.h"
#include "services/readers/notes/notes_preparation.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace orvel {

class AppLocalizations;
class BibleService;
class ContentBundleFingerprints;
class FiaContentService;
class OrvelAppState;
class OtnContentService;
class ResourceStorageState;
class TranslationNotesService;

/// The player's height above the recorder in a narrow window.
constexpr int referencePlayerHeightCap = 240;
constexpr int referenceSelectorHeight = 48;
/// What the recorder keeps below the player at the least.
constexpr int recorderMinimumHeight = 96;

/// How high the player above the recorder may be; unbounded heights give the cap.
[[nodiscard]] int referenceHeightCapForStack(bool selectorShown,
                                             std::optional<double> availableHeight);

/// One per key, at the place of the first and with the content of the last.
[[nodiscard]] QList<ReferenceAudio> dedupeReferenceAudios(const QList<ReferenceAudio>& references);

/// The pinned references in order, then every take of the passage.
[[nodiscard]] QList<ReferenceAudio>
filterReferenceAudiosForTranslate(const QList<ReferenceAudio>& references,
                                  const std::function<bool(const ReferenceAudio&)>& isPinned);

[[nodiscard]] ReferenceAudio
buildScriptureReferenceAudio(const ScripturePassage& passage,
                             const std::optional<BibleTranslationInfo>& info);
/// One per text step of each guide, in order; a step without its recording is read aloud.
[[nodiscard]] QList<ReferenceAudio> buildFiaReferenceAudios(const QList<FiaPericope>& pericopes);

/// What a source take is called: its project, label and passage, as far as they are known.
struct SourceNaming {
    QString projectName;
    QString formattedReference;
    /// For a take from no project.
    QString resourcesLabel;
};
[[nodiscard]] ReferenceAudio sourceReferenceAudio(const TranslationRecording& take,
                                                  const SourceNaming& naming);

/// The passage's other takes; one without a name is named by its place among the live takes.
[[nodiscard]] QList<ReferenceAudio> recordingReferenceAudios(const TakeList& takes,
                                                             const QString& editingTakeId,
                                                             const AppLocalizations& l10n);

/// The content that references are made from. A reader that is not there offers nothing.
struct TranslateReferenceReaders {
    BibleService* bible = nullptr;
    FiaContentService* guides = nullptr;
    OtnContentService* otn = nullptr;
    TranslationNotesService* translationNotes = nullptr;
    const ResourceStorageState* storage = nullptr;
    ContentBundleFingerprints* fingerprints = nullptr;
};

/// Composes what can be listened to above the recorder: affirmed sources, scripture in every
/// installed translation, the guide's steps, both kinds of notes, and the passage's other takes,
/// offered as the user has pinned them. Keeps the readers on the interface language.
class TranslateReferences final : public QObject {
    Q_OBJECT

public:
    TranslateReferences(OrvelAppState& state, TranslateReferenceReaders readers);

    [[nodiscard]] const TranslateReferenceReaders& readers() const { return _readers; }

    /// Offers the references for the selected passage, and gives them.
    QList<ReferenceAudio> compose(const QString& editingTakeId, const AppLocalizations& l10n);
    /// Reloads what content changes on disk require; on entering the tab.
    void reloadReferenceServices();

signals:
    /// A reader has loaded: compose again.
    void contentChanged();

private:
    [[nodiscard]] QList<ReferenceAudio> scriptureReferences(const QString& indexReference) const;
    [[nodiscard]] QList<ReferenceAudio> otnReferences(const QString& indexReference);
    [[nodiscard]] QList<ReferenceAudio> translationNotesReferences(const QString& indexReference);
    void ensureReaderLanguages(const QString& indexReference);
    [[nodiscard]] QCoro::Task<> follow(const QObject* reader, QCoro::Task<> load);
    [[nodiscard]] QCoro::Task<> reload();

    OrvelAppState& _state;
    TranslateReferenceReaders _readers;
    QString _fiaLanguage;
    QString _otnLanguage;
    QString _translationNotesLanguage;
    NotesTextCache _notesText;
    /// The notes that the latest references left out until their texts are read.
    QList<NotesTextRequest> _pendingNotesTexts;
    NotesPreparation _notesPreparation{_notesText};
    /// The readers that are being brought to a language, so that no second load is started.
    QSet<const QObject*> _syncing;
};

} // namespace orvel
