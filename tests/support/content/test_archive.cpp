/*
 * Builds zip files for tests with libzip and can then falsify a size in a finished one. An archive
 * takes shape in memory and reaches the disk at the close, so only after writeArchive has returned
 * is there a file for declareEntrySize to patch. That second step works on the raw bytes, without
 * libzip. Both report failure by throwing std::runtime_error.
 */
#include "support/content/test_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <zip.h>

#include <stdexcept>

namespace orvel::test {

QString writeArchive(const QString& path, const QList<ArchiveEntry>& entries) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        throw std::runtime_error("The test archive could not be made");
    }
    // libzip reads the sources at close, so the bytes must live until then.
    QList<QByteArray> contents;
    contents.reserve(entries.size());
    for (const ArchiveEntry& entry : entries) {
        contents.append(entry.bytes);
        // The last argument, 0, leaves the buffer's ownership here: libzip will not free what
        // `contents` holds.
        zip_source_t* source = zip_source_buffer(archive, contents.last().constData(),
                                                 zip_uint64_t(contents.last().size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when the entry is added. After a failure it is
        // still ours and must be freed before the archive is dropped.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("An entry could not be added to the test archive");
        }
        // An empty entry is stored: many thousands of them are made quickly.
        if (entry.bytes.isEmpty()) {
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        if (entry.isLink) {
            // The Unix file mode in octal: 0120000 marks a symbolic link and 0777 its permissions.
            // It belongs in the upper 16 bits of the attributes, so 0xA1FF becomes 0xA1FF0000.
            constexpr zip_uint32_t linkMode = 0120777;
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             linkMode << 16);
        }
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("The test archive could not be written");
    }
    return path;
}

void declareEntrySize(const QString& path, const QString& name, quint32 size) {
    // The central directory's records: their signature, then the uncompressed size at 24 and the
    // name's length at 28; the name itself starts at 46.
    constexpr qsizetype sizeField = 24;
    constexpr qsizetype nameLengthField = 28;
    constexpr qsizetype nameField = 46;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        throw std::runtime_error("The test archive could not be opened");
    }
    QByteArray bytes = file.readAll();
    const QByteArray wanted = name.toUtf8();
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 1)) {
        // The stored length bounds the comparison, so a search for "a" does not match an entry
        // named "ab".
        const auto length = qFromLittleEndian<quint16>(bytes.constData() + at + nameLengthField);
        if (bytes.mid(at + nameField, length) == wanted) {
            // Four bytes are replaced in place, so the file keeps its length and all offsets stay
            // valid. Only the first matching record changes; the entry's local header and data
            // stay as they were.
            qToLittleEndian(size, bytes.data() + at + sizeField);
            file.seek(0);
            file.write(bytes);
            return;
        }
    }
    throw std::runtime_error("The test archive holds no such entry");
}

} // namespace orvel::test
