/*
 * Builds a ZIP archive by streaming stored entries into a file and counting the append position
 * itself. `beginEntry` writes a local header with a zero CRC-32, the data follows, and `patchCrc`
 * goes back to fill the field in. Each finished entry is kept in `_entries`, from which `finish`
 * writes the central directory and the end records. `reserve` puts zeros where `fill` later
 * overwrites them, so every reservation must be filled before `finish`. A writer destroyed before
 * `finish` has succeeded deletes its file.
 */
#include "services/bundles/stored_zip_writer.h"

#include "utils/files.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/zip/zip_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <zlib.h>

namespace orvel {
namespace {

constexpr qint64 chunkBytes = 256 * 1024;
// The largest value of a 32-bit field, and also the marker that sends a reader to the 64-bit
// fields. An entry of 5 GiB has this in its size fields and the true size in the extra field.
constexpr qint64 max32 = 0xFFFFFFFF;
constexpr qsizetype maxNameBytes = 0xFFFF;
constexpr quint16 utf8NamesFlag = 0x0800;
constexpr quint32 unixMode644 = 0644;

/// Little-endian fields, appended in order.
class Fields {
public:
    Fields& u16(quint64 value) { return put<quint16>(value); }
    Fields& u32(quint64 value) { return put<quint32>(value); }
    Fields& u64(quint64 value) { return put<quint64>(value); }
    Fields& bytes(QByteArrayView bytes) {
        _bytes.append(bytes);
        return *this;
    }
    [[nodiscard]] const QByteArray& data() const { return _bytes; }

private:
    template <typename T>
    Fields& put(quint64 value) {
        char raw[sizeof(T)];
        // The cast drops high bits without an error, so a value that may not fit has to be swapped
        // for its marker before it gets here.
        qToLittleEndian(static_cast<T>(value), raw);
        _bytes.append(raw, sizeof(T));
        return *this;
    }

    QByteArray _bytes;
};

// Continues a running CRC-32: starting at 0 and feeding the chunks in order gives the same result
// as one pass over all the bytes.
quint32 crcOf(quint32 crc, QByteArrayView bytes) {
    return quint32(
        crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size())));
}

} // namespace

// Hours start at bit 11, minutes at bit 5, and seconds are halved to fit five bits. 13:45:30 gives
// 13 * 2048 + 45 * 32 + 15 = 28079, and 13:45:31 gives the same.
quint16 StoredZipWriter::dosTime(const QDateTime& local) {
    const QTime time = local.time();
    return quint16(time.hour() * 2048 + time.minute() * 32 + time.second() / 2);
}

// Years count from 1980, so 15 March 2024 gives 44 * 512 + 3 * 32 + 15 = 22639.
quint16 StoredZipWriter::dosDate(const QDateTime& local) {
    const QDate date = local.date();
    return quint16(((date.year() - 1980) * 512 + date.month() * 32 + date.day()) & 0xFFFF);
}

// `_file` is built from the member, because the parameter has been moved from by then. This needs
// `_path` to stay declared before `_file`.
StoredZipWriter::StoredZipWriter(QString path) : _path(std::move(path)), _file(_path) {}

StoredZipWriter::~StoredZipWriter() {
    if (!_closed) {
        abort();
    }
}

std::unique_ptr<StoredZipWriter> StoredZipWriter::open(const QString& path) {
    ensureFolder(QFileInfo(path).absolutePath());
    std::unique_ptr<StoredZipWriter> writer(new StoredZipWriter(path));
    if (!writer->_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        // Copied before `abort`, which works on the same file object.
        const QString reason = writer->_file.errorString();
        writer->abort();
        throw FileError(path, reason);
    }
    return writer;
}

void StoredZipWriter::requireOpen() const {
    if (_closed) {
        throw std::runtime_error("Zip writer is closed");
    }
    // `finish` closes the file before it syncs it, so an exception from the sync leaves the handle
    // closed while `_closed` is still false.
    if (!_file.isOpen()) {
        throw std::runtime_error("Zip output handle is closed");
    }
}

