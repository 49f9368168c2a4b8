#pragma once

#include "l10n/ui_locale.h"

#include <QStringList>

#include <optional>

namespace orvel {

/// `text` set apart from the direction of the sentence around it, which would otherwise reorder a
/// name or number of the other direction with the punctuation beside it. Embeddings, overrides and
/// isolates left open or closed early in `text` are dropped, so that nothing in it reaches past the
/// isolate; parts of it that are already set apart stay so.
[[nodiscard]] QString isolated(const QString& text);
/// A name or title that came from elsewhere (a passage's title, a person's or project's name from
/// another install) as it is shown beside other text: on one line, cut after a word past
/// `longestShownName` units, and `isolated`, so that neither its marks of direction nor its own
/// letters turn it or the text after it around, with its ranges set apart as
/// `withReferencesIsolated` sets them. Nothing when nothing of it would show, as white space and
/// marks of direction alone.
[[nodiscard]] QString isolatedName(QStringView text);
inline constexpr qsizetype longestShownName = 80;
/// `isolatedName` for a name that shows on a line of its own, as a tile's or a sheet's title:
/// without the isolate, and without the embeddings, overrides and isolates by which it could draw
/// as another name. Its marks of direction stay, so that a name typed right to left reads as typed.
[[nodiscard]] QString plainName(QStringView text);
/// `isolatedName` as a screen reader says it: the same line, cut in the same place, with neither
/// isolates nor marks of direction, which a reader may spell out.
[[nodiscard]] QString readableName(QStringView text);
/// `text` with the first `run` in it isolated, for a figure that a message writes around the value
/// it is given ("~12 MB"), where the caller cannot isolate the value alone.
[[nodiscard]] QString isolatedWithin(const QString& text, const QString& run);
/// `text` with each range of chapters or verses in it ("1:1–31", "2–3", "3:16–4:2") set apart, as a
/// reference is after a book's name. In a right-to-left line the dash between two numbers takes the
/// line's direction, and "التكوين 1:1–31" would read "31–1:1". A range already set apart on its own
/// stays as it is, so that a label may come through here more than once.
[[nodiscard]] QString withReferencesIsolated(const QString& text);
/// A file's name or path set apart left to right, as a file manager shows it, whatever the
/// sentence around it or the name's own letters. In a right-to-left sentence "Kano.orvel" would
/// otherwise read "orvel.Kano", and a name of mixed scripts would come apart at each change.
[[nodiscard]] QString isolatedFileName(const QString& name);
/// `text` with every file ending that it writes out (".orvel", "(.zip)") set apart left to right,
/// for a message that names a kind of file. A right-to-left sentence would otherwise carry the
/// ending's dot to its far side, and ".orvel" would read "orvel.".
[[nodiscard]] QString withFileEndingsIsolated(const QString& text);

/// The one form in which the many codes of a content language ("spa", "es") are compared.
[[nodiscard]] QString canonicalLanguageCode(const QString& code);

[[nodiscard]] bool uiLanguageMatchesContentLanguage(const QString& uiLanguage,
                                                    const QString& contentLanguage);

/// A language's name for itself. An unknown code gives the fallback, or else the code as passed.
[[nodiscard]] QString contentLanguageEndonym(const QString& code,
                                             const std::optional<QString>& fallback = {});

/// The direction of content in a language. The sample decides only when the code is blank.
[[nodiscard]] Qt::LayoutDirection contentTextDirection(const QString& code,
                                                       QStringView sampleText = {});

/// The tag under which the book-name table serves a content language, if it does.
[[nodiscard]] std::optional<QString> bookNameLanguageForContent(const QString& code);

/// A Bible translation's local name for readers of its own language, else its general name.
[[nodiscard]] QString
translationDisplayNameForUiLanguage(const QString& languageCode, const QString& name,
                                    const QString& localName,
                                    const std::optional<QString>& uiLanguage = {});

/// The distinct, non-empty names under which a Bible translation can be searched.
[[nodiscard]] QStringList translationSearchNames(const QString& name, const QString& localName);

/// "3 files" in the interface language of the tag.
[[nodiscard]] QString localizedFileCountForUiLanguage(const QString& tag, qint64 count);

/// "3 files · ~12 MB" in the interface language of the tag.
[[nodiscard]] QString localizedFileCountSummaryForUiLanguage(const QString& tag, qint64 count,
                                                             const QString& sizeText);

} // namespace orvel
