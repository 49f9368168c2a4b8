#include "l10n/pericope_labels.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "scripture/book_names.h"
#include "scripture/reference_format.h"
#include "utils/text.h"

namespace orvel {

QString localizePericopeBook(const QString& book, const QString& tag) {
    if (book == u"Custom") {
        return l10nForUiLanguage(tag).customPassageBookLabel();
    }
    return book.isEmpty() ? book : localizeBookName(book, tag);
}

QString localizePericopeBookL10n(const QString& book, const AppLocalizations& l10n) {
    return localizePericopeBook(book, l10n.localeName());
}

QString formatPericopeBookReference(const QString& book, const AppLocalizations& l10n,
                                    const QString& reference) {
    // Either may come from another install, with an override that would turn the whole line
    // around; the line sets its own parts apart below.
    const QString bookPart = localizePericopeBookL10n(withoutDirectionalFormatting(book), l10n);
    const QString trimmed = withoutDirectionalFormatting(reference).trimmed();
    // Alone in a right-to-left line, the reference keeps the order of its numbers as it does after
    // a book's name.
    if (bookPart.isEmpty() && !trimmed.isEmpty() && l10n.layoutDirection() == Qt::RightToLeft) {
        return isolated(trimmed);
    }
    return bookWithReference(bookPart, trimmed).trimmed();
}

} // namespace orvel
