#pragma once

#include "models/recording/pending_take.h"
#include "utils/files.h"
#include "utils/task.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace orvel {

class SerialWorker;

/// A file that holds a pending take. It is written through a ".tmp" sibling, which stands in for it
/// when a crash came between the two. Work is done off the interface thread, in the order asked
/// for, on workers that nothing else keeps busy: a change is safe only once it is written.
class SessionMarker {
public:
    /// Where a session's take was written: to the marker, or to the marker of the same name in its
    /// own folder, where it waits while the marker names another session.
    enum class Place { none, marker, waiting };

    /// A write that failed once it knew where the take belongs, which may hold a part of it.
    class WriteError : public FileError {
    public:
        WriteError(const FileError& error, Place place) : FileError(error), _place(place) {}
        [[nodiscard]] Place place() const { return _place; }

    private:
        Place _place;
    };

    /// The newest take of a running session, handed over from the interface thread. Its write
    /// (`writeNewest`) takes it once the turn of the event loop that gave it has ended, or after
    /// `turnGrace` should that turn last: the changes of one turn make one write, and a loop that
    /// stands still holds no write back. It also keeps where the session's takes went.
    class Newest {
    public:
        static constexpr std::chrono::milliseconds turnGrace{50};

        /// Whether a write must be asked for: none that is waiting would take this.
        [[nodiscard]] bool give(PendingTake take);
        void endTurn();
        /// What is waiting is not written.
        void drop();
        [[nodiscard]] Place place() const;

    private:
        friend class SessionMarker;

        [[nodiscard]] std::optional<PendingTake> takeWhenDue();
        void setPlace(Place place);

        mutable std::mutex _mutex;
        std::condition_variable _turnEnded;
        std::optional<PendingTake> _take;
        bool _hasTurnEnded = true;
        bool _isAsked = false;
        Place _place = Place::none;
    };

    struct Content {
        enum class Status { missing, inaccessible, damaged, valid };

        Status status = Status::missing;
        /// Known even of some damaged markers.
        std::optional<QString> sessionDirectory;
        PendingTake take;
    };

    /// Far beyond any take's list of segments, markers and waveform.
    static constexpr qint64 maxBytes = 64LL << 20;

    explicit SessionMarker(QString path);

    /// Whether there is a marker at the path, readable or not.
    [[nodiscard]] static bool existsAt(const QString& path);
    /// The marker of the same name in another folder. Its work is done in order with this one's.
    [[nodiscard]] SessionMarker inFolder(const QString& folder) const;

    [[nodiscard]] QCoro::Task<Content> read() const;
    /// Writes nothing for a take that cannot be filed. Throws `FileError`.
    [[nodiscard]] QCoro::Task<> write(PendingTake take) const;
    /// Writes a session's take to this marker, unless that names another session or the session
    /// waits already (`last`): then to its own folder. The look and the write are one step, so
    /// that a write costs one trip off the interface thread. Throws `WriteError`.
    [[nodiscard]] QCoro::Task<Place> writeOrWait(PendingTake take, Place last) const;
    /// As above, from where `newest` says the session's last take went, and noting where this one
    /// went.
    [[nodiscard]] QCoro::Task<Place> writeOrWait(PendingTake take,
                                                 std::shared_ptr<Newest> newest) const;
    /// As above, for the take that `newest` holds once this write's turn has come; a write before
    /// may have taken it already. Gives where the session's last take went.
    [[nodiscard]] QCoro::Task<Place> writeNewest(std::shared_ptr<Newest> newest) const;
    /// Ends once the work asked for before has.
    [[nodiscard]] QCoro::Task<> settled() const;
    [[nodiscard]] QCoro::Task<> clear() const;
    /// Moves `other` here, unless there is a marker here already. Whether it did.
    [[nodiscard]] QCoro::Task<bool> takeOver(const SessionMarker& other) const;
    /// Moves the marker to `path`, over what lies there, and keeps it there unread. Whether it did.
    [[nodiscard]] QCoro::Task<bool> setAside(QString path) const;

private:
    static Place writeNoting(const QString& path, const PendingTake& take, Newest& newest);

    QString _path;
    std::shared_ptr<SerialWorker> _worker;
};

} // namespace orvel
