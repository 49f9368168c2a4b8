// An APM export's tables are JSON written by another program. The input is split at blank lines
// into the tables that the reader knows, in a fixed order; whatever they hold, the reader must
// give an export whose audio entries stay inside the media folder.

#include "models/tool_imports/apm_export.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

const QStringList tableNames{u"passages"_s,
                             u"projects"_s,
                             u"plans"_s,
                             u"sections"_s,
                             u"mediafiles"_s,
                             u"attachedmediafiles"_s,
                             u"passagestatechanges"_s,
                             u"orgworkflowsteps"_s,
                             u"discussions"_s,
                             u"comments"_s,
                             u"users"_s};

void checkEntry(const std::optional<QString>& entry) {
    if (entry &&
        (!entry->startsWith(u"media/") || entry->contains(u"..") || entry->contains(u'\\'))) {
        std::abort();
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    ApmTables tables;
    qsizetype start = 0;
    for (const QString& name : tableNames) {
        if (start > input.size()) {
            break;
        }
        qsizetype end = input.indexOf("\n\n", start);
        end = end < 0 ? input.size() : end;
        if (auto json = tryParseJson(input.sliced(start, end - start))) {
            tables.insert(name, std::move(*json));
        }
        start = end + 2;
    }
    const auto apm = parseApmExport(tables);
    if (!apm) {
        return 0;
    }
    std::ignore = apmProjectName(*apm);
    for (const ApmPassage& passage : apm->passages) {
        for (const ApmMedia& media : passage.media) {
            if (media.audioUrl) {
                checkEntry(apmMediaEntryName(*media.audioUrl));
            }
            for (const ApmSegmentLayer& layer : media.segments) {
                for (const ApmRegion& region : layer.regions) {
                    if (!(region.start >= 0 && region.end > region.start)) {
                        std::abort();
                    }
                }
            }
        }
    }
    for (const ApmComment& comment : apm->comments) {
        checkEntry(comment.audioEntry);
    }
    return 0;
}
