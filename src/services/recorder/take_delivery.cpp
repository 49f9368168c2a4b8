/*
 * Stops the recording, merges its segments and passes the result to the host, or puts the session
 * back in use when that fails. Both entry points end in run, where the mode decides whether
 * waveforms are read first and how a failure is reported. The sending activity acts as the lock
 * between callers. While it is set, changes in the take store are compared with a snapshot from
 * the start of the send, which tells when the live term marks have to give way to stored ones.
 */
#include "services/recorder/take_delivery.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/recorder/open_session_marker.h"
#include "services/recorder/recorder_microphone.h"
#include "services/recorder/recorder_session.h"
#include "services/recorder/term_marking.h"
#include "utils/async.h"

#include <QLoggingCategory>
#include <QScopeGuard>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcDelivery, "orvel.recorder.send")

using Activity = RecorderSession::Activity;

/// Goes to its end even when storing the take removes the recorder: a marker that stayed behind
/// would stand before those of later sessions.
QCoro::Task<> storeThenClearMarker(std::function<QCoro::Task<>(SentTake)> store, SentTake take,
                                   std::function<QCoro::Task<>()> clearMarker) {
    // The parameters are taken by value, so they live in this coroutine's own frame and need
    // nothing of TakeDelivery. If the store throws, the marker is not cleared.
    co_await store(std::move(take));
    co_await clearMarker();
}

} // namespace

TakeDelivery::TakeDelivery(Parts parts, const RecorderHost& host, const OrvelAppState& state)
    : _session(parts.session),
      _microphone(parts.microphone),
      _terms(parts.terms),
      _marker(parts.marker),
      _host(host),
      _state(state) {
    connect(&state, &OrvelAppState::changed, this, [this](Topics topics) {
        if (topics.testFlag(Topic::takes)) {
            onRecordingsChanged();
        }
    });
}

QCoro::Task<> TakeDelivery::send() {
    return run(Mode::interactive);
}

QCoro::Task<> TakeDelivery::autoSave() {
    // run turns away a session that is busy with an edit, so the edit has to end first. If it
    // outlasts the limit, the autosave gives up without sending.
    if (_session.activity() == Activity::editingAudio) {
        try {
            co_await guarded(this, withTimeout(_session.activityEnded(), editWaitLimit));
        } catch (const TimeoutError&) {
            co_return;
        }
    }
    // A send already under way is joined even without content, so that the caller does not go on
    // before it has ended.
    if (_session.hasContent() || _session.activity() == Activity::sending) {
        co_await run(Mode::automatic);
    }
}

QCoro::Task<> TakeDelivery::run(Mode mode) {
    if (_session.activity() == Activity::sending) {
        // The second caller starts no send of its own afterwards, whether the first one succeeded
        // or not.
        co_await guarded(this, _session.activityEnded());
        co_return;
    }
    if (!_session.isIdle()) {
        co_return;
    }
    // Taken before the activity changes, since onRecordingsChanged compares against it from the
    // moment the session is sending.
    _signaturesAtSend = recordingSignatures();
    _session.setActivity(Activity::sending);
    // A new session of the engine would empty the segment list that this send reads.
    const Promise<> sent;
    _session.editor().setPendingSendBarrier(sent);
    // Lifts the barrier on each way out, including the early return for an empty session.
    const auto endOfSend = qScopeGuard([sent] { sent.resolve(); });

    co_await _microphone.stop();
    if (!_session.hasAudio()) {
        co_await cancelEmptySession();
        co_return;
    }
    // The merge needs no waveform, so the two keep two cores busy.
    auto merging = _session.editor().stopRecording();
    if (mode == Mode::interactive) {
        co_await _session.waveforms().extractAll();
    }
    const auto waveform = _session.waveforms().takeWaveform();
    // Stays empty both when the merge throws and when it yields no file; either way deliver is
    // skipped.
    std::optional<QString> path;
    try {
        path = co_await guarded(this, std::move(merging));
    } catch (const std::exception& error) {
        qCWarning(lcDelivery) << "Failed to stop recording:" << error.what();
    }
    // The term session is handed off before the activity ends, so that a change signalled by the
    // latter publishes no live marks.
    if (path && co_await deliver(sentTake(*path, waveform))) {
        _terms.handOffTermSession();
        _session.setActivity(Activity::ended);
        co_return;
    }

    // onRecordingsChanged may have handed the term session off during the send. The failed take is
    // live again, and the sheets learn which stored recordings changed meanwhile.
    _terms.resumeTermSession(recordingsChangedSinceSend());
    if (mode == Mode::automatic) {
        // deliver received a copy, so the samples are still whole. The marker is open here in both
        // cases: deliver reopens it on failure, and without a path it was not closed by this send.
        _failedWaveform = waveform.samples;
        co_await _marker.persistNow(waveform.samples);
    }
    // An autosave stays silent about a failed merge, but does report a merged file that could not
    // be stored.
    if (mode == Mode::interactive || path) {
        emit _session.noticed({RecorderNotice::Kind::saveFailed});
    }
    _session.setActivity(Activity::none);
}

