#pragma once

#include "providers/work_in_hand.h"
#include "services/key_terms/key_term_editor_options.h"
#include "services/key_terms/term_audio_playback.h"
#include "services/key_terms/term_form.h"
#include "services/key_terms/term_passage_refresh.h"
#include "services/key_terms/term_voice_recorder.h"
#include "services/key_terms/unsaved_term_work.h"
#include "services/system/desktop_quit_barrier.h"

namespace orvel {

class TermAudioFolders;

enum class TermEditorNotice {
    sourceRequired,
    saveFailed,
    deleteFailed,
    duplicate,
    passageFromSource,
    refreshSourceMissing,
    passagesUnchanged,
    passagesUpdated,
};

/// Reads what installed content ties a term's sources to now.
using TermPassageSources = std::function<QCoro::Task<TermPassageLookup>(ProjectKeyTerm term)>;

/// Whether the term belongs to the passage in view.
struct PassageSwitch {
    QString indexReference{};
    bool isOn = false;
    /// By one of the term's sources, which cannot be switched off.
    bool isSeeded = false;
};

/// The editing of one key term, from opening to saving, deleting or discarding. Work that the user
/// leaves unsaved, by putting the application away or ending it, is saved or kept as a draft.
class KeyTermEditor final : public QObject {
    Q_OBJECT

public:
    /// Asks the user whether the unsaved changes may go.
    using ConfirmDiscard = std::function<QCoro::Task<bool>()>;

    KeyTermEditor(OrvelAppState& state, const RecordingServices& services,
                  const TermAudioFolders& audioFolders, KeyTermEditorOptions options,
                  ConfirmDiscard confirmDiscard);

    [[nodiscard]] const TermForm& form() const { return _form; }
    [[nodiscard]] TermAudioPlayback& playback() { return _playback; }
    [[nodiscard]] const TermVoiceRecorder& recorder() const { return _recorder; }

    [[nodiscard]] bool isNewTerm() const { return !_existing; }
    /// The term as it is stored now, or else as it was opened. Null for a new one.
    [[nodiscard]] const ProjectKeyTerm* shownTerm() const;
    [[nodiscard]] bool mayEdit() const;
    [[nodiscard]] bool isSourceSideLocked() const;
    /// A save, a deletion or a refresh of the passages is under way.
    [[nodiscard]] bool isBusy() const { return _busy || _refreshing; }
    /// The passages are being read again from the term's sources.
    [[nodiscard]] bool isRefreshing() const { return _refreshing; }
    /// Whether the term came from content, whose passages may be read again.
    [[nodiscard]] bool offersPassageRefresh() const;
    [[nodiscard]] bool canRefreshPassages() const;
    [[nodiscard]] bool isDirty() const;
    [[nodiscard]] bool canSave() const;
    [[nodiscard]] bool canDelete() const;
    /// None without a passage in view.
    [[nodiscard]] std::optional<PassageSwitch> passageSwitch() const;

    void setSourceText(const QString& text);
    void setNoteText(RecordTarget target, const QString& text);
    void setAppliesToPassage(bool applies);
    void toggleRecording(RecordTarget target);
    /// The file stays for as long as the stored term or the draft names it.
    void clearAudio(RecordTarget target);

    QCoro::Task<> save();
    QCoro::Task<> deleteTerm();
    /// Replaces the stored term's seeded passages by those its sources give now, and says how
    /// that went. The hand-set passages stay.
    QCoro::Task<> refreshPassages(TermPassageSources load);
    /// Ends the editing, after asking when that loses something. Ignored while the editor is busy.
    QCoro::Task<> requestClose();

    /// Stops the microphone and quietly saves the term, or a draft when the term cannot be saved.
    /// False when neither could be written.
    QCoro::Task<bool> flushForLifecycle();
    /// Whether the application must wait. It then ends through `barrier` once the work is safe, and
    /// stays open with `saveFailed` when the work could not be written.
    [[nodiscard]] bool holdExit(DesktopQuitBarrier& barrier);

signals:
    void changed();
    void noticed(orvel::TermEditorNotice notice);
    /// The editing is over.
    void finished();
    /// Instead of `finished`: the glossary has the word already, as this term.
    void finishedAsDuplicate(const orvel::ProjectKeyTerm& existing);

private:
    /// What stands in the way of saving.
    struct Refusal {
        TermEditorNotice reason;
        std::optional<ProjectKeyTerm> duplicate{};
    };

    [[nodiscard]] const ProjectKeyTerm* baseline() const;
    [[nodiscard]] const ProjectKeyTerm* liveTerm() const;
    [[nodiscard]] bool isProjectActive() const;
    [[nodiscard]] QString draftTermId() const;
    [[nodiscard]] ProjectKeyTerm baseTerm() const;
    [[nodiscard]] std::optional<Refusal> refusal() const;
    /// The microphone is on, or a note has a recording of this editor that the stored term does
    /// not keep yet. A draft may keep it too, but only the window lets the user finish the term.
    [[nodiscard]] bool holdsUnfiledRecording() const;
    void followWorkInHand();

    [[nodiscard]] bool applyDraft(const ProjectKeyTermDraft& draft);
    [[nodiscard]] QCoro::Task<bool> persist();
    [[nodiscard]] QCoro::Task<> refuseDuplicate(ProjectKeyTerm existing);
    [[nodiscard]] QCoro::Task<> runFlush(Promise<bool> done);
    [[nodiscard]] QCoro::Task<bool> saveOrWriteDraft();
    /// Quietly: a draft that the disk refuses leaves the work as it was. False then.
    [[nodiscard]] QCoro::Task<bool> writeDraft();
    [[nodiscard]] QCoro::Task<bool> flushForExit();
    void setBusy(bool busy);

    OrvelAppState& _state;
    const Clock& _clock;
    ConfirmDiscard _confirmDiscard;
    const std::optional<ProjectKeyTerm> _existing;
    const QString _projectId;
    const QString _termId;
    /// What was last opened or saved; changes are measured against it.
    std::optional<ProjectKeyTerm> _baseline;
    TermForm _form;

    // The player and the recorder go first, and let go of their files.
    UnsavedTermWork _work;
    TermAudioPlayback _playback;
    TermVoiceRecorder _recorder;

    bool _busy = false;
    bool _refreshing = false;
    bool _closing = false;
    ExitWork _exitFlush;
    std::optional<Promise<bool>> _flush;
    WorkInHand::Hold _recordingInHand;
};

} // namespace orvel
