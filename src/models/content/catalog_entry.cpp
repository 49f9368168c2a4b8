/*
 * Reads a bundle's record from JSON, writes it back and derives the names that are shown for it.
 * The helpers at the top settle what a catalogue may write in several ways, such as audio counts
 * with fractions or project types as text or a list. A count or size out of range throws
 * `JsonError`, which ends the reading of the entry, whereas an unknown project type is just
 * dropped. The display names are worked out from the stored fields at each call, so nothing needs
 * refreshing when a field changes.
 */
#include "models/content/catalog_entry.h"

#include "l10n/display_text.h"
#include "models/passages/usage_restriction.h"
#include "utils/json_record.h"
#include "utils/stored_path.h"
#include "utils/text.h"

#include <cmath>

namespace orvel {
namespace {

/// A count that the catalogue may write as any number; a fraction is cut off.
qint64 truncatedCount(const JsonReader& reader, JsonReader::Key key) {
    const Json& value = reader.raw(key);
    if (value.is_null()) {
        return 0;
    }
    // Whole numbers skip the path through a double, which holds them exactly only up to 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    if (value.is_number_integer()) {
        return reader.require<qint64>(key);
    }
    const double number = reader.require<double>(key);
    // The cast below is undefined for NaN, infinity and anything beyond a qint64, which ends near
    // 9.22e18, so the bound stops just short of that. Within it the cast cuts toward zero: 12.9
    // gives 12 and -12.9 gives -12.
    if (!std::isfinite(number) || std::abs(number) >= 9.2e18) {
        throw JsonError("A count in the catalogue is out of range");
    }
    return static_cast<qint64>(number);
}

/// More than any file of content holds, and little enough that twice a size, or the sizes of a
/// whole catalogue added up, still fit in a number.
constexpr qint64 maxCatalogSizeBytes = qint64(1) << 44;

/// A size in bytes, refused when it is beyond any content.
qint64 sizeInBytes(qint64 bytes) {
    // Both limits, 17592186044416 bytes either way, are still accepted. A negative size within
    // them passes too, as does one above `highestContentByteCount`; `isInstallableCatalogEntry`
    // then turns away that one entry, whereas throwing here ends the reading of the whole
    // catalogue.
    if (bytes > maxCatalogSizeBytes || bytes < -maxCatalogSizeBytes) {
        throw JsonError("A size in the catalogue is out of range");
    }
    return bytes;
}

/// A code of the catalogue's project types. Unknown codes give nothing, rather than the
/// fallback that the project record reads them as.
std::optional<ProjectType> catalogProjectType(const QString& code) {
    const QString normalized = trim(code).toLower();
    if (normalized.isEmpty()) {
        return std::nullopt;
    }
    const ProjectType type = projectTypeFromCode(normalized);
    // `tradition` is also what an unknown code is read as, so it counts only when the code really
    // says it. Another code for that type must be added here as well, or it is dropped.
    if (type == ProjectType::tradition && normalized != u"tradition" && normalized != u"oral") {
        return std::nullopt;
    }
    return type;
}

// An item that is not text is taken as its JSON text, so the number 5 is judged as the code "5"
// like any other code.
QString textFormOf(const Json& item) {
    return item.is_string() ? item.get<QString>() : QString::fromStdString(item.dump());
}

// Tries three sources in turn, each only when those before it gave no known type: the list, the
// single older-style key, then a default by content type. The result is therefore never empty. One
// known code in the list is enough to keep the other two sources out.
QList<ProjectType> readProjectTypes(const JsonReader& reader, ContentType contentType) {
    QList<ProjectType> types;
    const auto add = [&types](const QString& code) {
        if (const auto type = catalogProjectType(code)) {
            types.append(*type);
        }
    };
    const Json& listed = reader.raw("projectTypes");
    // The list may also be a lone code. Any other shape adds nothing and leads on to the next
    // source.
    if (listed.is_string()) {
        add(listed.get<QString>());
    } else if (listed.is_array()) {
        for (const Json& item : listed) {
            add(textFormOf(item));
        }
    }
    if (types.isEmpty()) {
        if (const Json& single = reader.raw("projectType"); single.is_string()) {
            add(single.get<QString>());
        }
    }
    if (types.isEmpty()) {
        // A glossary that names no usable type is offered to these five kinds of project, any
        // other content to `ancient` alone.
        if (contentType == ContentType::glossary) {
            types = {ProjectType::tradition, ProjectType::health, ProjectType::literacy,
                     ProjectType::media, ProjectType::ancient};
        } else {
            types = {ProjectType::ancient};
        }
    }
    return types;
}

} // namespace

