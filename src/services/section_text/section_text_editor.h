#pragma once

#include "models/takes/translation_recording.h"
#include "models/term_marks/term_marks_by_verse.h"
#include "services/section_text/section_dictation.h"
#include "services/section_text/section_marking.h"
#include "services/section_text/section_playback.h"
#include "services/section_text/section_text_transfer.h"
#include "services/section_text/section_texts.h"

namespace orvel {

class OrvelAppState;

/// One session of editing a take's texts, from the opening to the save. It joins the parts that
/// do the work, and keeps them in step with the stored take.
class SectionTextEditor : public QObject {
    Q_OBJECT

public:
    struct Services {
        OrvelAppState& state;
        PlaybackServices& playback;
        SpeechServices& speech;
        SectionTextTransfer::Services files;
    };

    /// An empty `initialType` is the kind that was shown last.
    SectionTextEditor(const Services& services, TranslationRecording take,
                      const QString& initialType, bool readOnly);

    [[nodiscard]] const TranslationRecording& take() const { return _take; }
    [[nodiscard]] SectionTexts& texts() { return _texts; }
    [[nodiscard]] SectionPlayback& playback() { return _playback; }
    [[nodiscard]] SectionMarking& marking() { return _marking; }
    [[nodiscard]] SectionDictation& dictation() { return _dictation; }
    [[nodiscard]] SectionTextTransfer& transfer() { return _transfer; }

    [[nodiscard]] bool isReadOnly() const { return _readOnly; }
    /// Whether one text stands for the whole take.
    [[nodiscard]] bool isWholeTakeLayout() const;
    [[nodiscard]] bool isDirty() const { return !_readOnly && _texts.isDirty(); }
    [[nodiscard]] bool offersVoiceTyping() const;

    /// The next session starts with this kind too.
    void selectKind(SectionTextKind kind);
    void toggleVoiceTyping(int index);

    /// For each section; none at all while a collection is being viewed.
    [[nodiscard]] QList<QList<VerseTextTermChipGroup>> termChipGroups() const;
    /// Goes to the term's nearest mark and, when asked again, on to its next.
    void seekToTerm(const VerseTextTermChipGroup& group);

    /// False when nothing was stored: the session is read-only, or the take is gone.
    [[nodiscard]] bool save();
    /// The same, with the long part of the work on the pool, after which the session ends: the
    /// texts as saved are not shown again.
    QCoro::Task<bool> saveOffThread();
    [[nodiscard]] bool isSaving() const { return _isSaving; }

signals:
    void takeChanged();

private:
    [[nodiscard]] SectionTexts::Markers sectionsOfTake() const;
    void followStoredTake();
    void followTab();

    OrvelAppState& _state;
    TranslationRecording _take;
    bool _readOnly;
    VerseChipLayout _chipLayout;
    SectionTexts _texts;
    SectionPlayback _playback;
    SectionMarking _marking;
    SectionDictation _dictation;
    SectionTextTransfer _transfer;
    std::optional<TakeTermMark> _lastTermMark;
    int _tab;
    bool _isSaving = false;
};

} // namespace orvel
