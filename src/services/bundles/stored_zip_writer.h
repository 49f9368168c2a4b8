#pragma once

#include "utils/timestamp.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>

namespace orvel {

/// Writes a ZIP archive entry by entry straight into a file, every entry stored uncompressed, with
/// ZIP64 records only where a size, an offset or the entry count needs them. Each entry's CRC-32
/// and size stand in its local header, so no data descriptors are used: the header is written
/// first and its CRC-32 filled in once the data has streamed past, so that a file is read once.
///
/// Calls block and throw `FileError` or `std::runtime_error`; run them on a worker, one at a time.
/// On a failure the caller calls `abort`, which deletes the partial file.
class StoredZipWriter {
public:
    using Sink = std::function<void(QByteArrayView)>;
    /// Called between chunks; may throw to stop the work.
    using Checkpoint = std::function<void()>;

    /// An entry whose content is written later, such as a manifest that lists what follows it.
    struct Reservation {
        qint64 headerOffset = 0;
        qint64 size = 0;
        Timestamp modifiedAt;
    };

    /// Creates the file and its folders, dropping earlier content.
    [[nodiscard]] static std::unique_ptr<StoredZipWriter> open(const QString& path);
    ~StoredZipWriter();

    StoredZipWriter(const StoredZipWriter&) = delete;
    StoredZipWriter& operator=(const StoredZipWriter&) = delete;

    [[nodiscard]] const QString& path() const { return _path; }
    [[nodiscard]] qsizetype entryCount() const { return _entries.size(); }

    /// Runs between chunks of every entry.
    void setCheckpoint(Checkpoint checkpoint) { _checkpoint = std::move(checkpoint); }

    /// Dated now.
    void addBytes(const QString& name, QByteArrayView bytes);
    /// Copies the file up to the size it has now, dated by its modification time. `observe` sees
    /// every chunk as it passes. A file that shrank meanwhile fails the entry.
    void addFile(const QString& name, const QString& sourcePath, const Sink& observe = {});
    /// An entry of exactly `size` bytes, which `produce` hands to the sink it is given.
    void addStream(const QString& name, qint64 size, Timestamp modifiedAt,
                   const std::function<void(const Sink&)>& produce);

    /// Room for an entry of exactly `size` bytes, dated now.
    [[nodiscard]] Reservation reserve(const QString& name, qint64 size);
    /// Writes the content of a reserved entry.
    void fill(const Reservation& reservation, QByteArrayView bytes);

    /// Writes the central directory and the end records and closes the file. Later calls do
    /// nothing.
    void finish();
    /// Closes the file if open and deletes it, also after `finish`. Never fails.
    void abort();

    /// MS-DOS time and date fields of a local wall-clock time.
    [[nodiscard]] static quint16 dosTime(const QDateTime& local);
    [[nodiscard]] static quint16 dosDate(const QDateTime& local);

private:
    struct CentralEntry {
        QByteArray name;
        quint32 crc32 = 0;
        qint64 size = 0;
        qint64 offset = 0;
        quint16 time = 0;
        quint16 date = 0;
    };

    explicit StoredZipWriter(QString path);

    void requireOpen() const;
    /// Writes the local header with the CRC-32 still unknown, and notes the entry.
    [[nodiscard]] CentralEntry beginEntry(const QString& name, qint64 size, Timestamp modifiedAt);
    void patchCrc(const CentralEntry& entry);
    /// Writes a record per entry; true when any of them needed the 64-bit fields.
    [[nodiscard]] bool writeCentralDirectory();
    /// The 64-bit end records come only when a count, size or offset outgrows the classic one.
    void writeEndRecords(qint64 directoryStart, bool anyZip64);
    void write(QByteArrayView bytes);
    void writeAt(qint64 offset, QByteArrayView bytes);

    QString _path;
    QFile _file;
    qint64 _position = 0;
    QList<CentralEntry> _entries;
    bool _closed = false;
    Checkpoint _checkpoint;
};

} // namespace orvel
