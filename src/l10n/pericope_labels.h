#pragma once

#include <QString>

namespace orvel {

class AppLocalizations;

/// The book part of a passage label in the interface language of the tag. "Custom" stands for a
/// passage without a book; a text that names no Bible book comes back unchanged.
[[nodiscard]] QString localizePericopeBook(const QString& book, const QString& tag);

[[nodiscard]] QString localizePericopeBookL10n(const QString& book, const AppLocalizations& l10n);

/// A whole passage label, such as "Génesis 1:1-5", whose reference keeps the order of its numbers
/// in a right-to-left line.
[[nodiscard]] QString formatPericopeBookReference(const QString& book, const AppLocalizations& l10n,
                                                  const QString& reference);

} // namespace orvel
