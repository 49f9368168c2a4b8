#pragma once

#include "services/key_terms/key_term_seeding.h"
#include "utils/task.h"

#include <QList>

#include <functional>
#include <optional>

class QObject;

namespace orvel {

class AppLocalizations;
class Clock;
class OrvelAppState;
struct InstalledContent;

/// Loads again those of the guides, the dictionary and the translation words whose installed
/// content changed since they last loaded, or that have not loaded yet.
[[nodiscard]] QCoro::Task<> refreshTermReaders(InstalledContent content);

/// Every term that the installed study content offers: the translation words, then the
/// dictionary, then the guides' key terms, each group by label. Brings the readers up to date
/// first; throws when they cannot load.
[[nodiscard]] QCoro::Task<QList<ProjectKeyTermSeedCandidate>>
loadSeedCandidates(InstalledContent content);

/// What adding several candidates at once does to a glossary.
struct SeedBatch {
    /// In the order of the candidates; a term that two candidates change is there twice, the
    /// later copy holding both changes.
    QList<ProjectKeyTerm> toSave;
    int added = 0;
    int attached = 0;
    int updated = 0;
};

/// Applies the candidates in order, each to the glossary as the ones before left it, so that a
/// later candidate with the same word joins the term an earlier one made. Saves nothing.
[[nodiscard]] SeedBatch seedCandidates(const QList<ProjectKeyTermSeedCandidate>& candidates,
                                       QList<ProjectKeyTerm> liveTerms,
                                       const std::function<QString()>& newId, Timestamp now);

/// Adds the candidates to the glossary of `projectId`, the active project, and saves them, for
/// `asker`: thousands of terms are made and encoded for the disk on workers, and made again when
/// the glossary changed meanwhile. None when the project is no longer the active one; `Cancelled`
/// when `asker` went before they were saved.
[[nodiscard]] QCoro::Task<std::optional<SeedBatch>>
seedAndSaveKeyTerms(const QObject* asker, OrvelAppState& state, const Clock& clock,
                    QList<ProjectKeyTermSeedCandidate> chosen, QString projectId);

/// "1 term added · 1 source attached", or that nothing was new.
[[nodiscard]] QString seedSummary(const SeedBatch& batch, const AppLocalizations& l10n);

} // namespace orvel
