// A resource pack's "pack.json". It may be refused; what is read must survive being written and
// read again unchanged, as an export writes what an import reads.

#include "services/content/packs/resource_pack_manifest.h"
#include "utils/json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto manifest = orvel::ResourcePackManifest::tryParse(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!manifest) {
        return 0;
    }
    std::ignore = manifest->isValidFormat();
    const std::string written = manifest->toJson().dump();
    const auto again = orvel::ResourcePackManifest::tryParse(QByteArrayView(written));
    if (!again || again->toJson().dump() != written) {
        std::abort();
    }
    for (const auto& resource : manifest->resources) {
        std::ignore = orvel::isResourcePackEntryUnder(resource.bundleRoot() + QStringLiteral("/x"),
                                                      resource.bundleRoot());
    }
    return 0;
}
