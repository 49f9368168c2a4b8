/*
 * Ties an interface language to its table of texts and hands out messages by index. A catalogue
 * holds just two pointers, one to the language's row and one to its table, so copying or comparing
 * it touches no text. Plain messages come straight from the table, while those with arguments go
 * through formatMessage with the language's plural rule.
 */
#include "l10n/app_localizations.h"

#include "l10n/interface_language.h"
#include "l10n/message_tables.h"
#include "l10n/ui_locale.h"

namespace orvel {
namespace {

// Each interface language needs a message table under the same tag; the assertion checks this in
// debug builds alone.
const char16_t* const* textsOf(const InterfaceLanguage& language) {
    const char16_t* const* texts = messageTable(language.tag.toLatin1().toStdString());
    Q_ASSERT(texts);
    return texts;
}

} // namespace

// The result is dereferenced unchecked, so the language table must keep its "en" row.
AppLocalizations::AppLocalizations() : AppLocalizations(*findInterfaceLanguage(u"en")) {}

AppLocalizations::AppLocalizations(const InterfaceLanguage& language)
    : _language(&language), _texts(textsOf(language)) {}

QString AppLocalizations::localeName() const {
    return _language->tag.toString();
}

Qt::LayoutDirection AppLocalizations::layoutDirection() const {
    return _language->direction;
}

// The string points into the table instead of copying it, so the table must outlive it.
QString AppLocalizations::lookUp(int index) const {
    const QStringView text(_texts[index]);
    return QString::fromRawData(text.data(), text.size());
}

QString AppLocalizations::format(int index,
                                 std::initializer_list<MessageArgument> arguments) const {
    return formatMessage(QStringView(_texts[index]), _language->pluralRule, arguments);
}

UnsupportedLocaleError::UnsupportedLocaleError(const Locale& locale)
    : std::runtime_error("AppLocalizations.delegate failed to load unsupported locale \"" +
                         locale.toString().toStdString() +
                         "\". This is likely an issue with the localizations generation tool. "
                         "Please report it with a reproducible sample and the configuration of "
                         "the catalogue generator.") {}

AppLocalizations lookupAppLocalizations(const Locale& locale) {
    const InterfaceLanguage* language = interfaceLanguageFor(locale);
    if (!language) {
        throw UnsupportedLocaleError(locale);
    }
    return AppLocalizations(*language);
}

// Resolving first keeps an unknown tag from reaching the throw in lookupAppLocalizations.
AppLocalizations l10nForUiLanguage(const QString& tag) {
    return lookupAppLocalizations(resolveLocale(localeForUiLanguage(tag)));
}

} // namespace orvel
