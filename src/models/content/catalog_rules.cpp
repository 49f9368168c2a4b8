#include "models/content/catalog_rules.h"

#include "models/formats/export_names.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/text.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

QList<qint64> versionParts(QStringView version) {
    const QString trimmed = trim(version);
    QStringView rest = trimmed;
    for (qsizetype index = 0; index < rest.size(); ++index) {
        if (rest[index] == u'+' || rest[index] == u'-') {
            rest = rest.first(index);
            break;
        }
    }
    QList<qint64> parts;
    for (const QStringView part : rest.split(u'.')) {
        const QString digits = trim(part);
        // Only plain decimal digits: "+1" or " 1 " inside a part are no version number.
        const bool plain =
            !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar character) {
                return character >= u'0' && character <= u'9';
            });
        const std::optional<qint64> value = plain ? parseInt64(digits) : std::nullopt;
        if (!value) {
            return {-1};
        }
        parts.append(*value);
    }
    return parts;
}

QString withOneDecimal(double value, QStringView unit) {
    QString text = QString::number(std::round(value * 10) / 10, 'f', 1);
    if (text.endsWith(u".0")) {
        text.chop(2);
    }
    return text + u' ' + unit.toString();
}

} // namespace

int compareClientVersions(QStringView a, QStringView b) {
    const QList<qint64> left = versionParts(a);
    const QList<qint64> right = versionParts(b);
    for (qsizetype index = 0; index < std::max(left.size(), right.size()); ++index) {
        const qint64 x = index < left.size() ? left[index] : 0;
        const qint64 y = index < right.size() ? right[index] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

bool isInstallableCatalogEntry(const CatalogEntry& entry) {
    // No address is no download, which the screens say as such; any other address must be one
    // that the content is fetched from.
    const auto isHttpsOrNone = [](const QString& address) {
        const QUrl url(address, QUrl::StrictMode);
        return address.isEmpty() ||
               (url.isValid() && url.scheme() == u"https" && !url.host().isEmpty());
    };
    const auto isCount = [](qint64 count) {
        return count >= 0 && count <= highestContentByteCount;
    };
    return isCount(entry.sizeBytes) && isCount(entry.audioSizeBytes) &&
           isCount(entry.audioFileCount) && isCount(entry.audioPackSizeBytes) &&
           !isUnsafeBundleFolderName(entry.id) &&
           !isUnsafeBundleFolderName(entry.publisher.toLower()) &&
           entry.bookNumber >= lowestBundleBookNumber &&
           entry.bookNumber <= highestBundleBookNumber && isHttpsOrNone(entry.url) &&
           isHttpsOrNone(entry.audioPackUrl);
}

QList<CatalogEntry> visibleCatalogEntries(const QList<CatalogEntry>& entries,
                                          QStringView runningVersion) {
    QList<CatalogEntry> kept;
    QHash<QString, qsizetype> places;
    for (const CatalogEntry& entry : entries) {
        if (!isInstallableCatalogEntry(entry)) {
            continue;
        }
        if (!entry.minClientVersion.isEmpty() &&
            compareClientVersions(runningVersion, entry.minClientVersion) < 0) {
            continue;
        }
        const auto slot = places.constFind(entry.id);
        if (slot == places.cend()) {
            places.insert(entry.id, kept.size());
            kept.append(entry);
        } else if (compareClientVersions(entry.version, kept[*slot].version) > 0) {
            kept[*slot] = entry;
        }
    }
    return kept;
}

namespace {

/// The digits of an address's SHA-256 in the name of its download.
constexpr qsizetype addressDigits = 16;
/// The bytes that file systems give a name, less those of the "-" and digits of the address and
/// of the ".part" that a download cut short ends in.
constexpr qsizetype downloadNameRoom = 255 - 1 - addressDigits - 5;

/// Where the extension of a file name begins; its end when it has none.
qsizetype stemEnd(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? dot : name.size();
}

} // namespace

std::optional<QString> catalogDownloadEarlierFileName(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    const QString path = parsed.path(QUrl::FullyDecoded);
    QString name = path.sliced(path.lastIndexOf(u'/') + 1);
    // The name is written, replaced and deleted, so what decoding gives must stay one plain name.
    if (name.isEmpty() || name == u"." || name == u".." || sanitizeFilenameSegment(name) != name) {
        return std::nullopt;
    }
    return name;
}

std::optional<QString> catalogDownloadFileName(const QString& url) {
    const std::optional<QString> plain = catalogDownloadEarlierFileName(url);
    if (!plain) {
        return std::nullopt;
    }
    const QString& name = *plain;
    // Addresses of other entries may end alike. A download cut short is resumed from the file
    // of its name, so that name must hold the whole address: else one download could continue
    // another's bytes, or take its finished file for its own.
    const QString address = sha256Hex(QStringView(url)).first(addressDigits);
    const qsizetype end = stemEnd(name);
    QString stem = name.first(end);
    QString extension = name.sliced(end);
    // A name that fits is kept whole, as downloads cut short are found by it. A longer one loses
    // the end of its stem, and of its extension only where that alone leaves no room.
    if (name.toUtf8().size() > downloadNameRoom) {
        extension = trimEnd(truncateUtf8(extension, downloadNameRoom));
        stem = truncateUtf8(stem, downloadNameRoom - extension.toUtf8().size());
    }
    return stem + u'-' + address + extension;
}

bool namesAddressedDownload(QStringView name) {
    const QStringView stem = name.first(stemEnd(name));
    const QStringView address = stem.last(std::min(stem.size(), addressDigits));
    return stem.size() > addressDigits && stem[stem.size() - addressDigits - 1] == u'-' &&
           std::ranges::all_of(address, [](QChar unit) {
               return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f');
           });
}

QString formatContentBytes(qint64 bytes) {
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * 1024;
    constexpr qint64 gib = mib * 1024;
    if (bytes >= gib) {
        return withOneDecimal(double(bytes) / double(gib), u"GB");
    }
    if (bytes < kib) {
        return QString::number(bytes) + QStringLiteral(" B");
    }
    if (bytes < mib) {
        return QString::number(std::llround(double(bytes) / double(kib))) + QStringLiteral(" KB");
    }
    return withOneDecimal(double(bytes) / double(mib), u"MB");
}

QString resourceCopyright(const QList<CatalogEntry>& entries) {
    for (const CatalogEntry& entry : entries) {
        if (entry.contentType == ContentType::translationWords) {
            if (QString line = trim(entry.copyright); !line.isEmpty()) {
                return line;
            }
        }
    }
    return QStringLiteral(ORVEL_TRANSLATION_WORDS_COPYRIGHT);
}

qint64 upstreamInt(const Json& json) {
    return readOutsideInteger(json).value_or(0);
}

} // namespace orvel
