#pragma once

#include "services/recorder/recorder_options.h"
#include "services/recorder/segment_waveforms.h"

namespace orvel {

class OpenSessionMarker;
class OrvelAppState;
class RecorderMicrophone;
class RecorderSession;
class TermMarking;

/// Turns the open session into a finished take and hands it to the host. One send runs at a time;
/// whoever asks meanwhile waits for that one.
class TakeDelivery final : public QObject {
    Q_OBJECT

public:
    /// An autosave waits this long for a cut or a paste to end.
    static constexpr std::chrono::seconds editWaitLimit{15};

    struct Parts {
        RecorderSession& session;
        RecorderMicrophone& microphone;
        TermMarking& terms;
        OpenSessionMarker& marker;
    };

    TakeDelivery(Parts parts, const RecorderHost& host, const OrvelAppState& state);

    /// For the user: takes the time to read a true waveform, and tells of a failure.
    [[nodiscard]] QCoro::Task<> send();
    /// For the application's end: is quick, and leaves a failure to the recovery at the next start.
    [[nodiscard]] QCoro::Task<> autoSave();
    /// The waveform of the last autosave that failed, which the marker keeps.
    [[nodiscard]] const QList<double>& failedAutoSaveWaveform() const { return _failedWaveform; }

private:
    enum class Mode { interactive, automatic };

    /// As much of a stored take as tells that the key term sheets would show it differently.
    struct TakeSignature {
        QString pericopeId;
        qint64 durationMs = 0;
        QList<TakeTermMark> termMarks;

        bool operator==(const TakeSignature&) const = default;
    };

    [[nodiscard]] QCoro::Task<> run(Mode mode);
    [[nodiscard]] QCoro::Task<> cancelEmptySession();
    [[nodiscard]] QCoro::Task<bool> deliver(SentTake take);
    [[nodiscard]] SentTake sentTake(QString path, SegmentWaveforms::TakeWaveform waveform) const;

    [[nodiscard]] QHash<QString, TakeSignature> recordingSignatures() const;
    [[nodiscard]] QSet<QString> recordingsChangedSinceSend() const;
    void onRecordingsChanged();

    RecorderSession& _session;
    RecorderMicrophone& _microphone;
    TermMarking& _terms;
    OpenSessionMarker& _marker;
    const RecorderHost& _host;
    const OrvelAppState& _state;
    QHash<QString, TakeSignature> _signaturesAtSend;
    QList<double> _failedWaveform;
};

} // namespace orvel
