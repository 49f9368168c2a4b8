// The catalogue comes from a server, so its reader gets any bytes. It may refuse them, but only
// with a `JsonError`, and what it accepts must survive its own copy: once written, reading and
// writing it again changes nothing. (The first writing may drop what reads as a default, such as
// a negative count.) The rules that screens apply to its entries must hold up as well.

#include "models/content/catalog.h"
#include "models/content/catalog_rules.h"
#include "utils/json.h"
#include "utils/text.h"

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

void checkEntry(const CatalogEntry& entry) {
    std::ignore = entry.displayTranslationName();
    std::ignore = entry.displayTranslationNameForUiLanguage(entry.languageCode);
    std::ignore = entry.displayLanguage();
    std::ignore = entry.searchableTranslationNames();
    std::ignore = formatContentBytes(entry.sizeBytes);
    std::ignore = formatContentBytes(entry.audioSizeBytes);
    const int order = compareClientVersions(entry.version, entry.minClientVersion);
    if (order != -compareClientVersions(entry.minClientVersion, entry.version) ||
        compareClientVersions(entry.version, entry.version) != 0) {
        std::abort();
    }
}

void checkCatalog(const Json& json) {
    std::optional<Catalog> catalog;
    try {
        catalog = Catalog::fromJson(json);
    } catch (const JsonError&) {
        return;
    }
    for (const CatalogEntry& entry : catalog->bundles) {
        checkEntry(entry);
    }
    const QList<CatalogEntry> visible = visibleCatalogEntries(catalog->bundles, u"1.2.3");
    if (visible.size() > catalog->bundles.size()) {
        std::abort();
    }
    std::ignore = resourceCopyright(catalog->bundles);
    const Catalog stored = Catalog::fromJson(catalog->toJson());
    if (Catalog::fromJson(stored.toJson()) != stored || stored.toJson() != catalog->toJson()) {
        std::abort();
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = orvel::decodeUtf8(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!text) {
        return 0;
    }
    if (const auto json = orvel::tryParseJson(QStringView(*text))) {
        orvel::checkCatalog(*json);
        std::ignore = orvel::upstreamInt(*json);
    }
    return 0;
}
