#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

/// A language with an optional script and region. Unlike QLocale it keeps exactly the subtags it
/// was given and guesses no others; only deprecated codes are replaced ("in" reads as "id").
class Locale {
public:
    explicit Locale(const QString& language, QString script = {}, const QString& region = {});

    /// The language in which the user's desktop is shown.
    [[nodiscard]] static Locale system();
    /// Reads a name such as "pt-BR" or "zh_Hant_TW".
    [[nodiscard]] static Locale fromName(const QString& name);

    [[nodiscard]] const QString& languageCode() const { return _language; }
    /// Empty when the locale names no script.
    [[nodiscard]] const QString& scriptCode() const { return _script; }
    /// Empty when the locale names no region.
    [[nodiscard]] const QString& regionCode() const { return _region; }
    /// The subtags that are present, joined by "_".
    [[nodiscard]] QString toString() const;

    bool operator==(const Locale&) const = default;

private:
    QString _language;
    QString _script;
    QString _region;
};

/// The locale of an interface language tag such as "es" or "zh_Hant". A region is dropped.
[[nodiscard]] Locale localeForUiLanguage(const QString& tag);

/// The language code, followed by "_" and the script when the locale has one.
[[nodiscard]] QString uiLanguageTagFor(const Locale& locale);

/// Gives Chinese of Taiwan, Hong Kong and Macao the Traditional script.
[[nodiscard]] Locale scriptAwareLocale(const Locale& locale);

/// The twelve interface languages, ordered by tag.
[[nodiscard]] QList<Locale> supportedLocales();

/// The supported locale that serves `wanted` best; English when none does.
[[nodiscard]] Locale resolveLocale(const std::optional<Locale>& wanted);

/// The tag of the interface language that a stored or chosen tag is shown in, however it is
/// written: "ar" for "AR", "pt" for "pt-BR", "en" for a language that has no texts of its own.
[[nodiscard]] QString servedUiLanguage(const QString& tag);

/// The tag of the interface language that serves a locale best, such as the desktop's: "zh_Hant"
/// for Chinese of Taiwan, "en" for a language that has no texts of its own.
[[nodiscard]] QString uiLanguageServing(const Locale& locale);

} // namespace orvel
