#pragma once

#include <QString>
#include <QStringList>

namespace orvel::test {

/// Files that a harsh world leaves among the exports, each of which the Share tab must refuse:
/// one cut short, one that is no archive, one with names that climb out of any folder or name
/// a place of their own, one whose manifest nests too deep, and one with more entries than any
/// bundle may hold. Written once into `outside`; `escapeTo` is the place that the absolute name
/// points to, where nothing may ever lie.
[[nodiscard]] QStringList hostileFiles(const QString& outside, const QString& escapeTo);

} // namespace orvel::test
