#pragma once

#include "providers/work_in_hand.h"
#include "services/recorder/recorder_options.h"
#include "services/translate/discard_undo.h"
#include "services/translate/take_filing.h"

namespace orvel {

/// Knows whether the recorder is open and on what, files what it sends, and keeps what it discards
/// for an undo. The view makes a recording panel on `opened` and removes it on `closed`.
class RecorderHosting : public QObject {
    Q_OBJECT

public:
    RecorderHosting(OrvelAppState& state, const RecordingServices& services, TakeFiling& filing,
                    std::chrono::milliseconds undoDelay = discardUndoFinalizeDelay);

    [[nodiscard]] bool isOpen() const { return _open.has_value(); }

    /// Does nothing while no passage is selected.
    void openNewTake();
    void openEditor(const TranslationRecording& take);
    /// Reopens the discarded session on the passage that it was recorded for.
    QCoro::Task<> undoDiscard();

    // These describe the open recorder.
    [[nodiscard]] RecorderOptions options() const;
    [[nodiscard]] TermOptions termOptions() const;
    /// The take being edited; empty for a new one.
    [[nodiscard]] QString editedTakeId() const;
    /// Without the key term sheets, which are the view's to add.
    [[nodiscard]] RecorderHost host();

signals:
    void opened();
    void closed();
    /// Follows `closed` when a new take was stored.
    void takeAdded();
    /// A discard can now be undone, or no longer can because the recorder opens.
    void undoOffered();
    void undoWithdrawn();
    /// An undo reopens the recorder, which the user may have left on another tab. Comes before
    /// `opened`.
    void reopening();
    /// An undo found the take that the session edited gone: the session waits for the next start.
    void undoDeferred();
    /// The same, but the session could not be noted down, so the next start does not offer it.
    void undoLost();

private:
    struct RefusedSave {
        /// The take as its last save left it; none for a new take.
        std::optional<TranslationRecording> before;
        TranslationRecording filed;
    };
    struct Subject {
        TakeDestination destination{};
        int partCount = 0;
        std::optional<TranslationRecording> editing{};
        /// Given at the first send, so that sending again after a failed save makes no second take.
        QString newTakeId{};
        std::optional<PendingTake> resumed{};
        /// Set by a send whose save the disk refused. The refused record stays in memory, and
        /// is saved once the disk takes it, unless the session is discarded or cancelled, which
        /// takes it back.
        std::optional<RefusedSave> refused{};
    };

    void openAfresh(Subject subject);
    void open(Subject subject);
    void close();
    QCoro::Task<> store(SentTake sent);
    void cancel();
    [[nodiscard]] QString subjectTakeId() const;
    void keepForUndo(const PendingTake& take);
    void takeBackRefusedSave();
    void keepWaveform(const QList<double>& samples);

    OrvelAppState& _state;
    TakeFiling& _filing;
    DiscardUndo _discard;
    std::optional<Subject> _open;
    /// Keeps the tabs up while the recorder is open.
    WorkInHand::Hold _inHand;
    Subject _discarded;
    /// An undo is bringing the discarded session back.
    bool _undoing = false;
};

} // namespace orvel
