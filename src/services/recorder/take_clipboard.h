#pragma once

#include "models/recording/audio_segment.h"
#include "utils/task.h"

#include <QObject>

#include <optional>

namespace orvel {

class RecorderSession;

/// Cut, copy and paste within the open take. What it holds is a file in the session's folder; the
/// system's clipboard plays no part.
class TakeClipboard final : public QObject {
    Q_OBJECT

public:
    explicit TakeClipboard(RecorderSession& session) : _session(session) {}

    /// Whether the selection can be cut or copied now.
    [[nodiscard]] bool canCopy() const;
    [[nodiscard]] bool canPaste() const;

    [[nodiscard]] QCoro::Task<> copySelection();
    [[nodiscard]] QCoro::Task<> cutSelection();
    [[nodiscard]] QCoro::Task<> pasteAtCursor();

private:
    struct Clip {
        QString filePath;
        QList<double> waveform;
    };

    [[nodiscard]] bool isBlocked() const;
    [[nodiscard]] QCoro::Task<std::optional<Clip>> extract(TimeRange range);
    void removeFromTake(TimeRange selected);

    RecorderSession& _session;
    std::optional<Clip> _clip;
    /// A slow copy must not replace what a later cut holds, which exists nowhere else.
    quint64 _generation = 0;
};

} // namespace orvel
