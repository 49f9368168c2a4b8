/*
 * Builds archives shaped like the exports of other recording tools, and the audio that goes into
 * them. Speech passes from the synthesiser through ffmpeg into a Sound, which encodedAudio turns
 * into the bytes of an audio file. ApmExportFixture gathers rows and files in memory and touches
 * the disk only in write, while the free writers put out a whole archive in one call. Each archive
 * is closed by finish(), after its last entry.
 */
#include "support/tool_exports/tool_export_fixtures.h"

#include "support/tool_exports/riff_wave.h"

#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <stdexcept>

namespace orvel::test {

std::function<bool()> convertingInto(const QString& supportFolder) {
    // The path is captured by value and the folder listed afresh on each call, so the answer can
    // change between polls. A folder that does not exist yet counts as empty, and subfolders do
    // not count.
    return [recordings = supportFolder + u"/recordings"_s] {
        return !QDir(recordings).isEmpty(QDir::Files);
    };
}

Sound spokenWords(const QString& text) {
    QProcess speech;
    speech.start(u"espeak-ng"_s, {u"--stdout"_s, u"-s"_s, u"170"_s, text});
    // waitForFinished is also false when the program cannot start or runs past 30 seconds, so the
    // exit code is read only once there is one.
    if (!speech.waitForFinished(30000) || speech.exitCode() != 0) {
        throw std::runtime_error("The speech synthesiser failed");
    }
    const QByteArray wav = speech.readAllStandardOutput();
    // Raw s16le has no header to tell its format, so one channel and 48000 Hz are fixed here,
    // whatever rate the synthesiser speaks at.
    return soundFromPcm(runFfmpeg({u"-f"_s, u"wav"_s, u"-i"_s, u"pipe:0"_s, u"-f"_s, u"s16le"_s,
                                   u"-ac"_s, u"1"_s, u"-ar"_s, u"48000"_s, u"pipe:1"_s},
                                  wav));
}

QByteArray encodedAudio(const Sound& sound, const QString& name) {
    const QTemporaryDir folder;
    // Only what follows the last dot of the name is kept: "a.b.mp3" gives "audio.mp3".
    const QString path = folder.filePath(u"audio."_s + name.section(u'.', -1));
    writeAudioFile(path, sound);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("The encoded audio could not be read");
    }
    return file.readAll();
}

void writeArchiveOfManyEntries(const QString& path,
                               const QList<std::pair<QString, QByteArray>>& leading,
                               qsizetype count) {
    ZipWriter writer(path, ZipCompression::store);
    for (const auto& [name, bytes] : leading) {
        writer.addBytes(name, bytes);
    }
    // The leading entries count too: with two of them and a count of 5, this adds x/2, x/3 and
    // x/4. When they already reach the count, nothing is added.
    while (writer.entryCount() < count) {
        writer.addBytes(u"x/%1"_s.arg(writer.entryCount()), {});
    }
    writer.finish();
}

ApmExportFixture& ApmExportFixture::project(const QString& id, const QString& name,
                                            const QString& language) {
    return row(u"projects"_s, apmRow(id, {{"name", name}, {"language-name", language}}));
}

ApmExportFixture& ApmExportFixture::row(const QString& table, const Json& row) {
    // Rows of one table gather under its first mention even when calls for other tables come
    // between. The order of first mention sets the file numbers in write.
    for (auto& [name, rows] : _tables) {
        if (name == table) {
            rows.append(row);
            return *this;
        }
    }
    _tables.append({table, {row}});
    return *this;
}

ApmExportFixture& ApmExportFixture::file(const QString& name, const QByteArray& bytes) {
    _files.append({name, bytes});
    return *this;
}

void ApmExportFixture::write(const QString& path) const {
    ensureFolder(QFileInfo(path).absolutePath());
    ZipWriter writer(path);
    int number = 0;
    for (const auto& [name, rows] : _tables) {
        Json data = Json::array();
        for (const Json& row : rows) {
            data.push_back(row);
        }
        // Numbers start at 1, so a fixture that begins with project() writes
        // "data/1_projects.json" first.
        writer.addBytes(u"data/%1_%2.json"_s.arg(++number).arg(name),
                        toJsonBytes({{"data", data}}));
    }
    for (const auto& [name, bytes] : _files) {
        writer.addBytes(name, bytes);
    }
    writer.finish();
}

Json apmRow(const QString& id, const Json& attributes, const Json& relationships) {
    Json row{{"type", "row"}, {"id", id}, {"attributes", attributes}};
    // The default argument arrives as JSON null and leaves the key out altogether, while an empty
    // object is still written.
    if (!relationships.is_null()) {
        row["relationships"] = relationships;
    }
    return row;
}

void writeSoundlessAvttExport(const QString& path) {
    ZipWriter zip(path);
    zip.addBytes(u"Mark 1.3-4-audio.mp3"_s, "this is no sound at all");
    zip.finish();
}

void writeSilentBttExport(const QString& path, const QString& scratch, qint64 silenceBytes) {
    {
        // The enclosing block closes the file before the archive reads it by its path.
        QFile file(scratch);
        if (!file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("The silent take could not be written");
        }
        QByteArray header = RiffWave{.sampleRate = 48000}.bytes();
        // The RIFF size leaves out its own first 8 bytes, and the data size is taken to be the
        // header's last 4. With a header of 44 bytes and 1000 of silence, the fields hold 1036 and
        // 1000 in a file of 1044. Both are 32 bits wide, which bounds silenceBytes.
        qToLittleEndian<quint32>(quint32(header.size() - 8 + silenceBytes), header.data() + 4);
        qToLittleEndian<quint32>(quint32(silenceBytes), header.data() + header.size() - 4);
        file.write(header);
        // Sparse: neither the disk nor the caller holds the silence.
        if (!file.resize(header.size() + silenceBytes)) {
            throw std::runtime_error("The silent take could not be grown");
        }
    }
    ZipWriter writer(path);
    writer.addBytes(u"manifest.json"_s, R"({"book": {"slug": "mrk"}, "manifest": [{"chapter": 1,
        "chunks": [{"startv": 1, "endv": 3, "takes": [{"name": "mrk_c01_v01-03_t1.wav"}]}]}]})");
    // The entry name must match the take named in the manifest above.
    writer.addFile(u"mrk_c01_v01-03_t1.wav"_s, scratch);
    writer.finish();
    QFile::remove(scratch);
}

} // namespace orvel::test
