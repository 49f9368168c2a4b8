#include "support/content/test_archive.h"

#include <QDir>
#include <QFileInfo>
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
        zip_source_t* source = zip_source_buffer(archive, contents.last().constData(),
                                                 zip_uint64_t(contents.last().size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("An entry could not be added to the test archive");
        }
        if (entry.isLink) {
            constexpr zip_uint32_t linkMode = 0120777;
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             linkMode << 16);
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("The test archive could not be written");
    }
    return path;
}

} // namespace orvel::test
