#pragma once

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace orvel {

/// Book number to the abbreviation that labels show.
using BookAbbreviations = QMap<int, QString>;
using BookAbbreviationLookup = std::function<std::optional<QString>(int book)>;

/// The label of a verse chip value: "16", "3:16" or "J3:16". A book for which `bookAbbrev` gives
/// nothing is named by the start of its English name.
[[nodiscard]] QString formatVerseLabel(int value, const BookAbbreviationLookup& bookAbbrev = {});

/// For each book, the shortest start of its name that the others do not share. A numbered book
/// keeps its number and at least one letter.
[[nodiscard]] BookAbbreviations distinctBookAbbreviations(const QList<int>& books,
                                                          QStringView language);

} // namespace orvel