QCoro::Task<> TakeDelivery::cancelEmptySession() {
    co_await _marker.close();
    // clearing() returns a function, which is called on the spot here, whereas deliver passes it
    // on to run after the store.
    co_await guarded(this, _marker.clearing()());
    co_await guarded(this, _session.editor().cancelRecording());
    _session.setActivity(Activity::ended);
    if (_host.onCancel) {
        _host.onCancel();
    }
}

QCoro::Task<bool> TakeDelivery::deliver(SentTake take) {
    co_await _marker.close();
    try {
        co_await guarded(this, storeThenClearMarker(_host.onSend, take, _marker.clearing()));
    } catch (const std::exception& error) {
        qCWarning(lcDelivery) << "The take could not be stored:" << error.what();
        // Undoes the close above, because the session goes on after a failed store.
        _marker.reopen();
        co_return false;
    }
    co_return true;
}

SentTake TakeDelivery::sentTake(QString path, SegmentWaveforms::TakeWaveform waveform) const {
    const AudioEditorService& editor = _session.editor();
    const TakeTimeline& timeline = _session.timeline();
    const qint64 durationMs = wholeMilliseconds(editor.totalDuration());
    // The initialisers run in the order written, and moving the samples out leaves isExtracted
    // readable further down. Term marks are remapped before the late ones are dropped, since
    // durationMs is measured on the merged audio.
    return {
        .path = std::move(path),
        .durationMs = durationMs,
        // Read from the segments, it must take on the levels that the merge gave them.
        .waveform = waveform.isExtracted
                        ? editor.remapWaveformToMergedLevels(std::move(waveform.samples))
                        : std::move(waveform.samples),
        .verseMarkers = editor.remapMarkersToMergedTimeline(timeline.verseMarkers),
        .terms = {.denials = timeline.terms.denials,
                  .marks = dropTermMarksPastDuration(
                      editor.remapTermMarksToMergedTimeline(timeline.terms.marks), durationMs)},
        .audioChanged = _session.audioChanged(),
        .waveformExtracted = waveform.isExtracted,
    };
}

QHash<QString, TakeDelivery::TakeSignature> TakeDelivery::recordingSignatures() const {
    QHash<QString, TakeSignature> signatures;
    for (const auto& take :
         _state.takes().recordingsForProjectId(_state.projects().activeProjectId())) {
        signatures.insert(take.id, {take.pericopeId, take.durationMs, take.termMarks});
    }
    return signatures;
}

// Reports recordings that are new or differ from the snapshot. With A and B before and A and C
// now, the result is C, plus A if its duration went from 4000 to 5000. The deleted B is not
// reported, because the loop walks only what is stored now.
QSet<QString> TakeDelivery::recordingsChangedSinceSend() const {
    QSet<QString> changed;
    const auto signatures = recordingSignatures();
    for (const auto& [id, signature] : signatures.asKeyValueRange()) {
        const auto before = _signaturesAtSend.constFind(id);
        if (before == _signaturesAtSend.constEnd() || *before != signature) {
            changed.insert(id);
        }
    }
    return changed;
}

void TakeDelivery::onRecordingsChanged() {
    // The sheets must not show the take twice, once stored and once live.
    if (_session.activity() == Activity::sending && !recordingsChangedSinceSend().isEmpty()) {
        _terms.handOffTermSession();
    }
}

} // namespace orvel
