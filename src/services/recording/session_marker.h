#pragma once

#include "models/recording/pending_take.h"
#include "utils/task.h"

#include <memory>

namespace orvel {

class SerialWorker;

/// A file that holds a pending take. It is written through a ".tmp" sibling, which stands in for it
/// when a crash came between the two. Work is done off the interface thread, in the order asked
/// for.
class SessionMarker {
public:
    struct Content {
        enum class Status { missing, inaccessible, damaged, valid };

        Status status = Status::missing;
        /// Known even of some damaged markers.
        std::optional<QString> sessionDirectory;
        PendingTake take;
    };

    explicit SessionMarker(QString path);

    [[nodiscard]] QCoro::Task<Content> read() const;
    /// Writes nothing for a take that cannot be filed. Throws `FileError`.
    [[nodiscard]] QCoro::Task<> write(PendingTake take) const;
    [[nodiscard]] QCoro::Task<> clear() const;

private:
    QString _path;
    std::shared_ptr<SerialWorker> _worker;
};

} // namespace orvel
