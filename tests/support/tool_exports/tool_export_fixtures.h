#pragma once

#include "support/audio/sound.h"
#include "utils/json_fwd.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Small exports of other recording tools, laid out as those tools write them, with real audio.

namespace orvel::test {

/// Whether an import into the install whose support folder is `supportFolder` has begun to write
/// the audio of a take.
[[nodiscard]] std::function<bool()> convertingInto(const QString& supportFolder);

/// Words spoken by the speech synthesiser, at 48 kHz.
[[nodiscard]] Sound spokenWords(const QString& text);
/// The sound encoded by the extension of `name` (".mp3", ".m4a", ".wav").
[[nodiscard]] QByteArray encodedAudio(const Sound& sound, const QString& name);

/// Writes at `path` a stored archive of these entries followed by empty ones up to `count`, more
/// than any reader of an archive from outside takes.
void writeArchiveOfManyEntries(const QString& path,
                               const QList<std::pair<QString, QByteArray>>& leading,
                               qsizetype count);

/// Writes at `path` an AVTT export whose only take, of Mark 1:3-4, is no sound at all.
void writeSoundlessAvttExport(const QString& path);

/// Writes at `path` a BTT export whose only take, of Mark 1:1-3, is a WAV of `silenceBytes` of
/// silence that its archive stores in a few kilobytes. The WAV is made as a sparse file at
/// `scratch` on the way, and removed.
void writeSilentBttExport(const QString& path, const QString& scratch, qint64 silenceBytes);

/// An APM project export: JSON:API tables in "data/" and audio in "media/".
class ApmExportFixture {
public:
    ApmExportFixture& project(const QString& id, const QString& name, const QString& language);
    /// A row for any table; `attributes` is a JSON object.
    ApmExportFixture& row(const QString& table, const Json& row);
    /// An entry beside the tables, such as audio named by an "audio-url".
    ApmExportFixture& file(const QString& name, const QByteArray& bytes);

    /// Writes it as a ZIP archive.
    void write(const QString& path) const;

private:
    QList<std::pair<QString, QList<Json>>> _tables;
    QList<std::pair<QString, QByteArray>> _files;
};

/// A JSON:API row.
[[nodiscard]] Json apmRow(const QString& id, const Json& attributes,
                          const Json& relationships = nullptr);

} // namespace orvel::test