void StoredZipWriter::write(QByteArrayView bytes) {
    if (!_file.isOpen()) {
        throw std::runtime_error("Zip output handle is closed");
    }
    // A short write counts as a failure. `_position` moves only after a full one, so it stays the
    // offset at which the next header begins.
    if (_file.write(bytes.data(), bytes.size()) != bytes.size()) {
        throw FileError(_path, _file.errorString());
    }
    _position += bytes.size();
}

// Overwrites bytes already written and then seeks back, because `write` appends wherever the file
// stands. `_position` itself does not change.
void StoredZipWriter::writeAt(qint64 offset, QByteArrayView bytes) {
    if (!_file.seek(offset) || _file.write(bytes.data(), bytes.size()) != bytes.size() ||
        !_file.seek(_position)) {
        throw FileError(_path, _file.errorString());
    }
}

// The checks come before the first write, so a refused name adds no bytes. The returned entry is
// not listed yet: the caller appends it to `_entries` once its data is written.
StoredZipWriter::CentralEntry StoredZipWriter::beginEntry(const QString& name, qint64 size,
                                                          Timestamp modifiedAt) {
    requireOpen();
    // Names come from records that other installs sent: none may unpack outside its folder.
    if (containedEntryPath(name) != name) {
        throw std::runtime_error("An archive entry name leads outside its folder: " +
                                 name.toStdString());
    }
    // Readers take names as C strings: one with a NUL would be read as another name.
    if (name.contains(QChar(0))) {
        throw std::runtime_error("An archive entry name holds a NUL character.");
    }
    // As the manifest writes it: Qt's own encoding makes half a surrogate pair a "?".
    QByteArray utf8 = replaceLoneSurrogates(name).toUtf8();
    // Its length has 16 bits in both headers; a longer name would corrupt the archive.
    if (utf8.size() > maxNameBytes) {
        throw std::runtime_error("An archive entry name is too long.");
    }
    const QDateTime local = modifiedAt.toLocal().toDateTime();
    CentralEntry entry{.name = std::move(utf8),
                       .size = size,
                       .offset = _position,
                       .time = dosTime(local),
                       .date = dosDate(local)};
    // Only the size matters here, since a local header has no offset field. The directory record
    // of the same entry may still need 64 bits for its offset.
    const bool zip64 = size > max32;
    Fields header;
    // The fixed part takes 30 bytes and its CRC-32 field starts at byte 14, after the signature
    // and five 16-bit fields. `fill` and `patchCrc` count on both numbers. Method 0 means stored,
    // so the compressed and the plain size are equal.
    header.u32(0x04034B50)
        .u16(20)
        .u16(utf8NamesFlag)
        .u16(0)
        .u16(entry.time)
        .u16(entry.date)
        .u32(0)
        .u32(zip64 ? max32 : quint64(size))
        .u32(zip64 ? max32 : quint64(size))
        .u16(quint64(entry.name.size()))
        .u16(zip64 ? 20 : 0)
        .bytes(entry.name);
    if (zip64) {
        // Two 16-bit fields and two 64-bit sizes make the 20 bytes that the header declares and
        // that `fill` skips.
        header.u16(0x0001).u16(16).u64(quint64(size)).u64(quint64(size));
    }
    write(header.data());
    return entry;
}

void StoredZipWriter::patchCrc(const CentralEntry& entry) {
    char raw[4];
    qToLittleEndian(entry.crc32, raw);
    writeAt(entry.offset + 14, QByteArrayView(raw, 4));
}

void StoredZipWriter::addBytes(const QString& name, QByteArrayView bytes) {
    addStream(name, bytes.size(), Timestamp::fromDateTime(QDateTime::currentDateTime()),
              [bytes](const Sink& sink) {
                  // Cut into chunks so that the checkpoint runs in between: 600000 bytes go out as
                  // 262144, 262144 and 75712. Empty content hands over no chunk and still makes a
                  // valid entry of size 0.
                  for (qint64 at = 0; at < bytes.size(); at += chunkBytes) {
                      sink(bytes.sliced(at, std::min(chunkBytes, bytes.size() - at)));
                  }
              });
}

