#pragma once

#include "models/assist/ai_requests.h"
#include "models/assist/progress_summary.h"

#include <QList>
#include <QString>

namespace orvel {

class AppLocalizations;
class OrvelAppState;

/// What a progress summary is about: the passages of the active project that have takes, each
/// with the furthest status that its takes reached.
struct ProgressScan {
    /// In the order of the first take seen for each.
    QList<ProgressPassage> passages;
    /// Takes scanned, "|", their latest activity in milliseconds, "|", the brief's fingerprint.
    /// It changes whenever a summary of the project would.
    QString stalenessKey;
};

/// Reads the active project's takes. Takes without a project count only for its coordinator.
[[nodiscard]] ProgressScan scanProjectProgress(const OrvelAppState& state);

/// A summary as text to copy: the narrative, then the flags under their heading, one per line.
[[nodiscard]] QString progressSummaryPlainText(const ProgressSummary& summary,
                                               const AppLocalizations& l10n);

} // namespace orvel
