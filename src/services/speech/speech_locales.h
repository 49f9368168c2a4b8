#pragma once

#include <QStringList>

#include <optional>

namespace orvel {

/// "zh_hant_tw" becomes "zh-Hant-TW".
[[nodiscard]] QString normalizeLocaleTag(const QString& tag);
[[nodiscard]] QString primaryLanguageSubtag(const QString& tag);

/// The speech locale of an interface language; "en-US" for an unknown one.
[[nodiscard]] QString ttsLocaleFor(const QString& uiLanguage);
/// The speech locale of a content resource's language code.
[[nodiscard]] QString ttsLocaleForContentLanguage(const QString& code);

/// The candidate that equals `tag`, or else the first one of its language.
[[nodiscard]] std::optional<QString> fallbackLocaleForRequestedLocale(const QStringList& candidates,
                                                                      const QString& tag);

/// "English (UK)" for "en-GB". An unknown tag comes back unchanged.
[[nodiscard]] QString friendlyLocaleName(const QString& tag);

} // namespace orvel
