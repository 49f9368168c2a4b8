#pragma once

#include "models/projects/project_stage_list.h"
#include "models/takes/translation_recording.h"
#include "services/translate/take_permissions.h"
#include "utils/text.h"

namespace orvel {

class AppLocalizations;
struct Pericope;

/// One take of the selected passage, with all that its row shows.
struct TakeListEntry {
    TranslationRecording take{};
    /// Its own name or its number among the live takes; empty for a deleted one.
    QString takeLabel{};
    /// Empty unless it is filed under another passage.
    QString sourceLabel{};
    /// For a deleted take, its place among those that a reader would otherwise hear alike.
    PlaceAmongAlike readerPlace{};
    TakePermissions permissions{};
    /// All comments in a collection, and elsewhere the unread ones.
    int commentCount = 0;
    bool isPublished = false;
    bool inCollectionView = false;
    /// Shown as the user's own.
    bool isByYou = false;
    ProjectStageList stages{};
    /// Who last changed its status; empty for a draft.
    QString statusChanger{};

    bool operator==(const TakeListEntry&) const = default;
};

/// Oldest first, with the deleted ones.
[[nodiscard]] QList<TakeListEntry> takeListEntries(const OrvelAppState& state,
                                                   const AppLocalizations& l10n);

/// Says which passage a take belongs to: "FIA · Mark 1:1-8".
[[nodiscard]] QString takeSourceLabel(const TranslationRecording& take, const QString& uiLanguage);

/// "Peer check · Refined — Amina · her fingerprint", or as much of that as there is.
[[nodiscard]] QString statusPillTooltip(const TakeListEntry& entry, const AppLocalizations& l10n);

struct PassageHeading {
    QString title;
    QString subtitle;
};
[[nodiscard]] PassageHeading passageHeading(const Pericope& passage, qsizetype liveTakeCount,
                                            const AppLocalizations& l10n);

} // namespace orvel
