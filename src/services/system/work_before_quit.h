#pragma once

#include "services/system/desktop_quit_barrier.h"
#include "utils/promise.h"

#include <QObject>

#include <memory>
#include <optional>

namespace orvel {

/// Work that the user began and that only the open window would finish, such as adding the terms
/// of a glossary: an end asked for while it runs waits until it has ended, and the end then makes
/// it durable with everything else. A disk that never answers must not keep the application
/// open, so the end waits at most a minute, which a large glossary on a slow disk may need.
class WorkBeforeQuit final : public QObject {
public:
    explicit WorkBeforeQuit(QObject* parent = nullptr);
    ~WorkBeforeQuit() override;

    /// The work runs while the result, or a copy of it, lives.
    using Turn = std::shared_ptr<void>;
    [[nodiscard]] Turn begin();
    [[nodiscard]] bool isRunning() const { return _turns > 0; }

    /// For an exit request: false when nothing runs; otherwise the end waits for the work, and
    /// true.
    [[nodiscard]] bool holdExit(DesktopQuitBarrier& barrier);

private:
    void end();

    int _turns = 0;
    /// Settled once the work that the end waits for has ended.
    std::optional<Promise<bool>> _ended;
    ExitWork _exitHold;
};

} // namespace orvel