void StoredZipWriter::addStream(const QString& name, qint64 size, Timestamp modifiedAt,
                                const std::function<void(const Sink&)>& produce) {
    CentralEntry entry = beginEntry(name, size, modifiedAt);
    qint64 written = 0;
    produce([&](QByteArrayView chunk) {
        // Checked before the write, so that surplus bytes never reach the file.
        if (written + chunk.size() > size) {
            throw std::runtime_error("An archive entry is longer than it declares.");
        }
        entry.crc32 = crcOf(entry.crc32, chunk);
        write(chunk);
        written += chunk.size();
        if (_checkpoint) {
            _checkpoint();
        }
    });
    // The header already declares `size`, so a shorter stream would make readers take the next
    // header for data.
    if (written != size) {
        throw std::runtime_error(
            u"File size changed during zip copy: expected %1 bytes, got %2"_s.arg(size)
                .arg(written)
                .toStdString());
    }
    patchCrc(entry);
    // Listed only now: an entry that failed midway stays out of the directory, though its bytes
    // are in the file until `abort`.
    _entries.append(entry);
}

void StoredZipWriter::addFile(const QString& name, const QString& sourcePath, const Sink& observe) {
    const QFileInfo info(sourcePath);
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw FileError(sourcePath, source.errorString());
    }
    const qint64 size = source.size();
    const Timestamp modifiedAt = Timestamp::fromDateTime(info.lastModified());
    addStream(name, size, modifiedAt, [&](const Sink& sink) {
        // One size for every file, so that memory does not grow with the takes.
        QByteArray buffer(chunkBytes, Qt::Uninitialized);
        qint64 remaining = size;
        while (remaining > 0) {
            // Reading stops at the size declared at the start, so bytes appended to the source
            // meanwhile are left out.
            const qint64 count =
                source.read(buffer.data(), std::min<qint64>(buffer.size(), remaining));
            if (count < 0) {
                throw FileError(sourcePath, source.errorString());
            }
            // The source ended early. Leaving the loop lets `addStream` find the missing bytes and
            // throw.
            if (count == 0) {
                break;
            }
            const QByteArrayView chunk(buffer.constData(), count);
            if (observe) {
                observe(chunk);
            }
            sink(chunk);
            remaining -= count;
        }
    });
}

StoredZipWriter::Reservation StoredZipWriter::reserve(const QString& name, qint64 size) {
    const Timestamp now = Timestamp::fromDateTime(QDateTime::currentDateTime());
    CentralEntry entry = beginEntry(name, size, now);
    const QByteArray zeros(std::min(chunkBytes, std::max<qint64>(size, 1)), '\0');
    // The same block of zeros is written again and again, so a large reservation takes no more
    // memory than one chunk.
    for (qint64 left = size; left > 0; left -= zeros.size()) {
        write(QByteArrayView(zeros).first(std::min<qint64>(left, zeros.size())));
    }
    _entries.append(entry);
    return {.headerOffset = entry.offset, .size = size, .modifiedAt = now};
}

void StoredZipWriter::fill(const Reservation& reservation, QByteArrayView bytes) {
    requireOpen();
    if (bytes.size() != reservation.size) {
        throw std::runtime_error("A reserved archive entry was filled with another size.");
    }
    // The header offset identifies an entry, because each one takes up at least its own header.
    const auto entry = std::find_if(_entries.begin(), _entries.end(), [&](const CentralEntry& e) {
        return e.offset == reservation.headerOffset;
    });
    if (entry == _entries.end()) {
        throw std::runtime_error("No archive entry was reserved there.");
    }
    // Changed in the list itself, so that the central directory repeats the CRC-32 that `patchCrc`
    // puts into the local header.
    entry->crc32 = crcOf(0, bytes);
    // The name counts in UTF-8 bytes, not characters. For "manifest.json" at offset 0 the data
    // starts at 30 + 13 = 43.
    const qint64 dataOffset =
        entry->offset + 30 + entry->name.size() + (reservation.size > max32 ? 20 : 0);
    writeAt(dataOffset, bytes);
    patchCrc(*entry);
}

