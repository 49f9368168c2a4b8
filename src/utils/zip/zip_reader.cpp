#include "utils/zip/zip_reader.h"

#include "utils/files.h"
#include "utils/literals.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>
#include <QtEndian>
#include <zip.h>

#include <algorithm>

namespace orvel {
namespace {

constexpr qint64 chunkBytes = 256 * 1024;
// The file type bits of a Unix mode, which archivers keep in the high half of the attributes.
constexpr zip_uint32_t unixTypeMask = 0170000;
constexpr zip_uint32_t unixLinkType = 0120000;
/// The most that deflate can make of one byte: a run of one value, at its best.
constexpr qint64 mostDeflateGrowth = 1032;

ZipMethod methodOf(const zip_stat_t& stat) {
    if ((stat.valid & ZIP_STAT_COMP_METHOD) == 0) {
        return ZipMethod::other;
    }
    switch (stat.comp_method) {
    case ZIP_CM_STORE:
        return ZipMethod::stored;
    case ZIP_CM_DEFLATE:
        return ZipMethod::deflated;
    default:
        return ZipMethod::other;
    }
}

/// The end of central directory record: its signature, and where it keeps the number of entries.
constexpr quint32 endRecordSignature = 0x06054b50;
constexpr qsizetype endRecordBytes = 22;
constexpr qsizetype endRecordCountAt = 10;
constexpr qsizetype mostCommentBytes = 0xFFFF;
/// Where the 64-bit record keeps the number, and the locator before the end record its place.
constexpr quint32 zip64LocatorSignature = 0x07064b50;
constexpr qsizetype zip64LocatorBytes = 20;
constexpr quint32 zip64EndRecordSignature = 0x06064b50;
constexpr qsizetype zip64EndRecordCountAt = 32;

/// The number of entries that the end record at `record` in the file declares, in the 64-bit
/// record where the 16-bit field is full and a locator leads to one.
quint64 declaredCountOf(QFile& file, qint64 record, QByteArrayView fields) {
    const quint16 count = qFromLittleEndian<quint16>(fields.data() + endRecordCountAt);
    const qint64 locator = record - zip64LocatorBytes;
    if (count != 0xFFFF || locator < 0 || !file.seek(locator)) {
        return count;
    }
    const QByteArray located = file.read(zip64LocatorBytes);
    if (located.size() != zip64LocatorBytes ||
        qFromLittleEndian<quint32>(located.constData()) != zip64LocatorSignature ||
        !file.seek(qint64(qFromLittleEndian<quint64>(located.constData() + 8)))) {
        return count;
    }
    const QByteArray wide = file.read(zip64EndRecordCountAt + 8);
    if (wide.size() != zip64EndRecordCountAt + 8 ||
        qFromLittleEndian<quint32>(wide.constData()) != zip64EndRecordSignature) {
        return count;
    }
    return qFromLittleEndian<quint64>(wide.constData() + zip64EndRecordCountAt);
}

/// The most entries that an end record near the end of the archive at `path` declares, or none
/// where there is none. The library reads every entry's record as it opens an archive, which for
/// millions of them takes gigabytes before the number can be refused; it also reads the
/// directories of the other end records it finds there, so none of them may lead it on.
std::optional<quint64> declaredEntryCount(const QString& path) {
    // A pipe would hold the open until something writes to it; the library refuses what is not a
    // file by itself.
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < endRecordBytes) {
        return std::nullopt;
    }
    const qint64 tailStart = std::max<qint64>(0, file.size() - endRecordBytes - mostCommentBytes);
    if (!file.seek(tailStart)) {
        return std::nullopt;
    }
    const QByteArray tail = file.readAll();
    QByteArray signature(4, '\0');
    qToLittleEndian(endRecordSignature, signature.data());
    std::optional<quint64> most;
    // From -1, the search would begin again at the end.
    for (qsizetype at = tail.lastIndexOf(signature, tail.size() - endRecordBytes); at >= 0;
         at = at == 0 ? -1 : tail.lastIndexOf(signature, at - 1)) {
        const quint64 count =
            declaredCountOf(file, tailStart + at, QByteArrayView(tail).sliced(at, endRecordBytes));
        most = std::max(most.value_or(0), count);
    }
    return most;
}

/// Opens the source that `makeSource` creates.
zip_t* openArchive(const std::function<zip_source_t*(zip_error_t*)>& makeSource) {
    zip_error_t error;
    zip_error_init(&error);
    const auto freeError = qScopeGuard([&error] { zip_error_fini(&error); });
    zip_source_t* source = makeSource(&error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        zip_source_free(source);
        throw ZipError(zip_error_strerror(&error));
    }
    return archive;
}

ZipEntry entryAt(zip_t* archive, zip_uint64_t index) {
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        throw ZipError(zip_strerror(archive));
    }
    const QString name = QString::fromUtf8(stat.name);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    const bool isLink =
        zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX && ((attributes >> 16) & unixTypeMask) == unixLinkType;
    return {.name = name,
            .size = static_cast<qint64>(std::min<zip_uint64_t>(stat.size, anyFileSize)),
            .isFile = !name.endsWith(u'/') && !name.endsWith(u'\\'),
            .isLink = isLink,
            .crc32 = stat.crc,
            .modifiedAt = Timestamp::fromMilliseconds(stat.mtime * 1000, Timestamp::Zone::local),
            .index = index,
            .method = methodOf(stat),
            .compressedSize =
                static_cast<qint64>(std::min<zip_uint64_t>(stat.comp_size, anyFileSize))};
}

