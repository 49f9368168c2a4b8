// The journal of a move of the content, as a start-up reads it back. It may read as none; what it
// reads must hold only usable roots, and must survive being written and read again.

#include "services/resource_root/resource_migration_journal.h"
#include "services/resource_root/resource_root.h"
#include "utils/json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json =
        orvel::tryParseJson(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!json) {
        return 0;
    }
    const auto journal = orvel::ResourceMigrationJournal::fromJson(*json);
    if (!journal) {
        return 0;
    }
    for (const QString& root : {journal->sourceContentRoot, journal->destContentRoot}) {
        if (!root.isEmpty() && orvel::configuredResourceRootPath(root) != root) {
            std::abort();
        }
    }
    if (orvel::ResourceMigrationJournal::fromJson(journal->toJson()) != journal) {
        std::abort();
    }
    return 0;
}