void StoredZipWriter::finish() {
    if (_closed) {
        return;
    }
    requireOpen();
    const qint64 directoryStart = _position;
    const bool anyZip64 = writeCentralDirectory();
    writeEndRecords(directoryStart, anyZip64);
    if (!_file.flush()) {
        throw FileError(_path, _file.errorString());
    }
    _file.close();
    syncFile(_path);
    // Set last, so that a failure in any step above still lets the destructor delete the file.
    _closed = true;
}

bool StoredZipWriter::writeCentralDirectory() {
    bool anyZip64 = false;
    Fields directory;
    for (const CentralEntry& entry : std::as_const(_entries)) {
        // A small entry that starts beyond 4 GiB needs the 64-bit fields too. Both sizes and the
        // offset then move together into an extra field of 4 + 24 = 28 bytes.
        const bool zip64 = entry.size > max32 || entry.offset > max32;
        anyZip64 = anyZip64 || zip64;
        directory.u32(0x02014B50)
            .u16(20)
            .u16(20)
            .u16(utf8NamesFlag)
            .u16(0)
            .u16(entry.time)
            .u16(entry.date)
            .u32(entry.crc32)
            .u32(zip64 ? max32 : quint64(entry.size))
            .u32(zip64 ? max32 : quint64(entry.size))
            .u16(quint64(entry.name.size()))
            .u16(zip64 ? 28 : 0)
            .u16(0)
            .u16(0)
            .u16(0)
            .u32(quint64(unixMode644) << 16)
            .u32(zip64 ? max32 : quint64(entry.offset))
            .bytes(entry.name);
        if (zip64) {
            directory.u16(0x0001)
                .u16(24)
                .u64(quint64(entry.size))
                .u64(quint64(entry.size))
                .u64(quint64(entry.offset));
        }
    }
    write(directory.data());
    return anyZip64;
}

void StoredZipWriter::writeEndRecords(qint64 directoryStart, bool anyZip64) {
    const qint64 directoryEnd = _position;
    const qint64 directorySize = directoryEnd - directoryStart;
    const qint64 count = _entries.size();
    // One outgrown value switches the whole end record to markers, for instance 70000 small
    // entries, whose count does not fit 16 bits.
    const bool zip64End =
        anyZip64 || count > 0xFFFF || directorySize > max32 || directoryStart > max32;
    Fields end;
    if (zip64End) {
        // The 44 is the length of what follows that field: two 16-bit, two 32-bit and four 64-bit
        // fields.
        end.u32(0x06064B50)
            .u64(44)
            .u16(45)
            .u16(45)
            .u32(0)
            .u32(0)
            .u64(quint64(count))
            .u64(quint64(count))
            .u64(quint64(directorySize))
            .u64(quint64(directoryStart));
        // The locator points at `directoryEnd`, because the 64-bit record begins right where the
        // directory stopped.
        end.u32(0x07064B50).u32(0).u64(quint64(directoryEnd)).u32(1);
    }
    end.u32(0x06054B50)
        .u16(0)
        .u16(zip64End ? 0xFFFF : 0)
        .u16(zip64End ? 0xFFFF : quint64(count))
        .u16(zip64End ? 0xFFFF : quint64(count))
        .u32(zip64End ? max32 : quint64(directorySize))
        .u32(zip64End ? max32 : quint64(directoryStart))
        .u16(0);
    write(end.data());
}

void StoredZipWriter::abort() {
    _file.close();
    // Makes later writes throw and keeps the destructor from removing the path a second time.
    _closed = true;
    QFile::remove(_path);
}

} // namespace orvel