/// Opens the archive at `path`, unless its end declares more than `maxEntries`.
zip_t* openFileArchive(const QString& path, qsizetype maxEntries) {
    if (maxEntries < std::numeric_limits<qsizetype>::max()) {
        if (const auto count = declaredEntryCount(path); count && *count > quint64(maxEntries)) {
            throw TooManyEntriesError(*count);
        }
    }
    return openArchive([&path](zip_error_t* error) {
        return zip_source_file_create(path.toUtf8().constData(), 0, -1, error);
    });
}

} // namespace

ZipReader::ZipReader(const QString& path, qsizetype maxEntries)
    : ZipReader(openFileArchive(path, maxEntries), {}, maxEntries) {}

ZipReader ZipReader::fromBytes(QByteArray bytes) {
    // The library would take no bytes for an archive without entries.
    if (bytes.isEmpty()) {
        throw ZipError("Not a zip archive");
    }
    zip_t* archive = openArchive([&bytes](zip_error_t* error) {
        return zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, error);
    });
    return {archive, std::move(bytes), std::numeric_limits<qsizetype>::max()};
}

ZipReader::ZipReader(zip* archive, QByteArray bytes, qsizetype maxEntries)
    : _bytes(std::move(bytes)), _archive(archive, zip_discard) {
    const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(archive, 0));
    if (count > zip_uint64_t(maxEntries)) {
        throw TooManyEntriesError(count);
    }
    for (zip_uint64_t index = 0; index < count; ++index) {
        _entries.append(entryAt(archive, index));
    }
}

const ZipEntry* ZipReader::find(QStringView name) const {
    const zip_int64_t index = zip_name_locate(_archive.get(), name.toUtf8().constData(), 0);
    return index < 0 || _entries[index].name != name ? nullptr : &_entries[index];
}

const ZipEntry* ZipReader::findFile(QStringView name) const {
    const auto found = std::ranges::find_if(_entries, [name](const ZipEntry& entry) {
        return entry.isRegularFile() && entry.name == name;
    });
    return found == _entries.end() ? nullptr : &*found;
}

void ZipReader::stream(const ZipEntry& entry, const std::function<void(QByteArrayView)>& consume) {
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(_archive.get(), entry.index, 0), zip_fclose);
    if (!file) {
        throw ZipError(zip_strerror(_archive.get()));
    }
    // One more byte than a chunk shows an entry that is longer than it declares; one size for
    // all entries keeps the memory of a long import flat.
    QByteArray buffer(chunkBytes + 1, Qt::Uninitialized);
    qint64 remaining = entry.size;
    while (const qint64 count = zip_fread(file.get(), buffer.data(), zip_uint64_t(buffer.size()))) {
        if (count < 0) {
            throw ZipError(zip_file_strerror(file.get()));
        }
        if (count > remaining) {
            throw ZipError("An entry is larger than it declares.");
        }
        remaining -= count;
        consume(QByteArrayView(buffer).first(count));
    }
    if (remaining != 0) {
        throw ZipError("An entry is smaller than it declares.");
    }
}

