#pragma once

#include "platform/preferences/work_journal.h"
#include "services/recording/audio_capture.h"
#include "services/recording/recording_failure.h"
#include "services/recording/recording_services.h"
#include "services/refine/voice_note_player.h"

#include <QDir>

#include <functional>

namespace orvel {

/// Finished audio that waits to be sent with a comment.
struct VoiceNote {
    QString path;
    qint64 durationMs = 0;
    QList<double> waveform{};
};

/// Where the files of the note in hand are named, so that a note that a kill cut short is not lost.
inline constexpr QLatin1StringView unsentVoiceNoteJournalKey("unsent_voice_note");

/// Makes one voice note at a time, from the microphone, from a file, or from several such parts.
/// The files are its own until `takeNote`. No failure drops a part: only `discard` does. With a
/// journal, it names them there until `forgetSent`.
class VoiceNoteRecorder : public QObject {
    Q_OBJECT

public:
    enum class State { idle, recording, paused, previewing };

    explicit VoiceNoteRecorder(RecordingServices services,
                               std::optional<WorkJournal> journal = std::nullopt);

    [[nodiscard]] State state() const { return _state; }
    /// A step is under way, and all others are ignored.
    [[nodiscard]] bool isBusy() const { return _busy; }
    /// Of all parts together.
    [[nodiscard]] qint64 elapsedMs() const;
    /// Of the part being recorded, ten for each second.
    [[nodiscard]] const QList<double>& levels() const { return _levels; }
    /// Holds the note while it is being previewed.
    [[nodiscard]] VoiceNotePlayer& preview() { return _preview; }

    /// Starts a note, resumes a paused one, or adds a part to the one being previewed.
    QCoro::Task<> record();
    void pause();
    /// Ends the recording and plays it.
    QCoro::Task<> finishAndPreview();
    /// Ends the recording. False when that gave no note.
    [[nodiscard]] QCoro::Task<bool> finish();
    QCoro::Task<> discard();
    /// Makes a file the note. False when it cannot be converted; throws when it cannot be stored.
    [[nodiscard]] QCoro::Task<bool> importFile(QString sourcePath);

    /// Hands the finished note and its file over; none unless it is being previewed.
    [[nodiscard]] std::optional<VoiceNote> takeNote();
    /// The note that `takeNote` gave at `path` is in a stored record now: the journal, which named
    /// it until then, lets go of its file.
    void forgetSent(const QString& path);
    /// Brings back, paused, the note that the journal named at the start: one that an earlier run
    /// had in hand when it was killed. A file that `isSent` says a comment holds was sent already.
    /// A file that cannot be read yet stays named for a later start. Waits for a note begun
    /// before to be sent or discarded.
    QCoro::Task<> recoverUnsent(std::function<bool(const QString&)> isSent);

signals:
    /// The state, or whether it is busy.
    void changed();
    void levelsChanged();
    void failed(const orvel::RecordingFailure& failure);

private:
    struct Part {
        QString path;
        qint64 durationMs = 0;
        QList<double> levels{};
    };
    using Step = QCoro::Task<> (VoiceNoteRecorder::*)();

    /// False when the step failed or another was under way.
    QCoro::Task<bool> runAlone(Step step);
    QCoro::Task<> startCapture();
    QCoro::Task<> finishNote();
    QCoro::Task<> finishNoteAndPlay();
    QCoro::Task<> deleteParts();
    QCoro::Task<> closeParts();
    QCoro::Task<bool> finishPart();
    QCoro::Task<> mergeParts();
    /// Names the files in hand in the journal, durably, when they changed.
    QCoro::Task<> journalFiles();
    [[nodiscard]] QStringList journalledNames() const;
    /// The journalled notes that can be read; `unreadable` gets the names of files that are there
    /// and give no audio yet.
    [[nodiscard]] QCoro::Task<QList<Part>>
    recoverableParts(std::function<bool(const QString&)> isSent, QStringList& unreadable);
    /// Ends once no note is in hand and no step is under way.
    [[nodiscard]] QCoro::Task<> settled();
    [[nodiscard]] QDir folder() const;

    void offerNote(QList<double> waveform);
    void onInterrupted(const RecordingFailure& failure);
    void setState(State state);
    void setBusy(bool busy);
    [[nodiscard]] QString unusedPath(const QString& prefix) const;

    RecordingServices _services;
    AudioCapture _capture;
    VoiceNotePlayer _preview;
    State _state = State::idle;
    bool _busy = false;
    /// A part is being recorded or closed, and is not yet among the parts.
    bool _hasOpenPart = false;
    bool _interrupted = false;
    QList<double> _levels;
    QList<Part> _parts;
    QList<double> _waveform;
    std::optional<WorkJournal> _journal;
    /// What the journal named at the start, until `recoverUnsent` has brought it back; after, the
    /// files of it that could not be read yet.
    QStringList _unrecovered;
    /// Notes that `takeNote` gave, which no stored record holds yet.
    QStringList _handedOver;
    /// The file names that the journal holds.
    QStringList _journalled;
};

} // namespace orvel
