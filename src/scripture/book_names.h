#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

/// What `canonicalBookIndex` gives for an unknown name, so that it sorts last.
inline constexpr int unknownBookIndex = 999;

/// "Genesis" to "Revelation".
[[nodiscard]] const QStringList& englishBookNames();

/// Whether the book-name table has a list under this language tag.
[[nodiscard]] bool hasBookNames(QStringView language);

/// In English when the language has no list; empty outside 1 to 66.
[[nodiscard]] QString localizedBookName(int book, QStringView uiLanguage = u"en");

/// The book of a name in any language, of an abbreviation, or of an unambiguous beginning of
/// either. The whole names of `uiLanguage` are tried first.
[[nodiscard]] std::optional<int> canonicalBookNumber(const QString& name,
                                                     QStringView uiLanguage = {});

/// Like `canonicalBookNumber`, but for running text: a mere beginning names no book.
[[nodiscard]] std::optional<int> exactBookNumber(const QString& name);

/// The book of a whole English name or abbreviation.
[[nodiscard]] std::optional<int> englishBookNumber(const QString& name);

/// The book number minus one, or `unknownBookIndex`.
[[nodiscard]] int canonicalBookIndex(const QString& name);

/// The same book's name in `uiLanguage`; an unknown name comes back unchanged.
[[nodiscard]] QString localizeBookName(const QString& name, QStringView uiLanguage);

} // namespace orvel
