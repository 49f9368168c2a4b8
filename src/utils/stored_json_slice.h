#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>

namespace orvel {

/// A value that stays in its stored form, a JSON text inside a record that was read, until it is
/// first read. It is decoded once, on whichever thread asks first, and the record is then let go.
/// Until then its text may be looked at without decoding.
template <typename Value>
class StoredJsonSlice {
public:
    /// The value whose JSON form is the `size` bytes at `from` in `record`. Holding the record
    /// copies nothing when it is shared with the rest of what was read.
    StoredJsonSlice(QByteArray record, qsizetype from, qsizetype size)
        : _record(std::move(record)), _from(from), _size(size) {}

    /// The value, made by `decode` from the stored JSON text at the first call.
    template <typename Decode>
    [[nodiscard]] const Value& value(Decode decode) {
        std::call_once(_decoding, [this, &decode] {
            _value = decode(QByteArrayView(_record).sliced(_from, _size));
            {
                const std::lock_guard lock(_recordLock);
                _record = {};
            }
            _decoded.store(true, std::memory_order_release);
        });
        return _value;
    }

    [[nodiscard]] bool isDecoded() const { return _decoded.load(std::memory_order_acquire); }

    /// What `read` makes of the stored JSON text, or none once the value has been decoded.
    template <typename Read>
    [[nodiscard]] auto readStored(Read read) const
        -> std::optional<decltype(read(std::string_view()))> {
        const std::lock_guard lock(_recordLock);
        if (_record.isNull()) {
            return std::nullopt;
        }
        return read(std::string_view(_record.constData() + _from, _size));
    }

private:
    std::once_flag _decoding;
    std::atomic<bool> _decoded = false;
    /// Guards `_record` against being let go while it is read without decoding.
    mutable std::mutex _recordLock;
    QByteArray _record;
    qsizetype _from;
    qsizetype _size;
    Value _value;
};

} // namespace orvel
