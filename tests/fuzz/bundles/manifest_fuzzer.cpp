// A manifest that is read may be refused only with a `JsonError` or a `BundleException`. What is
// read in the current layout writes back to a manifest that reads the same, and its canonical form
// never fails.

#include "models/bundles/manifest/bundle_manifest.h"
#include "models/bundles/manifest/canonical_json.h"
#include "services/bundles/bundle_exception.h"
#include "services/bundles/bundle_validation.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const auto json = tryParseJson(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!json) {
        return 0;
    }
    std::ignore = canonicalJsonBytes(*json);
    if (!json->is_object()) {
        return 0;
    }
    BundleManifest manifest;
    try {
        manifest = BundleManifest::fromJson(*json);
    } catch (const JsonError&) {
        return 0;
    }
    std::ignore = manifest.toString();
    std::ignore = verifyManifestSignature(manifest, *json);
    for (const bool fromEnvelope : {false, true}) {
        try {
            validateManifest(manifest, fromEnvelope);
        } catch (const BundleException&) {
        }
    }
    std::ignore = manifest.toCanonicalJson();
    if (manifest.version < BundleManifest::currentVersion) {
        return 0;
    }
    const Json written = manifest.toJson();
    const Json again = BundleManifest::fromJson(written).toJson();
    if (toJsonBytes(written) != toJsonBytes(again)) {
        qFatal("A manifest changes when read back:\n%s\n%s", toJsonBytes(written).constData(),
               toJsonBytes(again).constData());
    }
    return 0;
}
