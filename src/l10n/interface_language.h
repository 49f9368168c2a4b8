#pragma once

#include "l10n/message_format.h"

#include <QStringView>

#include <span>

namespace orvel {

class Locale;

/// What sets one interface language apart, besides its texts.
struct InterfaceLanguage {
    QStringView tag;
    /// The locale under which Qt keeps its own texts, month names and digit grouping.
    QStringView qtLocale;
    PluralRule pluralRule = PluralRule::oneOnly;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

/// The twelve interface languages, ordered by tag.
[[nodiscard]] std::span<const InterfaceLanguage> interfaceLanguages();

/// The language with exactly this tag, or null.
[[nodiscard]] const InterfaceLanguage* findInterfaceLanguage(QStringView tag);

/// The language with the locale's language code and script, else with its language code, or null.
[[nodiscard]] const InterfaceLanguage* interfaceLanguageFor(const Locale& locale);

} // namespace orvel
