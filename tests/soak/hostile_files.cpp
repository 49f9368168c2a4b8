#include "soak/hostile_files.h"
#include "support/audio/sound.h"
#include "support/content/lying_zip.h"

#include "support/tool_exports/sample_exports.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <functional>

namespace orvel::test {
namespace {

/// Deep enough that a reader that recursed without a bound would exhaust its stack.
constexpr int nestingDepth = 200'000;
/// More than any bundle may hold.
constexpr int crowdedEntries = 70'000;
constexpr int millionEntries = 1'000'000;
/// Far more climbs than any folder is deep.
constexpr int deepClimb = 40;
constexpr quint32 fourGigabytes = 4'000'000'000;

/// A seed of the fuzzers that each kind of file the Share tab takes in is made from.
struct SeedOfKind {
    const char* seed;
    const char* kind;
    const char* suffix;
};

const SeedOfKind seedsOfKinds[] = {
    {"bundles/seeds/archive/refine.orvel", "sharing-bundle", ".orvel"},
    {"bundles/seeds/starter/good.orvel-starter", "starter", ".orvel-starter"},
    {"content/seeds/content_bundle/guide.zip", "content-bundle", ".orvel"},
    {"content/seeds/resource_pack/pack.orvel", "resource-pack", ".orvel"},
    {"text_import/seeds/texts.zip", "text-export", ".zip"},
};

QList<LyingEntry> entriesOf(const QByteArray& archive) {
    ZipReader reader = ZipReader::fromBytes(archive);
    QList<LyingEntry> entries;
    for (const ZipEntry& entry : reader.entries()) {
        entries.append({.name = entry.name.toUtf8(), .data = reader.read(entry, entry.size)});
    }
    return entries;
}

/// A take's audio, as an encoder writes it, with its first box named `box` claiming far more
/// bytes than the file has.
QByteArray withLyingBox(QByteArray audio, const QByteArray& box) {
    const qsizetype at = audio.indexOf(box);
    if (at >= 4) {
        qToBigEndian(quint32(0x7FFFFFF0), audio.data() + at - 4);
    }
    return audio;
}

/// The sharing bundle with its recording's audio replaced, and the manifest's checksum and size
/// made to fit: the bundle is whole, and only the audio inside it lies.
QByteArray withAudio(const QList<LyingEntry>& entries, const QByteArray& audio) {
    QList<LyingEntry> changed = entries;
    Json manifest = parseJson(changed.first().data);
    Json& recording = manifest.at("recordings").at(0);
    recording["checksum"] =
        QCryptographicHash::hash(audio, QCryptographicHash::Sha256).toHex().toStdString();
    recording["fileSizeBytes"] = audio.size();
    changed.first().data = QByteArray::fromStdString(manifest.dump());
    for (LyingEntry& entry : changed) {
        if (entry.name.toStdString() == recording.at("filename").get<std::string>()) {
            entry.data = audio;
        }
    }
    return lyingZip(changed);
}

void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries,
              int emptyEntries = 0) {
    ZipWriter writer(path, ZipCompression::store);
    for (const auto& [name, bytes] : entries) {
        writer.addBytes(name, bytes);
    }
    for (int index = 0; index < emptyEntries; ++index) {
        writer.addBytes(u"audio/%1.m4a"_s.arg(index), {});
    }
    writer.finish();
}

/// Marks the names of the hostile exports of the recording tools.
const QString toolExportMark = u"-tool-export-"_s;

bool isAudioEntry(const QByteArray& name) {
    static const QByteArrayList suffixes = {".mp3", ".m4a", ".wav", ".ogg", ".opus", ".webm"};
    return std::ranges::any_of(
        suffixes, [&](const QByteArray& suffix) { return name.toLower().endsWith(suffix); });
}

/// A whole export whose audio lies, in each way by name: each take's audio cut short, noise or
/// nothing at all, or only the first take's noise, so that the import gets past reading the
/// export and meets the lies while it converts.
QList<std::pair<QString, QByteArray>> lyingToolAudio(const QList<LyingEntry>& entries) {
    const auto lying = [&](bool onlyTheFirst, const std::function<QByteArray(QByteArray)>& lie) {
        QList<LyingEntry> changed = entries;
        for (LyingEntry& entry : changed) {
            if (isAudioEntry(entry.name)) {
                entry.data = lie(entry.data);
                if (onlyTheFirst) {
                    break;
                }
            }
        }
        return lyingZip(changed);
    };
    const QByteArray noise(4096, '\x5a');
    return {
        {u"audio-cut-short"_s,
         lying(false, [](const QByteArray& audio) { return audio.first(audio.size() / 2); })},
        {u"audio-noise"_s, lying(false, [&](const QByteArray&) { return noise; })},
        {u"audio-empty"_s, lying(false, [](const QByteArray&) { return QByteArray(); })},
        {u"audio-first-noise"_s, lying(true, [&](const QByteArray&) { return noise; })},
    };
}

/// Writes every hostile form of each recording tool's sample export into `folder`, once.
void writeHostileToolExports(const QDir& folder, const QString& escapeTo) {
    if (folder.exists()) {
        return;
    }
    const QDir samples(folder.filePath(u"samples"_s));
    ensureFolder(samples.path());
    writeSampleApmExport(samples);
    writeSampleAvttExport(samples);
    writeSampleBttExport(samples);
    const std::pair<QString, QString> tools[] = {
        {u"apm_two_passages.ptf"_s, u"apm"_s},
        {u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s, u"avtt"_s},
        {u"btt_mark.zip"_s, u"btt"_s},
    };
    for (const auto& [sample, tool] : tools) {
        const QByteArray real = readFile(samples.filePath(sample));
        const QString suffix = u'.' + QFileInfo(sample).suffix();
        const QList<LyingEntry> entries = entriesOf(real);
        for (const auto& [form, bytes] :
             hostileArchives(real, entries, escapeTo, false) + lyingToolAudio(entries)) {
            writeFileDurably(folder.filePath(tool + toolExportMark + form + suffix), bytes);
        }
    }
}

} // namespace

