#pragma once

#include "utils/timestamp.h"
#include "utils/zip/zip_error.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

struct zip;

namespace orvel {

/// How an entry's bytes are kept in the archive.
enum class ZipMethod { stored, deflated, other };

/// What an archive's directory says of one entry.
struct ZipEntry {
    /// As stored: it may hold backslashes or "..", and is never a path until checked.
    QString name;
    /// Uncompressed. Reading fails when the content is of another size.
    qint64 size = 0;
    bool isFile = true;
    /// A symbolic link, which a careful reader never writes out.
    bool isLink = false;
    quint32 crc32 = 0;
    Timestamp modifiedAt;
    quint64 index = 0;
    ZipMethod method = ZipMethod::stored;
    /// As it lies in the archive.
    qint64 compressedSize = 0;

    /// A file of its own: neither a folder nor a link, whose content is only the path that it
    /// points to, whatever it is named.
    [[nodiscard]] bool isRegularFile() const { return isFile && !isLink; }
};

/// Reads a ZIP or ZIP64 archive entry by entry. Calls block and throw `ZipError`; one thread at a
/// time may use a reader.
class ZipReader {
public:
    /// Reads only the directory. Throws `TooManyEntriesError`, before reading any entry's record,
    /// when the archive holds more than `maxEntries`.
    explicit ZipReader(const QString& path,
                       qsizetype maxEntries = std::numeric_limits<qsizetype>::max());
    [[nodiscard]] static ZipReader fromBytes(QByteArray bytes);

    /// Files and folders, in the archive's order.
    [[nodiscard]] const QList<ZipEntry>& entries() const { return _entries; }
    /// The first entry with exactly this name, or null.
    [[nodiscard]] const ZipEntry* find(QStringView name) const;
    /// The first file with exactly this name, passing over folders and links, or null.
    [[nodiscard]] const ZipEntry* findFile(QStringView name) const;

    /// Hands the content to `consume` piece by piece, never more than the entry declares. Damage
    /// may show only after the last piece.
    void stream(const ZipEntry& entry, const std::function<void(QByteArrayView)>& consume);
    /// The whole content. Fails when that is more than `maxBytes`.
    [[nodiscard]] QByteArray read(const ZipEntry& entry, qint64 maxBytes);

private:
    ZipReader(zip* archive, QByteArray bytes, qsizetype maxEntries);

    QByteArray _bytes;
    std::unique_ptr<zip, void (*)(zip*)> _archive;
    QList<ZipEntry> _entries;
};

struct ArchiveBounds {
    qsizetype maxEntries = 0;
    qint64 maxTotalBytes = 0;
};

/// What an archive from outside holds at most where its reader names nothing stricter: the bounds
/// of a sharing bundle.
inline constexpr ArchiveBounds outsideArchiveBounds{
    .maxEntries = 65'536, .maxTotalBytes = qint64(4) * 1024 * 1024 * 1024};

/// Whether the file's archive directory can be read at all, however many entries it lists: a file
/// that a reader finds nothing in may be damaged, or only hold what no reader knows.
[[nodiscard]] bool opensAsZip(const QString& path);

/// The bytes that the archive's files declare.
[[nodiscard]] qint64 declaredFileBytes(const ZipReader& archive);

/// Throws `ArchiveBoundsError` when the archive's directory exceeds the bounds. Decompresses
/// nothing; reading an entry fails when it inflates past what it declares.
void validateToolExportBounds(const ZipReader& archive, ArchiveBounds bounds);

/// Throws `ZipError` unless the entry is stored or deflated, with sizes that its method can give,
/// and a deflated one inflates to exactly what it declares: it is inflated once, keeping nothing,
/// so that an entry whose directory lies is refused before any of it is written out.
void checkEntryInflatesAsDeclared(ZipReader& archive, const ZipEntry& entry);

/// Creates or replaces the file, and its folders, durably. A failure leaves what was there.
void writeArchiveEntryToFile(ZipReader& archive, const ZipEntry& entry, const QString& path);
/// Writes the entry as a new file without waiting for the disk (see `writeFileUnsynced`).
void extractArchiveEntryUnsynced(ZipReader& archive, const ZipEntry& entry, const QString& path);

/// An entry name with forward slashes and without needless "." and ".." parts.
[[nodiscard]] QString posixEntryName(QString name);

/// The entry's name as a relative path that stays inside the folder it is written to: a
/// backslash counts as a slash, and a name that is absolute, climbs out with "..", holds ":" or
/// names nothing gives none.
[[nodiscard]] std::optional<QString> containedEntryPath(const QString& name);

} // namespace orvel