CatalogEntry CatalogEntry::fromJson(const Json& json) {
    const JsonReader reader(json);
    CatalogEntry entry;
    entry.id = reader.get<QString>("id");
    entry.contentType = contentTypeFromCode(reader.get<QString>("contentType"));
    entry.publisher = reader.get<QString>("publisher");
    entry.translationName = reader.get<QString>("translationName");
    // The English name is kept as `translationName` itself, so `toJson` writes it under that key
    // and not under the one it came from.
    if (entry.translationName.isEmpty()) {
        entry.translationName = reader.get<QString>("translationNameEnglish");
    }
    entry.translationNameLocal = reader.get<QString>("translationNameLocal");
    entry.translationAbbreviation = reader.get<QString>("translationAbbreviation");
    entry.basedOn = reader.get<QString>("basedOn");
    entry.languageCode = reader.get<QString>("languageCode");
    entry.languageName = reader.get<QString>("languageName");
    entry.bookCode = reader.get<QString>("bookCode");
    entry.bookNumber = reader.get<qint64>("bookNumber");
    entry.bookName = reader.get<QString>("bookName");
    entry.version = reader.get<QString>("version");
    entry.sizeBytes = sizeInBytes(reader.get<qint64>("sizeBytes"));
    entry.audioSizeBytes = sizeInBytes(truncatedCount(reader, "audioSizeBytes"));
    entry.audioFileCount = truncatedCount(reader, "audioFileCount");
    entry.audioPackUrl = reader.get<QString>("audioPackUrl");
    entry.audioPackSizeBytes = sizeInBytes(truncatedCount(reader, "audioPackSizeBytes"));
    entry.url = reader.get<QString>("url");
    entry.checksum = reader.get<QString>("checksum");
    entry.license = reader.get<QString>("license");
    entry.copyright = reader.get<QString>("copyright");
    // Must follow the reading of `contentType`: while that still held `unknown`, a glossary
    // without types would get `ancient` alone.
    entry.projectTypes = readProjectTypes(reader, entry.contentType);
    entry.minClientVersion = reader.get<QString>("minClientVersion");
    entry.usageRestriction = reader.lenient<QString>("usageRestriction");
    return entry;
}

Json CatalogEntry::toJson() const {
    QStringList typeCodes;
    for (const ProjectType type : projectTypes) {
        typeCodes.append(codeOf(type));
    }
    // Audio figures of 0 or less are left out and so read back as 0. The project types are written
    // as a list even when they came from the default, which makes that default explicit in the
    // stored record.
    return JsonWriter()
        .set("id", id)
        .set("contentType", codeOf(contentType))
        .set("publisher", publisher)
        .setIfNotEmpty("translationName", translationName)
        .setIfNotEmpty("translationNameLocal", translationNameLocal)
        .setIfNotEmpty("translationAbbreviation", translationAbbreviation)
        .setIfNotEmpty("basedOn", basedOn)
        .set("languageCode", languageCode)
        .set("languageName", languageName)
        .set("bookCode", bookCode)
        .set("bookNumber", bookNumber)
        .set("bookName", bookName)
        .set("version", version)
        .set("sizeBytes", sizeBytes)
        .setIf(audioSizeBytes > 0, "audioSizeBytes", audioSizeBytes)
        .setIf(audioFileCount > 0, "audioFileCount", audioFileCount)
        .setIfNotEmpty("audioPackUrl", audioPackUrl)
        .setIf(audioPackSizeBytes > 0, "audioPackSizeBytes", audioPackSizeBytes)
        .set("url", url)
        .setIfNotEmpty("checksum", checksum)
        .setIfNotEmpty("license", license)
        .setIfNotEmpty("copyright", copyright)
        .set("projectTypes", typeCodes)
        .setIfNotEmpty("minClientVersion", minClientVersion)
        .setIfNotEmpty("usageRestriction", usageRestriction)
        .take();
}

bool CatalogEntry::supportsProjectType(ProjectType type) const {
    return projectTypes.contains(type);
}

bool CatalogEntry::isAppOnly() const {
    return isAppOnlyUsage(usageRestriction);
}

QString CatalogEntry::signature() const {
    return id + u'@' + version;
}

QString CatalogEntry::displayTranslationName() const {
    QString name =
        translationDisplayNameForUiLanguage(languageCode, translationName, translationNameLocal);
    // The abbreviation stands in for a missing name and the publisher for a missing abbreviation,
    // so the result is empty only when all of them are blank.
    if (name.isEmpty()) {
        name = trim(translationAbbreviation);
    }
    return name.isEmpty() ? trim(publisher) : name;
}

QString CatalogEntry::displayTranslationNameForUiLanguage(const QString& uiLanguage) const {
    const QString name = translationDisplayNameForUiLanguage(languageCode, translationName,
                                                             translationNameLocal, uiLanguage);
    // The fallback asks again without a language, and so brings in the abbreviation and the
    // publisher too.
    return name.isEmpty() ? displayTranslationName() : name;
}

QString CatalogEntry::displayLanguage() const {
    const QString code = trim(languageCode);
    const QString name = trim(languageName);
    // A blank name is replaced by the code, so code "xx" without a name passes "xx" for both.
    return contentLanguageEndonym(code, name.isEmpty() ? code : name);
}

QStringList CatalogEntry::searchableTranslationNames() const {
    return translationSearchNames(translationName, translationNameLocal);
}

bool isUnsafeBundleFolderName(QStringView name) {
    // Judges the exact spelling passed in, so a caller that changes a name's case or spacing must
    // do so before asking, as `isInstallableCatalogEntry` does with the publisher.
    return !isSafeFileName(name);
}

} // namespace orvel
