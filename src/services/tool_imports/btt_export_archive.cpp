/*
 * Reads the listings of a BTT export and works out which of its WAV files are takes of which
 * chunk. The manifest names the takes of each chunk, the selection names the chosen ones, and both
 * are matched to archive entries by base name, whatever folder those lie in. The functions that
 * take a reader leave its opening and bounds to the caller, while those that take a path open a
 * checked archive themselves and turn a failure into zero or an empty name.
 */
#include "services/tool_imports/btt_export_archive.h"

#include "models/tool_imports/json_values.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace orvel {
namespace {

QString baseName(const QString& name) {
    const QString path = posixEntryName(name);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

/// The first file entry of that base name whose content `accept` takes.
template <typename Result>
std::optional<Result>
firstReadable(ZipReader& archive, QStringView name,
              const std::function<std::optional<Result>(const Json&)>& accept) {
    for (const ZipEntry& entry : archive.entries()) {
        // Only the base name counts, so a listing is found at the top of the archive or in a
        // folder within it.
        if (!entry.isRegularFile() || baseName(entry.name) != name) {
            continue;
        }
        try {
            const auto json = tryParseJson(
                QString::fromUtf8(archive.read(entry, bttMaxListingBytes)), mostOutsideJsonValues);
            // Text that is not JSON, or that `accept` turns down, does not end the search; the
            // next entry of that name is tried.
            if (auto result = json ? accept(*json) : std::nullopt) {
                return result;
            }
        } catch (const ZipError&) {
            // An entry that cannot be read is passed over: another of that name may serve.
            continue;
        }
    }
    return std::nullopt;
}

// Bounds are checked before any entry is read, so callers must be ready for an exception.
ZipReader openCheckedArchive(const QString& path) {
    ZipReader archive(path, bttExportBounds.maxEntries);
    validateToolExportBounds(archive, bttExportBounds);
    return archive;
}

} // namespace

bool isBttContainer(const QString& path) {
    // A pipe in a file's place would hold the reader, and the import, until something wrote to it.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // A file of fewer than four bytes gives a shorter array, which compares unequal, so it needs
    // no check of its own.
    return file.read(4) == "aoh!";
}

std::optional<BttManifest> readBttManifest(ZipReader& archive) {
    return firstReadable<BttManifest>(archive, u"manifest.json", parseBttManifest);
}

QSet<QString> readBttSelected(ZipReader& archive) {
    return firstReadable<QSet<QString>>(archive, u"selected.json",
                                        [](const Json& json) -> std::optional<QSet<QString>> {
                                            // None rather than an empty set, so that firstReadable
                                            // goes on to another entry of that name.
                                            if (!json.is_array()) {
                                                return std::nullopt;
                                            }
                                            QSet<QString> names;
                                            for (const Json& item : json) {
                                                if (const auto text = jsonTextForm(item)) {
                                                    // Cut to the base name because resolveBttTakes
                                                    // compares it with bare file names: "1/2/a.wav" is
                                                    // kept as "a.wav".
                                                    names.insert(baseName(*text));
                                                }
                                            }
                                            return names;
                                        })
        .value_or(QSet<QString>());
}

QList<BttTake> resolveBttTakes(ZipReader& archive, const BttManifest& manifest, bool allTakes) {
    // Keyed by base name: when two folders hold a WAV of the same name, the later entry is the one
    // found.
    QHash<QString, ZipEntry> takeFiles;
    for (const ZipEntry& entry : archive.entries()) {
        const QString path = posixEntryName(entry.name);
        const QString base = path.mid(path.lastIndexOf(u'/') + 1);
        // macOS adds "._" companions and a __MACOSX folder to its archives; these can end in .wav
        // without being recordings.
        if (entry.isRegularFile() && !base.startsWith(u'.') && !path.contains(u"__MACOSX") &&
            base.endsWith(u".wav", Qt::CaseInsensitive)) {
            takeFiles.insert(base, entry);
        }
    }
    const QSet<QString> selected = readBttSelected(archive);
    const auto tail = [](const QString& name) { return name.mid(name.lastIndexOf(u'/') + 1); };

    QList<BttTake> takes;
    for (const BttChapter& chapter : manifest.chapters) {
        for (const BttChunk& chunk : chapter.chunks) {
            // Keeps the manifest's order, on which the fallback to the last take depends.
            QStringList present;
            for (const QString& name : chunk.takeNames) {
                if (takeFiles.contains(tail(name))) {
                    present.append(tail(name));
                }
            }
            if (present.isEmpty()) {
                continue;
            }
            const auto chosen =
                std::find_if(present.cbegin(), present.cend(),
                             [&selected](const QString& name) { return selected.contains(name); });
            // With a, b and c present and b selected, b is chosen; with none of them selected, c
            // is, as the last one listed. A chunk thus has a chosen take even when the archive has
            // no selection.
            const QString chosenName = chosen != present.cend() ? *chosen : present.last();
            for (const QString& name : allTakes ? present : QStringList{chosenName}) {
                const auto number = parseBttTakeName(name);
                takes.append({.chapter = chapter.chapter,
                              .startVerse = chunk.startVerse,
                              .endVerse = chunk.endVerse,
                              .entry = takeFiles.value(name),
                              .fileName = name,
                              .take = number ? number->take : 0,
                              .selected = name == chosenName});
            }
        }
    }
    // The negation puts the chosen take first, as false sorts before true: takes 1, 2 and 3 with 2
    // chosen come out as 2, 1, 3. The sort is stable, so takes without a number keep the
    // manifest's order.
    std::stable_sort(takes.begin(), takes.end(), [](const BttTake& a, const BttTake& b) {
        return std::tuple(a.chapter, a.startVerse, !a.selected, a.take) <
               std::tuple(b.chapter, b.startVerse, !b.selected, b.take);
    });
    return takes;
}

int bttRecordingCount(const QString& path) {
    try {
        ZipReader archive = openCheckedArchive(path);
        const auto manifest = readBttManifest(archive);
        // Without `allTakes` each chunk gives at most one take, so the size is a count of chunks
        // that have a recording.
        return manifest ? int(resolveBttTakes(archive, *manifest, false).size()) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

QString bttSuggestedProjectName(const QString& path) {
    try {
        ZipReader archive = openCheckedArchive(path);
        const auto manifest = readBttManifest(archive);
        return manifest ? bttProjectName(*manifest) : QString();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace orvel
