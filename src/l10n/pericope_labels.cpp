#include "l10n/pericope_labels.h"

#include "l10n/app_localizations.h"
#include "scripture/book_names.h"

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
    return QString(localizePericopeBookL10n(book, l10n) + u' ' + reference).trimmed();
}

} // namespace orvel
