#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace orvel::test {

/// An entry of a ZIP archive, with what its headers may say of it that is not so.
struct LyingEntry {
    QByteArray name;
    /// Written as it is, and checked by its true CRC.
    QByteArray data;
    /// What both headers give as its size, for every byte of `data` that they hold.
    std::optional<quint32> declaredSize;
    /// A Unix symbolic link to `data`.
    bool isLink = false;
    /// The headers' sizes are left to a ZIP64 field, which declares 2^62 bytes.
    bool declaresZip64 = false;
    /// The headers give a CRC that the content does not have.
    bool breaksCrc = false;
    /// Written deflated; `declaredSize` then stands for its inflated size alone.
    bool deflates = false;
};

/// The archive of those entries. Past 65,535 entries its end is a ZIP64 one, as the format asks.
[[nodiscard]] QByteArray lyingZip(const QList<LyingEntry>& entries);

} // namespace orvel::test
