#include "services/tool_imports/apm_export_archive.h"

#include "utils/json.h"
#include "utils/literals.h"

#include <QUtf8StringView>

namespace orvel {
namespace {

// Well-formed text is read as it stands; anything else is first made well-formed, a byte-order mark
// dropped, so that a table of hundreds of rows is not held in a second form as well.
std::optional<Json> parseTable(const QByteArray& bytes) {
    if (!bytes.startsWith("\xEF\xBB\xBF") && QUtf8StringView(bytes).isValidUtf8()) {
        return tryParseJson(QByteArrayView(bytes), mostOutsideJsonValues);
    }
    return tryParseJson(QString::fromUtf8(bytes), mostOutsideJsonValues);
}

// An export whose table cannot be read would import as if that table had no rows: takes without
// their versions, or comments without their discussions. Such an export is refused whole.
[[noreturn]] void throwDamagedTable(const QString& table) {
    throw ZipError(u"The export's table \"%1\" is damaged."_s.arg(table).toStdString());
}

} // namespace

ApmTables readApmTables(ZipReader& archive) {
    ApmTables tables;
    qint64 total = 0;
    for (const ZipEntry& entry : archive.entries()) {
        if (!entry.isRegularFile()) {
            continue;
        }
        const auto table = apmTableName(posixEntryName(entry.name));
        if (!table) {
            continue;
        }
        total += entry.size;
        if (total > apmMaxTableBytes) {
            throw ZipError("Export tables are too large.");
        }
        QByteArray bytes;
        try {
            bytes = archive.read(entry, entry.size);
        } catch (const ZipError&) {
            throwDamagedTable(*table);
        }
        if (bytes.trimmed().isEmpty()) {
            continue;
        }
        auto json = parseTable(bytes);
        if (!json || !isApmTable(*json)) {
            throwDamagedTable(*table);
        }
        // Assigned rather than inserted, which would copy a tree of up to the tables' limit.
        tables[*table] = std::move(*json);
    }
    return tables;
}

std::optional<ApmExport> readApmExport(ZipReader& archive) {
    return parseApmExport(readApmTables(archive));
}

QHash<QString, ZipEntry> apmFilesByEntryName(const ZipReader& archive) {
    QHash<QString, ZipEntry> files;
    for (const ZipEntry& entry : archive.entries()) {
        if (entry.isRegularFile()) {
            files.insert(posixEntryName(entry.name), entry);
        }
    }
    return files;
}

} // namespace orvel
