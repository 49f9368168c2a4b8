#pragma once

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orvel::test {

/// Milliseconds on a clock that all processes share.
[[nodiscard]] qint64 nowMs();

/// What the user is owed of the one take of a passage. Times are 0 until the thing has happened.
struct Owed {
    /// The recorder was closed by "send", and has not been opened since.
    bool isSaved = false;
    /// Without what is being recorded, and without a cut that has been asked for.
    qint64 lengthMs = 0;
    /// When each verse was marked.
    std::map<int, qint64> verses;

    qint64 captureBeganAt = 0;
    qint64 captureEndedAt = 0;
    /// How much of the running recording the sound system has handed to the application.
    qint64 deliveredMs = 0;

    qint64 lastCutMs = 0;
    qint64 lastCutAt = 0;

    std::string label;
    /// Asked for, and not yet acknowledged.
    std::string nextLabel;
    std::vector<std::string> comments;

    /// The audio as it was last decoded, which spares decoding it in every round.
    std::string checkedAudio;
    /// The first kill after the last note.
    qint64 killedAt = 0;
};

/// By the chapter that the passage is in.
using Ledger = std::map<int, Owed>;

/// Keeps the ledger from one life of the process to the next. A change is noted as possible before
/// it is asked for, and as owed once the application has acknowledged it.
class Journal {
public:
    explicit Journal(QString path);

    [[nodiscard]] Ledger ledger() const;
    void note(int chapter, const std::function<void(Owed&)>& change);

    /// Writes the ledger and kills the process group, wherever its other threads may be.
    [[noreturn]] void writeAndKill();

private:
    QString _path;
    mutable std::mutex _mutex;
    Ledger _ledger;
};

} // namespace orvel::test
