#include "soak/hostile_files.h"

#include "support/tool_exports/sample_exports.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QDir>

namespace orvel::test {
namespace {

/// Deep enough that a reader that recursed without a bound would exhaust its stack.
constexpr int nestingDepth = 200'000;
/// More than any bundle may hold.
constexpr int crowdedEntries = 70'000;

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

} // namespace

QStringList hostileFiles(const QString& outside, const QString& escapeTo) {
    const QDir folder(outside + u"/hostile"_s);
    const QStringList names = {u"cut-short.zip"_s,     u"not-an-archive.orvel"_s,
                               u"climbs-out.orvel"_s,  u"absolute.orvel"_s,
                               u"nested-deep.orvel"_s, u"crowded.orvel"_s};
    QStringList paths;
    for (const QString& name : names) {
        paths.append(folder.filePath(name));
    }
    if (folder.exists()) {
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
