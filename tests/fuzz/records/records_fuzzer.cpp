// Every record reader gets the same JSON. It may refuse it, but only with a `JsonError`, and what
// it accepts must survive being stored: written, read and written again, it gives the same text.
// The records in seeds/ are a good corpus to start from.

#include "models/assist/helper_chat_request.h"
#include "models/authorship/restamped_takes.h"
#include "models/comments/refine_session.h"
#include "models/comments/user_image_reference.h"
#include "models/identity/device_identity.h"
#include "models/passages/custom_passage.h"
#include "models/passages/imported_passage.h"
#include "models/passages/pericope_order.h"
#include "models/passages/project_pericope_id.h"
#include "models/projects/collection.h"
#include "models/projects/project.h"
#include "models/recording/pending_take.h"
#include "models/takes/recent_recording.h"
#include "providers/key_term_files/project_key_term_draft.h"
#include "utils/json.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orvel {
namespace {

// Offers one parsed JSON value to many record types in turn. A type may refuse it with a
// `JsonError`, which becomes an empty optional here; any other exception escapes and ends the run.
// What a type accepts is written, read and written again, and a few types then have their derived
// values computed. The record types don't depend on each other, so one input can exercise several.
template <typename Record, typename... Context>
std::optional<Record> readOrRefuse(const Json& json, Context... context) {
    try {
        return Record::fromJson(json, context...);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

template <typename Record>
std::optional<Record> checkStorable(const Json& json) {
    auto record = readOrRefuse<Record>(json);
    if (record) {
        // The first writing is compared with the second, not with the input, because reading may
        // normalise what it was given.
        const QByteArray first = toJsonBytes(record->toJson());
        // Read without `readOrRefuse` on purpose: a record that refuses its own output must fail
        // the run, not pass as a refusal.
        const QByteArray second = toJsonBytes(Record::fromJson(parseJson(first)).toJson());
        if (first != second) {
            qFatal("A stored record changes:\n%s\n%s", first.constData(), second.constData());
        }
    }
    return record;
}

template <typename... Records>
void checkAllStorable(const Json& json) {
    (checkStorable<Records>(json), ...);
}

// Runs only on a take that has already survived storing, so a failure here lies in the derived
// values.
void checkTake(const TranslationRecording& take) {
    std::ignore = take.durationFormatted();
    std::ignore = lastActivityOf(take);
    std::ignore = sourceRecordingAuthorFingerprint(take.sourceRecordingId);
    const auto sorted = sortTranslationVerseMarkersByPosition(take.verseMarkers);
    for (const auto& marker : sorted) {
        std::ignore = marker.label();
    }
    // Structure must not depend on the order of the markers, so the reversed list has to equal the
    // sorted one, and sorting twice must change nothing more.
    auto reversed = take.verseMarkers;
    std::ranges::reverse(reversed);
    if (!translationVerseMarkerStructureEqual(reversed, sorted) ||
        sortTranslationVerseMarkersByPosition(sorted) != sorted) {
        qFatal("The order of markers changes their structure");
    }
    // The largest position is left out because adding one to it would overflow. Otherwise a move
    // of 1 ms, say from 1200 to 1201, raises the sum of all positions by one, so no reordering can
    // make the lists equal again.
    if (!reversed.isEmpty() && reversed.first().positionMs < std::numeric_limits<qint64>::max()) {
        ++reversed.first().positionMs;
        if (translationVerseMarkerStructureEqual(reversed, sorted)) {
            qFatal("A moved marker leaves the structure unchanged");
        }
    }
}

void checkRecords(const Json& json) {
    checkAllStorable<Project, ProjectStageList, Collection, ProjectKeyTerm, ImportedPassage,
                     RefineComment, RefineSession, UserImageReference, BriefVersion,
                     BriefDraftSession, CachedBriefTranslation, HelperChatThread,
                     CachedComplianceReport, CachedPassageExplanation, ProgressSummaryCacheEntry>(
        json);
    checkAllStorable<TranslationVerseMarker, ImageAsset, BriefTurn, HelperTurn, ComplianceFinding,
                     ComplianceReport, ExplainPassageResult>(json);
    checkAllStorable<PendingTake, AudioSegment>(json);
    // These three are only read, not written back. `tryParse` has no catch around it, so a
    // `JsonError` leaving it fails the run.
    std::ignore = readOrRefuse<HelperChatResult>(json);
    std::ignore = readOrRefuse<DeviceIdentity>(json, unknownTimestamp);
    std::ignore = ProjectKeyTermDraft::tryParse(json);
    if (const auto take = checkStorable<TranslationRecording>(json)) {
        checkTake(*take);
    }
    if (const auto pericope = checkStorable<Pericope>(json)) {
        std::ignore = pericopeVerseSortKey(*pericope);
        std::ignore = indexReferenceForExportChapterExpansion(*pericope);
    }
    if (const auto passage = checkStorable<CustomPassage>(json)) {
        std::ignore = passage->displayTitle();
    }
    if (const auto brief = checkStorable<TranslationBrief>(json)) {
        std::ignore = brief->contentFingerprint();
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Input that isn't JSON stops here, before any record reader sees it.
    if (const auto json = orvel::tryParseJson(QByteArrayView(data, static_cast<qsizetype>(size)))) {
        orvel::checkRecords(*json);
    }
    return 0;
}
