#pragma once

#include "models/takes/translation_recording.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

class QRandomGenerator;

namespace orvel::test {

/// Takes of one passage whose audio lies in a folder of its own, for a test that kills a process
/// while it reads them: each file is its own letter over and over, so any byte that changed shows.
struct TakesOnDisk {
    QString base;
    QString projectId;
    int count = 3;
    qsizetype bytes = 4 * 1024 * 1024;

    [[nodiscard]] QString path(int index) const;
    [[nodiscard]] QByteArray audio(int index) const;
    /// Writes every take's audio.
    void write() const;
    /// The takes, each naming its file.
    [[nodiscard]] QList<TranslationRecording> takes() const;
    /// Each take's file, by the take's id.
    [[nodiscard]] QHash<QString, QString> files() const;
    /// The indexes of the takes whose file is not as `write` left it.
    [[nodiscard]] QList<int> changed() const;

    /// Writes every take's audio, runs the child test `name` with `variable` set to `base`, and
    /// kills it at a random moment within `within` of its first count; expects the kill to have
    /// left every take's file as `write` did, and gives the last count that the child wrote.
    [[nodiscard]] int killChildTestReadingThem(const QString& name, const char* variable,
                                               std::chrono::microseconds within,
                                               QRandomGenerator& random) const;
};

/// Four rounds of `killChildTestReadingThem`, each on takes of `projectId` in a folder of its own
/// and killed within 1.5 s of the child's first count; once the child has counted one, `check`
/// gets the folder and the last count. Ends at the first fatal failure.
void killChildTestRoundsReadingTakes(
    const QString& projectId, const QString& name, const char* variable,
    const std::function<void(const QString& base, int done)>& check);

} // namespace orvel::test
