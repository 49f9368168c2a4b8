/*
 * Supplies the options and callbacks that a recorder is run with in tests. The callbacks write
 * what they are told into the host's public fields, and sending a take goes through a coroutine
 * that can be held, failed or followed by a hook. They all work through a pointer to the host,
 * which must stay alive and in place while they are in use.
 */
#include "support/recorder/recorder_host.h"

#include "utils/async.h"
#include "utils/literals.h"

namespace orvel::test {
namespace {

// The take is passed by value, so the coroutine owns a copy across its waits, whatever becomes of
// the caller's reference.
QCoro::Task<> store(ScriptedRecorderHost* host, SentTake take) {
    co_await delay({});
    if (host->storeHeldBy) {
        co_await host->storeHeldBy->task();
    }
    // Read after the hold, so a test can still choose failure while storing waits. A failed take
    // never reaches `sent`, nor does the hook run.
    if (host->failsToStore) {
        throw std::runtime_error("The disk is full");
    }
    host->sent.append(take);
    if (host->afterStoring) {
        host->afterStoring();
    }
}

} // namespace

RecorderOptions threeVerseOptions() {
    const PassageTermOption grace{u"grace"_s, u"grace"_s, u"neema"_s};
    const PassageTermOption light{u"light"_s, u"light"_s, u"light"_s, true};
    return {.pericopeId = u"john-3"_s,
            .projectId = u"project"_s,
            .indexReference = u"43003001-43003003"_s,
            .termOptions = {.passage = {grace}, .all = {grace, light}}};
}

RecorderHost ScriptedRecorderHost::callbacks() {
    // Serves both ways of opening a term. The callbacks capture it by value, since this local is
    // gone once they are returned.
    const auto openTerm = [this](const QString& termId, const LiveTermAccess& access) {
        openedTerms.append(termId);
        liveAccess = access;
    };
    return {
        .onSend = [this](const SentTake& take) { return store(this, take); },
        .onCancel = [this] { ++cancelled; },
        .onDiscardedForUndo = [this](const PendingTake& take) { discarded = take; },
        .onDirtyChanged = [this](bool isDirty) { dirty = isDirty; },
        .onMicActiveChanged = [this](bool active) { micActive.append(active); },
        .onWaveformExtracted = [this](const QList<double>& levels) { extractedWaveform = levels; },
        .onOpenTermMark =
            [openTerm](const TakeTermMark& mark, const LiveTermAccess& access) {
                openTerm(mark.termId, access);
            },
        .onInspectTerm = openTerm,
        .showTermCatalog = [this](const TermCatalogRequest&) { return readyTask(catalogChoice); },
    };
}

} // namespace orvel::test
