#pragma once

#include "support/content/lying_zip.h"

#include <QString>
#include <QStringList>

namespace orvel::test {

/// Files that a harsh world leaves among the exports, each of which the Share tab must refuse:
/// one cut short, one that is no archive, one with names that climb out of any folder or name
/// a place of their own, one whose manifest nests too deep, and one with more entries than any
/// bundle may hold. Written once into `outside`; `escapeTo` is the place that the absolute name
/// points to, where nothing may ever lie.
///
/// Where `ORVEL_SOAK_SEEDS` names the fuzzers' folder, the sharing bundle, starter bundle, content
/// bundle, resource pack and text export among their seeds are made hostile too, each in every
/// way of `hostileArchives`.
///
/// Among those, whole sharing bundles whose one recording is audio that lies: cut short, with a
/// box that claims more than the file holds, or noise. Their names begin with
/// `hostileAudioPrefix`; the Share tab may take them, and then the audio is played.
[[nodiscard]] QStringList hostileFiles(const QString& outside, const QString& escapeTo);

inline const QString hostileAudioPrefix = QStringLiteral("sharing-bundle-audio-");

/// Among them too, the exports of the recording tools made hostile in every way of
/// `hostileArchives` but the crowded one, and whole ones whose audio lies. Such an import first
/// asks where its takes go, and may take the takes whose audio it could read.
[[nodiscard]] bool isHostileToolExport(const QString& file);

/// Ways to make the archive `real`, whose entries are `entries`, hostile, by name: entries that
/// climb out, name an absolute place beside `escapeTo` or are links to one, each put before
/// entries that fail their CRC; every entry twice; sizes that lie short, 4 GB declared where 10
/// bytes are, ZIP64 sizes that lie, the archive cut short, and, if `crowds`, a million tiny
/// entries. Each must be refused whole. Every place that they aim at is named "escaped…".
[[nodiscard]] QList<std::pair<QString, QByteArray>>
hostileArchives(const QByteArray& real, const QList<LyingEntry>& entries, const QString& escapeTo,
                bool crowds);

} // namespace orvel::test
