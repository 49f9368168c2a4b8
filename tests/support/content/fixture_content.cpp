/*
 * Gives tests the fixture content and bundles unpacked or written from it. The first call for the
 * folder runs the Python tool and waits for it; later calls, and the paths and unpacking built on
 * them, use that same folder. The notes writer stands apart and makes its bundle from nothing but
 * its arguments.
 */
#include "support/content/fixture_content.h"

#include "utils/files.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace orvel::test {

QString fixtureContentFolder() {
    // A static local is set up once, even when threads call together. If the tool fails, the
    // exception leaves it unset and the next call tries again. The folder is held until the
    // program ends, and is then removed.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto made = std::make_unique<QTemporaryDir>();
        QProcess tool;
        tool.start(QStringLiteral(ORVEL_PYTHON),
                   {QStringLiteral(ORVEL_FIXTURE_CONTENT_TOOL), made->path(),
                    QStringLiteral("--pack-data"), QStringLiteral(ORVEL_PACK_DATA)});
        // Waits up to two minutes. A tool that never started also fails here, and the exit status
        // is asked because a crash leaves no meaningful exit code.
        if (!tool.waitForFinished(120'000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            throw std::runtime_error("The fixture content could not be made: " +
                                     tool.readAllStandardError().toStdString());
        }
        return made;
    }();
    return folder->path();
}

QString fixtureBundle(const QString& id) {
    return fixtureContentFolder() + QStringLiteral("/bundles/") + id + QStringLiteral(".zip");
}

QString fixturePack(const QString& name) {
    return fixtureContentFolder() + QStringLiteral("/packs/") + name;
}

void extractFixtureBundle(const QString& id, const QString& folder) {
    ZipReader reader(fixtureBundle(id));
    for (const ZipEntry& entry : reader.entries()) {
        // Folder entries need no work, since the parents of each file are made below.
        if (!entry.isFile) {
            continue;
        }
        const QString path = folder + u'/' + entry.name;
        QFile file(path);
        // `mkpath` also succeeds for a folder that already exists. A short write counts as a
        // failure, so no cut file passes as unpacked.
        if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
            file.write(reader.read(entry, entry.size)) != entry.size) {
            throw std::runtime_error("Could not unpack " + path.toStdString());
        }
    }
}

void writeManyTranslatorNotes(const QString& folder, int count, int sections) {
    QByteArray notes;
    for (int index = 0; index < count; ++index) {
        // Notes go round the sections in turn, so `sections` must be above 0. With 3 sections,
        // note 7 falls in section 1 and gets the verse ids "1" and "2".
        const int section = index % sections;
        notes += QStringLiteral(R"({"content_id":%1,"reference_id":%1,"title":"Mark 1:%1",)"
                                R"("index_reference":"%2","language":"eng","content":)"
                                R"("<p data-startVerseId=\"%3\" data-endVerseId=\"%4\">)"
                                R"(Note %1.</p>"})")
                     .arg(index)
                     .arg(41001001 + index)
                     .arg(section)
                     .arg(section + 1)
                     .toUtf8();
        // JSON allows no comma after the last note.
        notes += index + 1 < count ? "," : "";
    }
    QDir().mkpath(folder);
    writeFileDurably(folder + u"/manifest.json"_s,
                     R"({"contentType":"translator_notes","publisher":"ofxotn",
                         "languageCode":"eng","bookNumber":41,"version":"1.0.0"})");
    writeFileDurably(folder + u"/notes.json"_s,
                     R"({"language":"eng","book_number":41,"notes":[)" + notes + "]}");
}

} // namespace orvel::test