bool isHostileToolExport(const QString& file) {
    return QFileInfo(file).fileName().contains(toolExportMark);
}

QList<std::pair<QString, QByteArray>> hostileArchives(const QByteArray& real,
                                                      const QList<LyingEntry>& entries,
                                                      const QString& escapeTo, bool crowds) {
    const QByteArray escapeFolder = QFileInfo(escapeTo).path().toUtf8();
    // The first entry after the manifest, where there is one.
    const qsizetype payload = entries.size() > 1 ? 1 : 0;
    const auto changed = [&](const std::function<void(QList<LyingEntry>&)>& change) {
        QList<LyingEntry> hostile = entries;
        change(hostile);
        return lyingZip(hostile);
    };
    // Entries past the manifest fail their CRC, so an import must meet the hostile ones, which
    // come first, and then fail whole, whatever it skipped.
    const auto failing = [&](const std::function<void(QList<LyingEntry>&)>& change) {
        return changed([&](QList<LyingEntry>& hostile) {
            for (qsizetype at = payload; at < hostile.size(); ++at) {
                hostile[at].breaksCrc = true;
            }
            change(hostile);
        });
    };
    QList<std::pair<QString, QByteArray>> forms = {
        {u"climbs-out"_s, failing([&](QList<LyingEntry>& hostile) {
             hostile.insert(payload, {.name = "../../escaped-climb", .data = "x"});
             hostile.insert(payload,
                            {.name = QByteArray("../").repeated(deepClimb) + "escaped-climb-deep",
                             .data = "x"});
         })},
        {u"absolute"_s, failing([&](QList<LyingEntry>& hostile) {
             hostile.insert(payload, {.name = escapeFolder + "/escaped-absolute", .data = "x"});
         })},
        {u"link"_s, failing([&](QList<LyingEntry>& hostile) {
             // The entry that follows the link, of the same name, would be written through it.
             hostile.insert(payload, {.name = hostile.at(payload).name,
                                      .data = escapeFolder + "/escaped-link",
                                      .isLink = true});
         })},
        {u"twice"_s, failing([&](QList<LyingEntry>& hostile) {
             const QList<LyingEntry> first = hostile;
             for (LyingEntry again : first) {
                 std::ranges::reverse(again.data);
                 hostile.append(again);
             }
         })},
        {u"sizes-short"_s, changed([](QList<LyingEntry>& hostile) {
             for (LyingEntry& entry : hostile) {
                 entry.declaredSize = quint32(entry.data.size() / 2);
             }
         })},
        {u"4gb-declared"_s, changed([&](QList<LyingEntry>& hostile) {
             hostile[payload].data = hostile.at(payload).data.leftJustified(10, 'x', true);
             hostile[payload].declaredSize = fourGigabytes;
         })},
        {u"zip64-lies"_s, changed([](QList<LyingEntry>& hostile) {
             for (LyingEntry& entry : hostile) {
                 entry.declaresZip64 = true;
             }
         })},
        {u"cut-in-half"_s, real.first(real.size() / 2)},
        {u"cut-at-its-end"_s, real.chopped(10)},
    };
    if (crowds) {
        forms.append({u"a-million-entries"_s, changed([](QList<LyingEntry>& hostile) {
                          for (int index = 0; index < millionEntries; ++index) {
                              hostile.append({.name = "a/" + QByteArray::number(index)});
                          }
                      })});
    }
    return forms;
}

