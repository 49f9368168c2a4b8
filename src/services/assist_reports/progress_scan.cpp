/*
 * Condenses the active project's takes into a list of passages and a staleness key, and turns a
 * finished summary into plain text. The scan makes one pass over the takes without source takes,
 * folding them by pericope id in a hash, while a separate list keeps the order in which the ids
 * first appeared. A second pass over that list builds the output. The key is built from the takes
 * that the same pass counted, so it and the passages describe the same state.
 */
#include "services/assist_reports/progress_scan.h"

#include "l10n/app_localizations.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "utils/text.h"

#include <QHash>

#include <algorithm>

namespace orvel {
namespace {

// A missing time becomes 0, so that it loses against real times in a maximum.
qint64 millisecondsOf(const std::optional<Timestamp>& time) {
    return time ? time->millisecondsSinceEpoch() : 0;
}

qint64 latestActivityOf(const TranslationRecording& take) {
    return std::max({take.createdAt.millisecondsSinceEpoch(), millisecondsOf(take.statusChangedAt),
                     millisecondsOf(take.btUpdatedAt), millisecondsOf(take.txUpdatedAt)});
}

struct PassageProgress {
    QString reference;
    RecordingStatus status = RecordingStatus::draft;
};

} // namespace

// With no active project the result is empty, its staleness key included.
ProgressScan scanProjectProgress(const OrvelAppState& state) {
    const ProjectStore& projects = state.projects();
    const QString& projectId = projects.activeProjectId();
    if (projectId.isEmpty()) {
        return {};
    }
    const bool countsUnassigned = projects.isCoordinatorOf(projects.activeProject());
    QStringList order;
    QHash<QString, PassageProgress> byPassage;
    qint64 latest = 0;
    int count = 0;
    for (const TranslationRecording& take :
         state.takes().recordingsForProjectId(projectId, {.includeSource = false})) {
        // Skipped before the count and the latest time are taken, so that an unassigned take
        // leaves a non-coordinator's staleness key unchanged.
        if (take.projectId.isEmpty() && !countsUnassigned) {
            continue;
        }
        latest = std::max(latest, latestActivityOf(take));
        auto found = byPassage.find(take.pericopeId);
        if (found == byPassage.end()) {
            order.append(take.pericopeId);
            found = byPassage.insert(take.pericopeId, {.status = take.status});
        }
        // Relies on the enumerators of RecordingStatus being declared from least to most advanced.
        found->status = std::max(found->status, take.status);
        // The first take with a reference names the passage; if none has one, the pericope id
        // stands in below.
        if (found->reference.isEmpty()) {
            found->reference = take.indexReference;
        }
        ++count;
    }

    ProgressScan scan;
    for (const QString& pericopeId : order) {
        const PassageProgress& passage = byPassage[pericopeId];
        scan.passages.append(
            {.reference = passage.reference.isEmpty() ? pericopeId : passage.reference,
             .status = codeOf(passage.status)});
    }
    // Three takes last touched at 5000 under the brief fingerprint "ab" give "3|5000|ab".
    scan.stalenessKey = QString::number(count) + u'|' + QString::number(latest) + u'|' +
                        state.assist().activeBriefFingerprint();
    return scan;
}

QString progressSummaryPlainText(const ProgressSummary& summary, const AppLocalizations& l10n) {
    QString text;
    // As shown: without the direction overrides that would turn the assistant's words around.
    if (!summary.narrative.isEmpty()) {
        text += withoutDirectionalFormatting(summary.narrative) + u'\n';
    }
    if (!summary.flags.isEmpty()) {
        // The narrative already ended its line, so this second break leaves a blank line before
        // the heading.
        if (!text.isEmpty()) {
            text += u'\n';
        }
        text += l10n.progressFlagsHeader() + u'\n';
        for (const QString& flag : summary.flags) {
            text += u"\u2022 ";
            text += withoutDirectionalFormatting(flag) + u'\n';
        }
    }
    while (!text.isEmpty() && text.back().isSpace()) {
        text.chop(1);
    }
    return text;
}

} // namespace orvel
