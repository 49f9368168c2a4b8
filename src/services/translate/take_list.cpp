/*
 * Builds the rows of the take list and the short texts shown beside it: source labels, status
 * tooltips and the passage heading. The takes are walked once in store order, with an entry made
 * for each from several stores, and a second pass over the finished list then places the deleted
 * takes that read alike. Texts are put together from optional parts, where an empty string stands
 * for a missing part and leaves no separator behind. The state is only read here, so the list can
 * be built again whenever something changes.
 */
#include "services/translate/take_list.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "l10n/pericope_labels.h"
#include "models/projects/stage_labels.h"
#include "models/projects/stage_rules.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "scripture/reference_format.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {

namespace {

// How much of a fingerprint statusChangerOf compares with a resolved name: a name equal to these
// first characters counts as no name at all.
constexpr int shortFingerprintLength = 12;

// Empty parts go before the join, so {"FIA", ""} gives "FIA" with no dangling separator, and
// nothing but empty parts gives an empty string. Callers rely on that to pass a QString() for
// whatever is absent.
QString joined(QStringList parts, const QString& separator) {
    parts.removeAll(QString());
    return parts.join(separator);
}

// Reads the origin from the start of the passage id, with case taken into account: "fia_x" gives
// "FIA", but "x-fia" and "FIA_x" give an empty string, which takeSourceLabel treats as an unknown
// origin.
QString originOf(const QString& pericopeId) {
    static const std::pair<QString, QString> origins[] = {{u"custom-"_s, u"Mine"_s},
                                                          {u"fia_"_s, u"FIA"_s},
                                                          {u"fia-"_s, u"FIA"_s},
                                                          {u"bsb_"_s, u"BSB"_s},
                                                          {u"bsb-"_s, u"BSB"_s}};
    for (const auto& [prefix, origin] : origins) {
        if (pericopeId.startsWith(prefix)) {
            return origin;
        }
    }
    return {};
}

// A draft names nobody, even when a fingerprint is stored with it. Otherwise the fingerprint is
// always part of the answer, with a name before it when one is known.
QString statusChangerOf(const TranslationRecording& take, const IdentityStore& identities) {
    const QString& fingerprint = take.statusChangedBy;
    if (take.status == RecordingStatus::draft || fingerprint.isEmpty()) {
        return {};
    }
    const QString name = identities.resolveDisplayName(fingerprint);
    // The resolved name may be just the fingerprint, whole or cut to its first 12 characters.
    // Either would only repeat the fingerprint that follows, so it is treated as no name.
    const bool isKnown = name != fingerprint && name != fingerprint.left(shortFingerprintLength);
    // Another install chose the name: set apart, it can neither break the tooltip's line nor turn
    // the fingerprint after it around.
    const QString shownName = isKnown ? isolatedName(name) : QString();
    // Covers an unknown name and also a known one of which isolatedName leaves nothing; in both
    // cases the fingerprint stands alone, without a separator.
    return shownName.isEmpty() ? isolated(fingerprint)
                               : shownName + u" · "_s + isolated(fingerprint);
}

// The project maps a passage id to a single take id, so at most one take of a passage counts as
// published. Without an active project, or without an entry for the passage, the answer is false.
bool isPublished(const TranslationRecording& take, const Project* project) {
    const QString* id = project ? project->publishedRecordings.find(take.pericopeId) : nullptr;
    return id && *id == take.id;
}

// Fills what can be told from the take and the state alone. The labels and the reader's place stay
// at their defaults, since they depend on the other takes or the selected passage, and
// takeListEntries sets them afterwards. A take without an author fingerprint counts as the user's
// own.
TakeListEntry entryFor(const OrvelAppState& state, const TranslationRecording& take) {
    const TakeStanding standing = takeStandingOf(state, take);
    const CommentStore& comments = state.comments();
    return {.take = take,
            .permissions = takePermissionsFor(standing),
            .commentCount = standing.inCollectionView
                                ? static_cast<int>(comments.refineCommentsFor(take.id).size())
                                : comments.unreadRefineCommentCount(take.id),
            .isPublished = isPublished(take, state.projects().activeProject()),
            .inCollectionView = standing.inCollectionView,
            .isByYou = take.authorFingerprint.isEmpty() ||
                       state.identities().isLocal(take.authorFingerprint),
            .stages = state.projects().stagesFor(take),
            .statusChanger = statusChangerOf(take, state.identities())};
}

/// A reader tells deleted takes apart by what their rows show, their passage and length: of those
/// that these leave alike, each is given its place among them.
void placeDeletedTakesHeardAlike(QList<TakeListEntry>& entries) {
    // Holds pointers into `entries`, so the list must not grow or be reordered until the places
    // are written back.
    QList<TakeListEntry*> deleted;
    QStringList heard;
    for (TakeListEntry& entry : entries) {
        if (entry.take.isDeleted()) {
            deleted.append(&entry);
            // The line break keeps label and duration apart: without it, "Mark 1" with "12:05" and
            // "Mark 11" with "2:05" would both become "Mark 112:05". Takes of the selected passage
            // have an empty source label and so are told apart by duration alone.
            heard.append(entry.sourceLabel + u'\n' + entry.take.durationFormatted());
        }
    }
    // The places are matched to the takes by index, which works because `heard` and `deleted` were
    // filled side by side.
    const QList<PlaceAmongAlike> places = placesAmongAlike(heard);
    for (qsizetype index = 0; index < deleted.size(); ++index) {
        deleted[index]->readerPlace = places[index];
    }
}

} // namespace

