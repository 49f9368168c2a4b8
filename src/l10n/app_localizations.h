#pragma once

#include <QString>

#include <initializer_list>
#include <stdexcept>

namespace orvel {

class Locale;
struct InterfaceLanguage;
struct MessageArgument;

/// Every interface text in one language. A cheap value: copy it freely, also to other threads.
///
/// There is one member for each key of messages/app_localizations_en.json, taking the arguments
/// that messages/arguments.json lists: `l10n.cancelButton()`, `l10n.recordingCount(3)`.
class AppLocalizations {
public:
    /// The English catalogue.
    AppLocalizations();
    explicit AppLocalizations(const InterfaceLanguage& language);

    /// The interface language tag, such as "en" or "zh_Hant".
    [[nodiscard]] QString localeName() const;
    [[nodiscard]] Qt::LayoutDirection layoutDirection() const;
    [[nodiscard]] const InterfaceLanguage& language() const { return *_language; }

    bool operator==(const AppLocalizations&) const = default;

#include "l10n/message_members.inc"

private:
    [[nodiscard]] QString lookUp(int index) const;
    [[nodiscard]] QString format(int index, std::initializer_list<MessageArgument> arguments) const;

    const InterfaceLanguage* _language;
    const char16_t* const* _texts;
};

/// A catalogue was asked for in a language that is not an interface language.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const Locale& locale);
};

/// The catalogue of the locale's language; the region is never looked at. Throws
/// UnsupportedLocaleError, so pass a locale of unknown origin through resolveLocale() first.
[[nodiscard]] AppLocalizations lookupAppLocalizations(const Locale& locale);

/// The catalogue of an interface language tag, such as "es" or "zh_Hant". The tag may also come
/// from stored settings, the desktop or content, so one that names no interface language gets the
/// catalogue that serves it best, English when none does.
[[nodiscard]] AppLocalizations l10nForUiLanguage(const QString& tag);

} // namespace orvel