QByteArray ZipReader::read(const ZipEntry& entry, qint64 maxBytes) {
    if (entry.size > maxBytes) {
        throw ZipError("An entry is too large.");
    }
    QByteArray content;
    stream(entry, [&content](QByteArrayView chunk) { content.append(chunk); });
    return content;
}

qint64 declaredFileBytes(const ZipReader& archive) {
    qint64 total = 0;
    for (const ZipEntry& entry : archive.entries()) {
        if (entry.isFile) {
            total = entry.size > anyFileSize - total ? anyFileSize : total + entry.size;
        }
    }
    return total;
}

void validateToolExportBounds(const ZipReader& archive, ArchiveBounds bounds) {
    if (archive.entries().size() > bounds.maxEntries) {
        throw TooManyEntriesError(archive.entries().size());
    }
    qint64 room = bounds.maxTotalBytes;
    for (const ZipEntry& entry : archive.entries()) {
        if (!entry.isFile) {
            continue;
        }
        if (entry.size > room) {
            throw ArchiveBoundsError("The archive is too large.");
        }
        room -= entry.size;
    }
}

void checkEntryInflatesAsDeclared(ZipReader& archive, const ZipEntry& entry) {
    switch (entry.method) {
    case ZipMethod::stored:
        if (entry.compressedSize != entry.size) {
            throw ZipError("A stored entry declares another size than it takes.");
        }
        return;
    case ZipMethod::deflated:
        if (entry.size / mostDeflateGrowth > entry.compressedSize) {
            throw ZipError("An entry declares more than its compressed bytes can hold.");
        }
        // The stream stops at the first byte past what the entry declares.
        archive.stream(entry, [](QByteArrayView) {});
        return;
    case ZipMethod::other:
        throw ZipError("An entry is compressed in a way that is not read here.");
    }
}

namespace {

std::function<void(QIODevice&)> entryWriter(ZipReader& archive, const ZipEntry& entry,
                                            const QString& path) {
    return [&archive, &entry, path](QIODevice& file) {
        archive.stream(entry, [&](QByteArrayView chunk) {
            if (const qint64 written = file.write(chunk.data(), chunk.size());
                written != chunk.size()) {
                // A full disk can cut a write short without any error.
                throw FileError(path, written < 0 ? file.errorString()
                                                  : u"The disk did not take all the data"_s);
            }
        });
    };
}

} // namespace

void writeArchiveEntryToFile(ZipReader& archive, const ZipEntry& entry, const QString& path) {
    writeFileDurably(path, entryWriter(archive, entry, path));
}

void extractArchiveEntryUnsynced(ZipReader& archive, const ZipEntry& entry, const QString& path) {
    writeFileUnsynced(path, entryWriter(archive, entry, path));
}

QString posixEntryName(QString name) {
    // Not QDir::cleanPath, whose answer depends on the system.
    name.replace(u'\\', u'/');
    const bool isAbsolute = name.startsWith(u'/');
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        const bool goesUp = part == u".."_s;
        if (goesUp && !parts.isEmpty() && parts.last() != u".."_s) {
            parts.removeLast();
        } else if (part != u"."_s && !(goesUp && isAbsolute)) {
            parts.append(part);
        }
    }
    if (isAbsolute) {
        return u'/' + parts.join(u'/');
    }
    return parts.isEmpty() ? u"."_s : parts.join(u'/');
}

} // namespace orvel

namespace orvel {

std::optional<QString> containedEntryPath(const QString& name) {
    const QString path = posixEntryName(name);
    if (path.startsWith(u'/') || path == u".."_s || path.startsWith(u"../"_s) ||
        path.contains(u':') || path == u"."_s) {
        return std::nullopt;
    }
    return path;
}

bool opensAsZip(const QString& path) {
    try {
        const ZipReader archive(path, outsideArchiveBounds.maxEntries);
        return true;
    } catch (const ArchiveBoundsError&) {
        return true;
    } catch (const ZipError&) {
        return false;
    }
}

} // namespace orvel