QList<TakeListEntry> takeListEntries(const OrvelAppState& state, const AppLocalizations& l10n) {
    const auto passage = state.selection().selectedPericope();
    QList<TakeListEntry> entries;
    int number = 0;
    for (const TranslationRecording& take : state.takes().allRecordings()) {
        TakeListEntry entry = entryFor(state, take);
        if (!take.isDeleted()) {
            // Named takes use up a number too, deleted ones do not. For an unnamed take, a deleted
            // one, one named "Choir" and another unnamed one, the labels are number 1, empty,
            // "Choir" and number 3. recordingReferenceAudios counts in a similar way, so a change
            // here should be matched there.
            ++number;
            entry.takeLabel = shownTakeName(take).value_or(l10n.recordingNumber(number));
        }
        // With no passage selected there is nothing to differ from, and the source label stays
        // empty for all takes.
        if (passage && take.pericopeId != passage->id) {
            entry.sourceLabel = takeSourceLabel(take, state.settings().uiLanguage());
        }
        entries.append(std::move(entry));
    }
    // Has to wait for the end of the loop: it compares the source labels set there and keeps
    // pointers to entries that appending could move.
    placeDeletedTakesHeardAlike(entries);
    return entries;
}

// Prefers a readable reference, with the origin before it when the id reveals one. Without a
// reference it falls back to the origin, as in "FIA passage", and last to the id itself.
QString takeSourceLabel(const TranslationRecording& take, const QString& uiLanguage) {
    const QString origin = originOf(take.pericopeId);
    if (const auto reference = formatIndexReference(take.indexReference, uiLanguage)) {
        return joined({origin, *reference}, u" · "_s);
    }
    // A peer's passage id is shown as it came only once it can neither break the line nor turn the
    // text beside it around.
    return origin.isEmpty() ? printableName(take.pericopeId) : origin + u" passage"_s;
}

QString statusPillTooltip(const TakeListEntry& entry, const AppLocalizations& l10n) {
    const QString status = localizedStatusLabel(l10n, entry.take.status);
    const auto stage = displayedStageNumber(entry.stages, entry.take.stage);
    // The status appears only together with who changed it. A take with a stage but no known
    // changer thus gets the stage name alone, and one with neither gets an empty text, for which
    // the pill's own label steps in below.
    const QString tooltip = joined(
        {stage ? localizedStageName(l10n, entry.stages, *stage) : QString(),
         entry.statusChanger.isEmpty() ? QString() : status + u" — "_s + entry.statusChanger},
        u" · "_s);
    return tooltip.isEmpty() ? workflowPillLabel(stage, status) : tooltip;
}

// Avoids showing the reference twice. A passage titled "The Sower" keeps that title and has its
// reference in the subtitle; one whose title equals the reference, or is empty once isolated, gets
// the reference as title. The take count is added when above zero, so the subtitle can be empty.
PassageHeading passageHeading(const Pericope& passage, qsizetype liveTakeCount,
                              const AppLocalizations& l10n) {
    const QString reference = formatPericopeBookReference(passage.book, l10n, passage.reference);
    // A passage's title may come from another install.
    const QString title = passage.title == reference ? QString() : isolatedName(passage.title);
    return {title.isEmpty() ? reference : title,
            joined({title.isEmpty() ? QString() : reference,
                    liveTakeCount > 0 ? l10n.recordingCount(liveTakeCount) : QString()},
                   u"  ·  "_s)};
}

} // namespace orvel
