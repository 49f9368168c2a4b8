/*
 * Stages a brief as a JSON export file and reads one back, with the disk work done on another
 * thread. Both directions share one byte limit, so a brief that is written is small enough to be
 * read again. Writing throws when it fails, whereas a file that cannot be read gives no brief.
 */
#include "services/assist/brief_files.h"

#include "models/assist/brief_file.h"
#include "models/formats/export_names.h"
#include "services/file_delivery/export_cleanup.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <stdexcept>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(briefFiles, "orvel.brief.files")

std::optional<QString> readBriefText(const QString& path) {
    // A pipe or a device would hold the reading up for as long as nothing writes to it.
    if (!QFileInfo(path).isFile()) {
        qCInfo(briefFiles) << "A brief file is not a file";
        return std::nullopt;
    }
    try {
        // An exception from reading or decoding ends here as an empty result, so a caller need not
        // tell a missing file from a damaged one.
        return decodeUtf8(readFile(path, mostBriefFileBytes));
    } catch (const std::exception& error) {
        qCInfo(briefFiles) << "A brief file could not be read:" << error.what();
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<QString> writeBriefFile(TranslationBrief brief, QString projectName, Timestamp now,
                                    AppFolders folders) {
    const QString name = buildOrvelExportName({u"brief"_s}, u"json", now, projectName);
    const QByteArray bytes = encodeBriefForExport(brief).toUtf8();
    // Measured in UTF-8 bytes, as the file will hold them, and before staging, so that a refused
    // brief leaves no file behind. Exactly 1,048,576 bytes still passes.
    if (bytes.size() > mostBriefFileBytes) {
        throw std::length_error("The brief is larger than a brief file may be");
    }
    co_return co_await offThread([folders = std::move(folders), name, bytes] {
        return stageExportFile(folders, name, bytes);
    });
}

QCoro::Task<std::optional<TranslationBrief>> readBriefFile(QString path) {
    // Only the part after the last dot counts, in either case: "brief.JSON" goes on,
    // "brief.json.txt" does not.
    if (QFileInfo(path).suffix().toLower() != u"json") {
        co_return std::nullopt;
    }
    const std::optional<QString> text = co_await offThread([path] { return readBriefText(path); });
    co_return text ? decodeImportedBrief(*text) : std::nullopt;
}

} // namespace orvel
