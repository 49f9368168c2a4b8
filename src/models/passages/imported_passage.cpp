/*
 * Stores a passage of an imported project and names it for display. Both display titles share one
 * chain of fallbacks and differ only in the book name they pass in, localized or as stored.
 */
#include "models/passages/imported_passage.h"

#include "scripture/book_names.h"
#include "scripture/reference_format.h"
#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {
namespace {

// `book` is passed in rather than read from the passage, so that the caller chooses its language.
// The result is empty when the title and the index reference are empty and the book or reference
// is missing too.
QString titleWithBook(const ImportedPassage& passage, const QString& book) {
    if (!passage.title.isEmpty()) {
        return passage.title;
    }
    return book.isEmpty() || passage.reference.isEmpty()
               ? passage.indexReference
               : bookWithReference(book, passage.reference);
}

} // namespace

QString ImportedPassage::displayTitleForLanguage(const QString& uiLanguage) const {
    return titleWithBook(*this, localizeBookName(bookName, uiLanguage));
}

QString ImportedPassage::displayTitle() const {
    return titleWithBook(*this, bookName);
}

QString ImportedPassage::toString() const {
    return u"ImportedPassage(%1)"_s.arg(displayTitle());
}

Json ImportedPassage::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("resource_project_id", resourceProjectId)
        .set("title", title)
        .set("book_name", bookName)
        .set("reference", reference)
        .set("index_reference", indexReference)
        .set("created_at", createdAt)
        .set("updated_at", updatedAt)
        .take();
}

// Only the id is required. Each time falls back by itself on the moment of reading, so a record
// without them gets new times on every read.
ImportedPassage ImportedPassage::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .id = in.require<QString>("id"),
        .resourceProjectId = in.get<QString>("resource_project_id"),
        .title = in.get<QString>("title"),
        .bookName = in.get<QString>("book_name"),
        .reference = in.get<QString>("reference"),
        .indexReference = in.get<QString>("index_reference"),
        .createdAt = in.timeOrNow("created_at"),
        .updatedAt = in.timeOrNow("updated_at"),
    };
}

} // namespace orvel
