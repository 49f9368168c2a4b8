/*
 * Pairs the audio and timecodes entries of an AVTT archive by their names alone. The count of
 * recordings rests on the same grouping, and timecodes are decompressed one entry at a time when
 * asked for.
 */
#include "services/tool_imports/avtt_export_archive.h"

#include "models/tool_imports/avtt_names.h"
#include "utils/literals.h"

namespace orvel {
namespace {

// Expects the dot and lower case, as the caller passes it.
bool isPlainAudioExtension(const QString& extension) {
    return extension == u".mp3" || extension == u".opus" || extension == u".wav";
}

} // namespace

OrderedMap<QString, AvttPassageFiles> groupAvttPassages(const ZipReader& archive) {
    OrderedMap<QString, AvttPassageFiles> groups;
    OrderedMap<QString, ZipEntry> plainAudio;
    for (const ZipEntry& entry : archive.entries()) {
        if (!entry.isRegularFile()) {
            continue;
        }
        const QString path = posixEntryName(entry.name);
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString base = path.mid(slash + 1);
        // Without a slash the index is -1, so the base is the whole name and the folder ".".
        const QString folder = slash < 0 ? u"."_s : path.first(slash);
        if (base.startsWith(u'.') || path.contains(u"__MACOSX")) {
            continue;
        }
        const qsizetype dot = base.lastIndexOf(u'.');
        const QString bare = dot < 0 ? base : base.first(dot);
        const QString key = folder + u'/' + avttPassageStem(base);
        if (bare.endsWith(u"-timecodes")) {
            groups[key].timecodes = entry;
        } else if (bare.endsWith(u"-audio")) {
            groups[key].audio = entry;
        } else if ((folder == u"." || folder.isEmpty()) && dot >= 0 &&
                   isPlainAudioExtension(base.mid(dot).toLower())) {
            // Held back until all entries are seen, so that an "-audio" file wins wherever it
            // stands in the archive.
            plainAudio.insert(key, entry);
        }
    }
    for (const auto& [key, entry] : plainAudio) {
        // Only fills a gap in a group that exists: a plain "x.mp3" without matching timecodes
        // makes no passage.
        if (AvttPassageFiles* group = groups.find(key); group && !group->audio) {
            group->audio = entry;
        }
    }
    return groups;
}

int avttRecordingCount(const QString& path) {
    try {
        const ZipReader archive(path, avttExportBounds.maxEntries);
        validateToolExportBounds(archive, avttExportBounds);
        int count = 0;
        for (const auto& [key, files] : groupAvttPassages(archive)) {
            // Groups with timecodes only are not counted.
            count += files.audio ? 1 : 0;
        }
        return count;
    } catch (const std::exception&) {
        return 0;
    }
}

QString readAvttTimecodes(ZipReader& archive, const ZipEntry& entry) {
    return QString::fromUtf8(archive.read(entry, avttMaxTimecodesBytes));
}

} // namespace orvel
