#pragma once

#include "scripture/verse_text.h"

namespace orvel {

/// "JHN 3:16", "JHN 3:16-18" or "JHN 3:36-4:2".
[[nodiscard]] QString plainTextReference(const VerseSpan& span);

/// One line for each verse with text: its reference, a tab and the text. Without an index reference
/// a line begins with the part number alone.
[[nodiscard]] QString serializePlainText(QStringView indexReference,
                                         const QList<VerseText>& verses);

/// Reads lines that begin with a reference: "JHN 3:16", "John 3:16-18", "3:16" or "16". A text of
/// more than `mostImportedVerses` lines that are not blank gives none, and says that it was cut.
[[nodiscard]] VerseTextImportResult parsePlainText(QStringView text, QStringView indexReference);

} // namespace orvel
