#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// A book's name and a reference to it, with a space between. After a name written right to left
/// the reference is set apart, as the dash of a range would otherwise take the name's direction and
/// "3:1–24" would read "24–3:1".
[[nodiscard]] QString bookWithReference(const QString& book, const QString& reference);

/// One range for people to read: "John 3", "John 3–4", "John 3:16–18", "John 3:16–4:2",
/// "Genesis 50:26–Exodus 1:1". None for a list, a range that names no verse or ends before it
/// starts, or any other text.
[[nodiscard]] std::optional<QString> formatIndexReference(QStringView range,
                                                          QStringView uiLanguage = u"en");

/// Every range, joined by "; ". None when there is no range or one cannot be read.
[[nodiscard]] std::optional<QString> formatIndexReferences(const QString& indexReference,
                                                           QStringView uiLanguage = u"en");

/// `formatIndexReference` without the book name it starts with. Only a range that ends in another
/// book has a name in it, in `uiLanguage`.
[[nodiscard]] std::optional<QString>
referenceOnlyFromIndexReference(QStringView range, QStringView uiLanguage = u"en");

/// "JHN 3:16–18; JHN 4". A range that cannot be read stays as it is.
[[nodiscard]] QString usfmPassageReferenceForFilename(const QString& indexReference);

} // namespace orvel
