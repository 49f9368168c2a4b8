#pragma once

#include "models/takes/translation_recording.h"

#include <QHash>
#include <QList>
#include <QString>

namespace orvel::bench {

/// Writes `count` takes of `takeBytes` each into `folder`, of random bytes as audio would be, and
/// appends their records, all of passage "mrk-1", to `takes`. Answers each take's file by its id.
QHash<QString, QString> writeRandomTakes(const QString& folder, int count, qint64 takeBytes,
                                         QList<TranslationRecording>& takes);

} // namespace orvel::bench
