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

/// The names of the user's own passages, for the passages of takes that name none. A take
/// recorded for such a passage without a label of its own has neither verses nor a name, and
/// shows under the title that the user gave the passage rather than under `untitled`; whatever its
/// label, it shows under the passage's book and reference, so that its passage reads alike in every
/// division.
class OwnPassageNames {
public:
    OwnPassageNames(const QList<Pericope>& customRows, QString untitled);

    /// Gives `passage`, when it has no index reference, the book and reference of the custom
    /// passage with its id, and its title when `passage` has only the title of a passage without
    /// one.
    void name(Pericope& passage) const;

private:
    QHash<QString, Pericope> _rows;
    QString _untitled;
};

} // namespace orvel
