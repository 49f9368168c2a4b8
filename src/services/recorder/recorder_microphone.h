#pragma once

#include "services/recorder/take_timeline.h"
#include "utils/turn_queue.h"

#include <QObject>

namespace orvel {

class RecorderSession;

/// Records into the open take: on its end, at the cursor, or in place of the selection.
class RecorderMicrophone final : public QObject {
    Q_OBJECT

public:
    /// The take as it was before a replace cut its range out.
    struct BeforeReplace {
        QList<AudioSegment> segments;
        TakeTimeline timeline;
    };

    explicit RecorderMicrophone(RecorderSession& session);

    [[nodiscard]] bool canRecord() const;
    /// Replaces the selection, or else inserts at the cursor, or else goes on at the end.
    [[nodiscard]] QCoro::Task<> contextualRecord();
    /// Ends whichever recording runs or is starting, and puts its audio into the take.
    [[nodiscard]] QCoro::Task<> stop();
    /// While a replace runs: the take that it began from, which comes back should it record
    /// nothing.
    [[nodiscard]] const std::optional<BeforeReplace>& beforeReplace() const {
        return _beforeReplace;
    }

private:
    [[nodiscard]] QCoro::Task<> recordAtEnd();
    [[nodiscard]] QCoro::Task<bool> startInsertRecording(std::chrono::microseconds position);
    [[nodiscard]] QCoro::Task<> startReplaceRecording(TimeRange selected);
    [[nodiscard]] QCoro::Task<> stopInsertRecording();

    RecorderSession& _session;
    TurnQueue _turns;
    std::optional<BeforeReplace> _beforeReplace;
};

} // namespace orvel
