#pragma once

#include "models/key_terms/key_term_map.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace orvel {

class ZipReader;

/// What a glossary archive says of itself. It doubles as a content bundle manifest, so the same
/// file installs among the other content.
struct GlossaryExportManifest {
    QString deliveryCode{};
    QString publisher{};
    QString languageCode{};
    QString languageName{};
    QString translationName{};
    QString version = QStringLiteral("1.0.0");

    [[nodiscard]] Json toJson() const;
    /// None unless it is a glossary with a delivery code, publisher and language. Throws
    /// `JsonError` for a value of the wrong type.
    [[nodiscard]] static std::optional<GlossaryExportManifest> fromJson(const Json& json);

    bool operator==(const GlossaryExportManifest&) const = default;
};

/// The source side of one term as it travels in an archive.
struct ExportedGlossaryTerm {
    QString termId{};
    TermSourceSide term{};
    QList<TermSourcePointer> sources{};
    /// The seeded ranges and the hand-set ones together.
    QList<TermPassageRange> passageRefs{};
    QList<TermPassageRange> handPassageRefs{};
    QString packedAudioName{};

    [[nodiscard]] Json toJson() const;
    /// None for an entry without an id or without a word and a recording. Throws `JsonError`
    /// when the id or the recording's name is not a text.
    [[nodiscard]] static std::optional<ExportedGlossaryTerm> fromJson(const Json& json);

    bool operator==(const ExportedGlossaryTerm&) const = default;
};

struct GlossaryContents {
    GlossaryExportManifest manifest;
    QList<ExportedGlossaryTerm> terms;
};

/// The exported terms and the recordings to pack, by archive path in the order added.
struct GlossaryExport {
    QList<ExportedGlossaryTerm> terms;
    QList<std::pair<QString, QByteArray>> recordings;
};

/// The bytes of a term's source-word recording; none when they cannot be read.
using GlossarySourceAudioReader = std::function<std::optional<QByteArray>(const QString& audioRef)>;
/// The local file that an audio reference may be read from: a file of the installed content, or
/// the cached copy of a web address; none for anything else.
using GlossaryAudioResolver = std::function<std::optional<QString>(const QString& audioRef)>;

[[nodiscard]] GlossaryExport buildGlossaryExport(const GlossarySourceAudioReader& readAudio,
                                                 const QList<ProjectKeyTerm>& terms);
/// None when there is no term to export.
[[nodiscard]] std::optional<QByteArray>
encodeGlossaryArchive(const QList<std::pair<QString, QByteArray>>& recordings,
                      const GlossaryExportManifest& manifest,
                      const QList<ExportedGlossaryTerm>& terms);
[[nodiscard]] std::optional<QByteArray>
encodeProjectGlossaryArchive(const QString& deliveryCode, const QString& languageCode,
                             const QString& projectName, const KeyTermMap& terms,
                             const GlossarySourceAudioReader& readAudio);

[[nodiscard]] GlossaryExportManifest glossaryManifestForProject(const QString& deliveryCode,
                                                                const QString& languageCode,
                                                                const QString& projectName);
/// "g" and the first eight letters and digits of the code: always nine characters.
[[nodiscard]] QString glossaryPublisherForDelivery(const QString& deliveryCode);
/// "g3f2504e0-eng-0.orvel".
[[nodiscard]] QString glossaryExportFileName(const QString& languageCode, const QString& publisher);
/// "eng" for "en"; "und" for a language without a code.
[[nodiscard]] QString glossaryLanguageCodeForUiTag(const QString& uiTag);

/// The bytes of the file that the resolver gives for the reference. A received reference may
/// name any file, so only the resolver decides what is read.
[[nodiscard]] std::optional<QByteArray>
readGlossarySourceAudio(const QString& audioRef, const GlossaryAudioResolver& resolve);

/// None for anything but a readable glossary archive with at least one term.
[[nodiscard]] std::optional<GlossaryContents> decodeGlossaryArchiveFile(const QString& path);
/// The same for an archive already open.
[[nodiscard]] std::optional<GlossaryContents> decodeGlossaryArchive(ZipReader& archive);
/// The same for a glossary installed as a content folder.
[[nodiscard]] std::optional<GlossaryContents> loadInstalledGlossary(const QString& folder);
/// The term's recording inside the installed folder; empty when there is none.
[[nodiscard]] QString installedGlossaryAudioPath(const QString& folder,
                                                 const ExportedGlossaryTerm& term);

/// A relative archive path with forward slashes; none when it is absolute, names a drive or an
/// address, or has an empty or ".." segment.
[[nodiscard]] std::optional<QString> posixArchivePath(const QString& name);
/// The file inside `folder`; none when the path would lead out of it.
[[nodiscard]] std::optional<QString> fileUnderRoot(const QString& folder,
                                                   const QString& relativePath);

/// What adding a glossary to a project does: new terms, changed terms, and how many of its
/// terms were there already.
struct GlossaryImportPlan {
    QList<ProjectKeyTerm> termsToAdd;
    QList<ProjectKeyTerm> termsToUpdate;
    int alreadyImported = 0;

    [[nodiscard]] qsizetype added() const { return termsToAdd.size(); }
};

using NewTermId = std::function<QString()>;
using GlossaryAudioPath = std::function<QString(const ExportedGlossaryTerm&)>;

[[nodiscard]] GlossaryImportPlan planGlossaryImport(const QString& deliveryCode,
                                                    const QList<ProjectKeyTerm>& liveTerms,
                                                    const QList<ExportedGlossaryTerm>& exported,
                                                    const NewTermId& newId, Timestamp now,
                                                    const GlossaryAudioPath& audioPath);
/// The empty plan when the folder cannot be read.
[[nodiscard]] GlossaryImportPlan
planGlossaryImportFromBundle(const QString& folder, const QList<ProjectKeyTerm>& liveTerms,
                             const NewTermId& newId, Timestamp now);
/// The exported ranges that the team did not set by hand.
[[nodiscard]] QList<TermPassageRange> seededPassageRefsFromExport(const ExportedGlossaryTerm& term);

} // namespace orvel