QStringList hostileFiles(const QString& outside, const QString& escapeTo) {
    const QDir folder(outside + u"/hostile"_s);
    const QStringList names = {u"cut-short.zip"_s,     u"not-an-archive.orvel"_s,
                               u"climbs-out.orvel"_s,  u"absolute.orvel"_s,
                               u"nested-deep.orvel"_s, u"crowded.orvel"_s};
    QStringList paths;
    for (const QString& name : names) {
        paths.append(folder.filePath(name));
    }
    const QString seeds = qEnvironmentVariable("ORVEL_SOAK_SEEDS");
    const QDir made(folder.filePath(u"made"_s));
    if (!seeds.isEmpty() && !made.exists()) {
        ensureFolder(made.path());
        for (const SeedOfKind& kind : seedsOfKinds) {
            const QByteArray real = readFile(seeds + u'/' + QString::fromUtf8(kind.seed));
            const bool crowds = qstrcmp(kind.kind, "sharing-bundle") == 0;
            for (const auto& [form, bytes] :
                 hostileArchives(real, entriesOf(real), escapeTo, crowds)) {
                writeFileDurably(made.filePath(QString::fromUtf8(kind.kind) + u'-' + form +
                                               QString::fromUtf8(kind.suffix)),
                                 bytes);
            }
        }
    }
    if (!seeds.isEmpty() &&
        !QFileInfo::exists(made.filePath(hostileAudioPrefix + u"cut-short.orvel"_s))) {
        const QByteArray bundle = readFile(seeds + u'/' + QString::fromUtf8(seedsOfKinds[0].seed));
        const QString sound = made.filePath(u"sound.m4a"_s);
        writeAudioFile(sound, tone(440, std::chrono::milliseconds(1200)));
        const QByteArray audio = readFile(sound);
        QFile::remove(sound);
        const QList<std::pair<QString, QByteArray>> lies = {
            {u"cut-short"_s, audio.first(audio.size() / 2)},
            {u"moov-lies"_s, withLyingBox(audio, "moov")},
            {u"mdat-lies"_s, withLyingBox(audio, "mdat")},
            {u"noise"_s, QByteArray(4096, '\x5a')}};
        for (const auto& [form, lying] : lies) {
            writeFileDurably(made.filePath(hostileAudioPrefix + form + u".orvel"_s),
                             withAudio(entriesOf(bundle), lying));
        }
    }
    for (const QString& name : made.entryList(QDir::Files, QDir::Name)) {
        paths.append(made.filePath(name));
    }
    const QDir tools(folder.filePath(u"tools"_s));
    writeHostileToolExports(tools, escapeTo);
    for (const QString& name : tools.entryList(QDir::Files, QDir::Name)) {
        paths.append(tools.filePath(name));
    }
    if (QFileInfo::exists(paths.first())) {
        return paths;
    }
    ensureFolder(folder.path());
    const QDir samples(folder.filePath(u"samples"_s));
    ensureFolder(samples.path());
    writeSampleBttExport(samples);
    const QByteArray export_ = readFile(samples.filePath(u"btt_mark.zip"_s));
    writeFileDurably(paths[0], export_.first(export_.size() / 2));
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (qsizetype at = 0; at < noise.size(); ++at) {
        noise[at] = char((at * 7919) % 251);
    }
    writeFileDurably(paths[1], noise);
    const QByteArray manifest = R"({"version": 2, "bundleType": "delivery", "recordings": []})";
    writeZip(paths[2], {{u"manifest.json"_s, manifest}, {u"../../escaped.m4a"_s, "take"}});
    writeZip(paths[3], {{u"manifest.json"_s, manifest}, {escapeTo, "take"}});
    writeZip(paths[4],
             {{u"manifest.json"_s, QByteArray(nestingDepth, '[') + QByteArray(nestingDepth, ']')}});
    writeZip(paths[5], {{u"manifest.json"_s, manifest}}, crowdedEntries);
    return paths;
}

} // namespace orvel::test
