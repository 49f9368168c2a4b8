#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

namespace orvel {

class PreferenceDatabase;

/// Bulky, immutable bytes that are stored beside a row and read only when needed, such as a take's
/// waveform. The handle is cheap to copy, may be shared by several rows, and stays readable after
/// its row was changed or removed.
class SideValue {
public:
    /// No value.
    SideValue() = default;
    /// New bytes. They reach the disk with the first row that carries them.
    explicit SideValue(QByteArray bytes);

    [[nodiscard]] bool isNull() const { return _state == nullptr; }

    /// The bytes, or none when there is no value or it cannot be read. Safe on any thread. Nothing
    /// is cached: the caller keeps what it decodes.
    [[nodiscard]] std::optional<QByteArray> read() const;

    /// Compares handles, not bytes, and so never reads.
    bool operator==(const SideValue&) const = default;

private:
    friend class PreferenceContents;
    struct State;

    [[nodiscard]] static SideValue stored(qint64 id, std::weak_ptr<PreferenceDatabase> home);
    /// 0 until a store has taken the value.
    [[nodiscard]] qint64 id() const;
    [[nodiscard]] bool livesIn(const PreferenceDatabase* database) const;
    void assignTo(qint64 id, std::weak_ptr<PreferenceDatabase> home) const;
    void dropBytesOnceStored() const;

    std::shared_ptr<State> _state;
};

} // namespace orvel
