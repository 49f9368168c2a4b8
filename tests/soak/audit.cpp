/*
 * Compares the takes in the application's state with a journal of what the user is owed after a
 * kill or a quit. For each chapter, audit() looks up the take, checks length, sound, markers, name
 * and comments, and then rewrites the journal entry to match what was found, so the next round
 * starts from there. Breaches are printed as lines on standard output and do not stop the run.
 * auditFromOutside() hands the same journal to a separate program.
 */
#include "soak/audit.h"

#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QProcess>

#include <iostream>

namespace orvel::test {
namespace {

/// What happened in an open recorder this shortly before a kill may be lost.
constexpr qint64 allowedLossMs = 1000;
/// Cuts and joins fall on the frames of the encoder.
constexpr qint64 lengthToleranceMs = 100;
/// scripts/soak plays this into the microphone.
constexpr double voiceHertz = 440;

void expect(bool holds, int chapter, const QString& otherwise) {
    if (!holds) {
        std::cout << "FAULT in chapter " << chapter << ": " << qUtf8Printable(otherwise)
                  << std::endl;
    }
}

/// A quit may not lose what the window had taken in before it was asked to end.
bool mustSurvive(const Owed& owed, qint64 happenedAt) {
    // An unsaved change with no time noted is never owed. For a kill at 10000, a change at 9500
    // may be lost, since 500 is not more than 1000, but after a quit it must be there.
    return owed.isSaved || (happenedAt != 0 && owed.killedAt - happenedAt >
                                                   (owed.wasQuit ? qint64{0} : allowedLossMs));
}

std::string audioSignature(const TranslationRecording& take) {
    // Changes with the path or the size of the file, which spares decoding it to see whether it
    // was replaced.
    return u"%1 %2"_s.arg(take.filePath).arg(QFileInfo(take.filePath).size()).toStdString();
}

void auditAudio(int chapter, const TranslationRecording& take) {
    // A missing file counts as empty sound, so it fails the length check below instead of stopping
    // the audit.
    const Sound sound = QFile::exists(take.filePath) ? decodeAudioFile(take.filePath) : Sound();
    const qint64 decodedMs = lengthOf(sound).count();
    expect(decodedMs > 0 && std::abs(decodedMs - take.durationMs) <= lengthToleranceMs, chapter,
           u"%1 ms of a take of %2 ms can be decoded"_s.arg(decodedMs).arg(take.durationMs));
    // Less than a second of sound is not judged by its pitch.
    expect(decodedMs < allowedLossMs || std::abs(pitchOf(audiblePart(sound)) - voiceHertz) < 20,
           chapter, u"the take does not hold the voice"_s);
}

void auditLength(int chapter, const Owed& owed, qint64 foundMs) {
    const QString lengths = u"%1 ms are there, of %2"_s.arg(foundMs).arg(owed.lengthMs);
    expect(foundMs >= owed.lengthMs - lengthToleranceMs, chapter, lengths);
    if (owed.captureBeganAt == 0) {
        // A cut made too shortly before the kill may be undone by it. With 5000 ms owed after
        // cutting 2000, up to 7100 ms may then be found, but only 5100 if the cut had to survive.
        const qint64 uncutMs = mustSurvive(owed, owed.lastCutAt) ? 0 : owed.lastCutMs;
        expect(foundMs <= owed.lengthMs + uncutMs + owed.mayReturnMs + lengthToleranceMs, chapter,
               lengths);
        return;
    }
    // A capture without a noted end ran until the kill.
    const qint64 spokenMs =
        (owed.captureEndedAt ? owed.captureEndedAt : owed.killedAt) - owed.captureBeganAt;
    // With 3000 ms owed before, 4000 spoken and 6400 found, 600 ms are lost, which is within the
    // allowance.
    const qint64 lostMs = std::max<qint64>(0, owed.lengthMs + spokenMs - foundMs);
    // On a crowded machine, some of it had not even reached the application.
    std::cout << "LOST " << lostMs << " ms of " << spokenMs << ", of which " << owed.deliveredMs
              << " had been delivered" << std::endl;
    expect(lostMs <= allowedLossMs, chapter, u"%1 ms of a running recording lost"_s.arg(lostMs));
    // What the sound system had handed over by the SIGTERM was the application's to keep.
    const qint64 droppedMs = std::max<qint64>(0, owed.lengthMs + owed.deliveredMs - foundMs);
    expect(!owed.wasQuit || droppedMs <= lengthToleranceMs, chapter,
           u"%1 ms of a running recording that had been delivered were lost by a quit"_s.arg(
               droppedMs));
}

void auditDetails(const OrvelAppState& state, int chapter, const Owed& owed,
                  const TranslationRecording& take) {
    for (const auto& [verse, markedAt] : owed.verses) {
        // Exactly one, so a marker stored twice fails as well as a missing one.
        const bool isMarked =
            std::ranges::count(take.verseMarkers, verse, &TranslationVerseMarker::verseStart) == 1;
        expect(isMarked || !mustSurvive(owed, markedAt), chapter,
               u"the marker of verse %1 is lost"_s.arg(verse));
    }
    const std::string label = take.label.value_or(QString()).toStdString();
    // The next name is accepted too, but an empty name passes only if that is what is owed.
    expect(label == owed.label || (!label.empty() && label == owed.nextLabel), chapter,
           u"the name is lost"_s);
    const QList<RefineComment> comments = state.comments().refineCommentsFor(take.id);
    for (const std::string& text : owed.comments) {
        // Comments get no allowance for time, unlike markers.
        expect(std::ranges::count(comments, QString::fromStdString(text), &RefineComment::text) ==
                   1,
               chapter, u"a comment is lost"_s);
    }
}

} // namespace

Pericope passageIn(int chapter) {
    // Chapter 3 gives 1003000 and so the reference 01003001-01003012.
    const int start = 1'000'000 + chapter * 1000;
    return makePericope(u"passage-%1"_s.arg(chapter),
                        u"0%1-0%2"_s.arg(start + 1).arg(start + versesInPassage));
}

std::optional<TranslationRecording> takeIn(const OrvelAppState& state, int chapter) {
    TakeList takes = state.takes().recordingsForProjectId(translatorsProject);
    takes.removeIf([id = passageIn(chapter).id](const TranslationRecording& take) {
        return take.pericopeId != id;
    });
    // No take is no fault here; the caller measures it as a length of 0.
    expect(takes.size() <= 1, chapter, u"the take is stored twice"_s);
    return takes.isEmpty() ? std::nullopt : std::optional(takes.first());
}

void noteAsSaved(Journal& journal, int chapter, const TranslationRecording& take) {
    journal.note(chapter, [&](Owed& owed) {
        // Replaces the whole entry, so capture times, cuts and returnable sound fall back to their
        // defaults. Comments and the audio signature are carried over from the old entry.
        owed = {.isSaved = true,
                .lengthMs = take.durationMs,
                .label = take.label.value_or(QString()).toStdString(),
                .comments = owed.comments,
                .checkedAudio = owed.checkedAudio};
        for (const TranslationVerseMarker& marker : take.verseMarkers) {
            // Dated back by the allowance, so that a kill even 1 ms later finds the marker old
            // enough to be owed should the take count as unsaved again.
            owed.verses[marker.verseStart] = nowMs() - allowedLossMs;
        }
    });
}

void audit(const OrvelAppState& state, Journal& journal, bool decodesAll) {
    for (const auto& [chapter, owed] : journal.ledger()) {
        const auto take = takeIn(state, chapter);
        auditLength(chapter, owed, take ? take->durationMs : 0);
        if (!take) {
            const qint64 spokenMs =
                owed.captureBeganAt == 0
                    ? 0
                    : (owed.captureEndedAt ? owed.captureEndedAt : owed.killedAt) -
                          owed.captureBeganAt;
            journal.note(chapter, [&](Owed& nothing) {
                // Nothing is owed any more, but the missing sound may still turn up in a later
                // round. It is added to the upper limit there, so its return is no fault.
                nothing = {.mayReturnMs = owed.mayReturnMs + owed.lengthMs + spokenMs};
            });
            continue;
        }
        if (decodesAll || audioSignature(*take) != owed.checkedAudio) {
            auditAudio(chapter, *take);
        }
        auditDetails(state, chapter, owed, *take);
        // Must follow the checks, since it overwrites what they compare with.
        noteAsSaved(journal, chapter, *take);
        // Comes after noteAsSaved, which carries the old signature over. It is noted even when the
        // sound failed, so an unchanged file is decoded again only when decodesAll is set.
        journal.note(chapter, [&](Owed& saved) { saved.checkedAudio = audioSignature(*take); });
    }
}

void auditFromOutside(const QString& folder, const Journal& journal) {
    const QString program = qEnvironmentVariable("ORVEL_SOAK_OUTSIDE_AUDIT");
    if (program.isEmpty()) {
        return;
    }
    const QString holdings = folder + u"/holdings.json"_s;
    journal.writeHoldings(holdings);
    QProcess outside;
    outside.setProcessChannelMode(QProcess::ForwardedChannels);
    // The program writes to the same output, so earlier lines have to be out before it starts.
    std::cout << std::flush;
    outside.start(program, {folder, holdings});
    using namespace std::chrono_literals;
    // After five minutes the wait is given up, and the destructor of QProcess kills the program.
    if (!outside.waitForStarted() ||
        !waitUntil([&] { return outside.state() == QProcess::NotRunning; }, 5min) ||
        outside.exitStatus() != QProcess::NormalExit) {
        std::cout << "FAULT the audit from outside broke off" << std::endl;
    } else if (outside.exitCode() != 0) {
        // It names each breach itself, but an audit that fails on its own input names none.
        std::cout << "FAULT the audit from outside ended with status " << outside.exitCode()
                  << std::endl;
    }
}

} // namespace orvel::test
