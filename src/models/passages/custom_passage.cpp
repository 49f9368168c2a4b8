/*
 * Stores a passage that the user defined, names it for display and turns it into a `Pericope`. The
 * name is worked out on each call from the stored fields, so it follows the interface language,
 * and `toPericope` and `toString` both take it from the same chain of fallbacks.
 */
#include "models/passages/custom_passage.h"

#include "l10n/app_localizations.h"
#include "scripture/book_names.h"
#include "scripture/reference_format.h"
#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {

bool CustomPassage::hasReference() const {
    return !bookName.isEmpty() && !reference.isEmpty();
}

// Tries the title, then book with reference, then the formatted index reference, and last a fixed
// localized text. A book name without a reference, or the reverse, is not enough for the second
// step.
QString CustomPassage::displayTitleForLanguage(const QString& uiLanguage) const {
    if (!title.isEmpty()) {
        return title;
    }
    if (hasReference()) {
        return bookWithReference(localizeBookName(bookName, uiLanguage), reference);
    }
    if (const auto formatted = formatIndexReferences(indexReference, uiLanguage)) {
        return *formatted;
    }
    return l10nForUiLanguage(uiLanguage).customPassageFallbackTitle();
}

QString CustomPassage::displayTitle() const {
    return displayTitleForLanguage(u"en"_s);
}

// The resolved title goes into the result, so a passage without a title of its own still arrives
// with one. The timestamps and the progress flag have no place in a `Pericope` and are dropped.
Pericope CustomPassage::toPericope(const QString& uiLanguage) const {
    return {
        .id = id,
        .book = bookName.isEmpty() ? u"Custom"_s : localizeBookName(bookName, uiLanguage),
        .reference = reference,
        .title = displayTitleForLanguage(uiLanguage),
        .indexReference = indexReference,
        .partCount = partCount,
    };
}

QString CustomPassage::toString() const {
    return u"CustomPassage(%1)"_s.arg(displayTitle());
}

// The progress flag is written only when false, which relies on `fromJson` taking a missing one as
// true.
Json CustomPassage::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("title", title)
        .set("book_name", bookName)
        .set("reference", reference)
        .set("index_reference", indexReference)
        .set("created_at", createdAt)
        .setIfPresent("part_count", partCount)
        .setIfPresent("deleted_at", deletedAt)
        .setUnless("counts_toward_progress", countsTowardProgress, true)
        .take();
}

// Only the id is required.
CustomPassage CustomPassage::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .id = in.require<QString>("id"),
        .title = in.get<QString>("title"),
        .bookName = in.get<QString>("book_name"),
        .reference = in.get<QString>("reference"),
        .indexReference = in.get<QString>("index_reference"),
        .createdAt = in.timeOrNow("created_at"),
        .partCount = in.optionalBoundedInt("part_count"),
        .deletedAt = in.timeIfValid("deleted_at"),
        .countsTowardProgress = in.lenient<bool>("counts_toward_progress", true),
    };
}

} // namespace orvel
