// A recovery package's "index.json" and its people come from a file that anyone may have made. The
// readers may refuse them, the index only with a `JsonError`, and what they accept must read the
// same once written again.

#include "services/backup/recovery_package_records.h"
#include "utils/json.h"

#include <cstdint>

namespace orvel {
namespace {

const Timestamp readAt = Timestamp::fromMilliseconds(1'740'816'900'000, Timestamp::Zone::local);

void checkValue(const Json& json) {
    try {
        const RecoveryPackageIndex index = RecoveryPackageIndex::fromJson(json, readAt);
        const Json written = index.toJson();
        if (RecoveryPackageIndex::fromJson(written, readAt).toJson() != written) {
            qFatal("An accepted index does not survive being written");
        }
    } catch (const JsonError&) {
    }
    if (const auto people = RecoveryCollaborators::tryParse(json, readAt)) {
        const Json written = people->toJson();
        const auto again = RecoveryCollaborators::tryParse(written, readAt);
        if (!again || again->toJson() != written) {
            qFatal("Accepted collaborators do not survive being written");
        }
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const auto json =
        tryParseJson(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (json) {
        checkValue(*json);
    }
    return 0;
}
