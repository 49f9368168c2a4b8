#pragma once

#include "models/passages/pericope.h"

#include <QHash>
#include <QList>

namespace orvel {

/// Reads a packaged passage list, in its own order. Throws `JsonError` for anything but an array
/// of objects whose known members are text.
[[nodiscard]] QList<Pericope> parsePericopeList(QStringView text);

/// Gives packaged passages their books, references and titles in an interface language.
/// `translatedTitles` is keyed by the stored title.
[[nodiscard]] QList<Pericope>
localizePericopes(QList<Pericope> pericopes, const QString& language,
                  const QHash<QString, QString>& translatedTitles = {});

/// One passage without a title for each chapter of the Bible.
[[nodiscard]] QList<Pericope> buildChapterPericopes(const QString& language);

/// Gives each passage the number of sections of the custom passage with its id.
[[nodiscard]] QList<Pericope> pericopesWithPartCounts(QList<Pericope> pericopes,
                                                      const QList<Pericope>& customRows);

} // namespace orvel
