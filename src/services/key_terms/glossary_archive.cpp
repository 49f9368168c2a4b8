/*
 * Carries a project's key terms out as a zip of a manifest, a terms list and packed recordings,
 * and plans how the terms of such an export join a project. Going out, `buildGlossaryExport` picks
 * the terms and `encodeGlossaryArchive` writes them. Coming in, an archive or an unpacked folder
 * passes through the same `readContents`, and `planGlossaryImport` compares the terms with the
 * project's, by source pointer first and then by label. The plan only lists what to add and
 * update; storing it is left to the caller. Input that cannot be read gives an empty optional
 * rather than an exception.
 */
#include "services/key_terms/glossary_archive.h"

#include "models/projects/project_type.h"
#include "services/key_terms/key_term_seeding.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/text.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

const auto manifestEntry = u"manifest.json"_s;
const auto termsEntry = u"terms.json"_s;
const auto minClientVersion = u"1.0.16"_s;

// As generous as the other archive readers: a glossary holds one recording per term at most.
constexpr ArchiveBounds glossaryArchiveBounds{.maxEntries = 65'536,
                                              .maxTotalBytes = 4LL * 1024 * 1024 * 1024};
// Applies to the manifest and to the terms file separately, whether they come from an archive or
// from a folder.
constexpr qint64 maxGlossaryJsonBytes = 64LL * 1024 * 1024;
constexpr qsizetype publisherCodeLength = 8;

// Only texts that are ranges; anything else in the list is passed over.
QList<TermPassageRange> passageRefsFromJson(const Json& json) {
    QList<TermPassageRange> ranges;
    if (!json.is_array()) {
        return ranges;
    }
    for (const Json& element : jsonItems(json)) {
        if (!element.is_string()) {
            continue;
        }
        if (const auto range = TermPassageRange::parse(decodeJson<QString>(element))) {
            ranges.append(*range);
        }
    }
    return ranges;
}

// An installer writes each entry at its contained path, a later one over an earlier one, and a
// file system may not tell case apart: a second entry that lands on the terms file would install
// other terms than those read here.
bool hasTwoTermsFiles(const ZipReader& archive) {
    const auto landsOnTerms = [](const ZipEntry& entry) {
        // Folders and names without a contained path are not counted. A file named `TERMS.json`
        // beside `terms.json` is, which makes two.
        const auto path = entry.isFile ? containedEntryPath(entry.name) : std::nullopt;
        return path && path->compare(termsEntry, Qt::CaseInsensitive) == 0;
    };
    return std::ranges::count_if(archive.entries(), landsOnTerms) > 1;
}

Json rangesToJson(const QList<TermPassageRange>& ranges) {
    Json items = Json::array();
    for (const TermPassageRange& range : ranges) {
        items.push_back(encodeJson(range.encoded()));
    }
    return items;
}

// Strict about the manifest, lenient about the terms: an element that is no usable term is dropped
// and the rest are kept. When none is left the whole glossary is refused, so a returned
// `GlossaryContents` holds at least one term.
std::optional<GlossaryContents> readContents(const Json& manifestJson, const Json& termsJson) {
    auto manifest = GlossaryExportManifest::fromJson(manifestJson);
    if (!manifest || !termsJson.is_array()) {
        return std::nullopt;
    }
    QList<ExportedGlossaryTerm> terms;
    for (const Json& element : jsonItems(termsJson)) {
        if (!element.is_object()) {
            continue;
        }
        if (auto term = ExportedGlossaryTerm::fromJson(element)) {
            terms.append(std::move(*term));
        }
    }
    if (terms.isEmpty()) {
        return std::nullopt;
    }
    return GlossaryContents{std::move(*manifest), std::move(terms)};
}

// Upper-case letters are dropped, not lowered: `AB-12` gives `12`. A caller that wants them kept
// lowers the text first.
QString onlyLowerAlphanumerics(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            kept.append(c);
        }
    }
    return kept;
}

// The sources an imported term is to carry: those it was exported with, and last the pointer to
// this delivery. A later import finds that pointer and so knows that the term has been brought
// already.
QList<TermSourcePointer> deliverySources(const QString& deliveryCode,
                                         const ExportedGlossaryTerm& exported) {
    const DeliveryTermSource delivery{.deliveryCode = deliveryCode, .termId = exported.termId};
    QList<TermSourcePointer> sources;
    for (const TermSourcePointer& source : exported.sources) {
        const auto* other = source.as<DeliveryTermSource>();
        // Leaves out a pointer equal to the one appended below, so that it appears once.
        if (!other || other->deliveryCode != deliveryCode || other->termId != exported.termId) {
            sources.append(source);
        }
    }
    sources.append(delivery);
    return sources;
}

// Adds to a copy of the project's term what the exported one brings: sources, passage ranges and,
// where missing, a recording. The project's label is kept. When nothing is new the copy equals
// `term`, which the planner uses to leave the term out of the plan.
ProjectKeyTerm attachImportedTerm(const QString& audioPath, const QString& deliveryCode,
                                  const ExportedGlossaryTerm& exported,
                                  const ProjectKeyTerm& term) {
    ProjectKeyTerm attached = term;
    for (const TermSourcePointer& source : deliverySources(deliveryCode, exported)) {
        if (!attached.sources.contains(source)) {
            attached.sources.append(source);
        }
    }
    // Lists that come out equal are left alone, so that they keep the form they were read in.
    const auto merged =
        normalizeTermPassageRanges(term.passageRefs + seededPassageRefsFromExport(exported));
    if (merged != term.passageRefs) {
        attached.passageRefs = merged;
    }
    const auto hand = normalizeTermPassageRanges(term.handPassageRefs + exported.handPassageRefs);
    if (hand != term.handPassageRefs) {
        attached.handPassageRefs = hand;
    }
    const QString trimmedPath = audioPath.trimmed();
    // A recording that the project's term already has wins over the imported one.
    if (isBlank(term.term.audioRef) && !trimmedPath.isEmpty()) {
        attached.term.audioRef = trimmedPath;
    }
    return attached;
}

/// The terms a plan adds or updates, each once: a term attached to again replaces its entry.
class PlannedTerms {
public:
    explicit PlannedTerms(QList<ProjectKeyTerm>& terms) : _terms(terms) {}

    void replacePlannedTerm(const ProjectKeyTerm& term) {
        // The first position is kept, so a term that several entries attach to stays where it was
        // first planned, in its latest form.
        if (const auto found = _positionOfId.constFind(term.id);
            found != _positionOfId.constEnd()) {
            _terms[*found] = term;
            return;
        }
        _positionOfId.insert(term.id, _terms.size());
        _terms.append(term);
    }

private:
    // The plan's own list, which has to outlive this object. Positions stay right because the list
    // is only appended to or overwritten in place while it is being planned.
    QList<ProjectKeyTerm>& _terms;
    QHash<QString, qsizetype> _positionOfId;
};

} // namespace

Json GlossaryExportManifest::toJson() const {
    Json types = Json::array();
    for (const ProjectType type : allProjectTypes) {
        // Every project type but `resource` is listed.
        if (type != ProjectType::resource) {
            types.push_back(encodeJson(codeOf(type)));
        }
    }
    return JsonWriter()
        .set("contentType", u"glossary"_s)
        .set("publisher", publisher)
        .set("languageCode", languageCode)
        .setIfNotEmpty("languageName", languageName)
        .setIfNotEmpty("translationName", translationName)
        .set("bookNumber", 0)
        .set("bookCode", QString())
        .set("bookName", QString())
        .set("version", version)
        .set("deliveryCode", deliveryCode)
        .set("minClientVersion", minClientVersion)
        .set("projectTypes", types)
        .set("url", QString())
        .take();
}

std::optional<GlossaryExportManifest> GlossaryExportManifest::fromJson(const Json& json) {
    const JsonReader reader(json);
    GlossaryExportManifest manifest{
        .deliveryCode = reader.get<QString>("deliveryCode").trimmed(),
        .publisher = reader.get<QString>("publisher").trimmed(),
        .languageCode = reader.get<QString>("languageCode").trimmed(),
        .languageName = reader.get<QString>("languageName"),
        .translationName = reader.get<QString>("translationName"),
        .version = reader.get<QString>("version", u"1.0.0"_s),
    };
    const auto contentType = reader.tryGet<QString>("contentType");
    // The three required texts were trimmed above, so one made of spaces alone counts as missing.
    // The names and the version are not required.
    if (contentType != u"glossary"_s || manifest.deliveryCode.isEmpty() ||
        manifest.publisher.isEmpty() || manifest.languageCode.isEmpty()) {
        return std::nullopt;
    }
    return manifest;
}

// Empty parts are left out of the object; `fromJson` reads a missing list as an empty one.
Json ExportedGlossaryTerm::toJson() const {
    Json sourceItems = Json::array();
    for (const TermSourcePointer& source : sources) {
        sourceItems.push_back(source.toJson());
    }
    return JsonWriter()
        .set("termId", termId)
        .setIf(!term.isEmpty(), "term", term.toJson())
        .setIf(!sources.isEmpty(), "sources", sourceItems)
        .setIf(!passageRefs.isEmpty(), "passageRefs", rangesToJson(passageRefs))
        .setIf(!handPassageRefs.isEmpty(), "handPassageRefs", rangesToJson(handPassageRefs))
        .setIfNotEmpty("packedAudioName", packedAudioName)
        .take();
}

std::optional<ExportedGlossaryTerm> ExportedGlossaryTerm::fromJson(const Json& json) {
    const JsonReader reader(json);
    ExportedGlossaryTerm exported{
        .termId = reader.get<QString>("termId").trimmed(),
        .packedAudioName = reader.get<QString>("packedAudioName").trimmed(),
    };
    // Without an id no source pointer could name the term, so it is refused.
    if (exported.termId.isEmpty()) {
        return std::nullopt;
    }
    if (const Json& side = reader.raw("term"); side.is_object()) {
        exported.term = TermSourceSide::fromJson(side);
    }
    // A term has to bring something to read or to hear. One with only a packed recording is
    // accepted, and an empty or missing `term` object is then no obstacle.
    if (exported.term.isEmpty() && exported.packedAudioName.isEmpty()) {
        return std::nullopt;
    }
    if (const Json& sources = reader.raw("sources"); sources.is_array()) {
        for (const Json& element : jsonItems(sources)) {
            if (element.is_object()) {
                exported.sources.append(TermSourcePointer::fromJson(element));
            }
        }
    }
    exported.passageRefs = passageRefsFromJson(reader.raw("passageRefs"));
    exported.handPassageRefs = passageRefsFromJson(reader.raw("handPassageRefs"));
    return exported;
}

// Turns the project's terms into exported ones and collects the recordings to pack beside them. A
// recording that cannot be read does not stop the export: its term goes out with the label alone,
// or is left out when it has no label either.
GlossaryExport buildGlossaryExport(const GlossarySourceAudioReader& readAudio,
                                   const QList<ProjectKeyTerm>& terms) {
    GlossaryExport result;
    for (const ProjectKeyTerm& term : terms) {
        if (term.isDeleted() || term.term.isEmpty()) {
            continue;
        }
        QString packedAudioName;
        if (const QString audioRef = term.term.audioRef.trimmed(); !audioRef.isEmpty()) {
            // `readAudio` may be an empty function; every term then counts as having no recording.
            const auto bytes = readAudio ? readAudio(audioRef) : std::nullopt;
            if (bytes && !bytes->isEmpty()) {
                // Named after the term's id, so that terms with different ids cannot claim the
                // same entry. The ending is the same whatever the source file was called.
                packedAudioName = u"audio/"_s + term.id + u".m4a"_s;
                result.recordings.append({packedAudioName, *bytes});
            }
        }
        if (isBlank(term.term.label) && packedAudioName.isEmpty()) {
            continue;
        }
        // Only the label of the term's text side goes out, since a path stored in `audioRef`
        // belongs to this project; `packedAudioName` stands in for it.
        result.terms.append({
            .termId = term.id,
            .term = {.label = term.term.label},
            .sources = term.sources,
            .passageRefs = normalizeTermPassageRanges(term.passageRefs + term.handPassageRefs),
            .handPassageRefs = term.handPassageRefs,
            .packedAudioName = packedAudioName,
        });
    }
    return result;
}

std::optional<QByteArray>
encodeGlossaryArchive(const QList<std::pair<QString, QByteArray>>& recordings,
                      const GlossaryExportManifest& manifest,
                      const QList<ExportedGlossaryTerm>& terms) {
    // An archive without terms would be refused by `readContents`, so none is made.
    if (terms.isEmpty()) {
        return std::nullopt;
    }
    Json termItems = Json::array();
    for (const ExportedGlossaryTerm& term : terms) {
        termItems.push_back(term.toJson());
    }
    // Manifest and terms go in under the fixed names by which the readers look them up.
    QList<std::pair<QString, QByteArray>> entries{
        {manifestEntry, toJsonBytes(manifest.toJson(), JsonStyle::twoSpaces)},
        {termsEntry, toJsonBytes(termItems, JsonStyle::twoSpaces)},
    };
    for (const auto& [name, bytes] : recordings) {
        // A recording whose name is not a plain relative path is skipped, and the rest of the
        // archive is still built.
        if (const auto path = posixArchivePath(name)) {
            entries.append({*path, bytes});
        }
    }
    return buildZipInMemory(entries);
}

// The whole way from a project's glossary to archive bytes. Deleted terms may be passed in, as
// `buildGlossaryExport` drops them; when no term is left, the result is empty.
std::optional<QByteArray> encodeProjectGlossaryArchive(const QString& deliveryCode,
                                                       const QString& languageCode,
                                                       const QString& projectName,
                                                       const KeyTermMap& terms,
                                                       const GlossarySourceAudioReader& readAudio) {
    QList<ProjectKeyTerm> all;
    all.reserve(terms.size());
    for (const auto& [id, term] : terms) {
        all.append(term);
    }
    const GlossaryExport exported = buildGlossaryExport(readAudio, all);
    return encodeGlossaryArchive(
        exported.recordings, glossaryManifestForProject(deliveryCode, languageCode, projectName),
        exported.terms);
}

GlossaryExportManifest glossaryManifestForProject(const QString& deliveryCode,
                                                  const QString& languageCode,
                                                  const QString& projectName) {
    return {.deliveryCode = deliveryCode,
            .publisher = glossaryPublisherForDelivery(deliveryCode),
            .languageCode = languageCode,
            .translationName = projectName.trimmed()};
}

// Derives the publisher from the delivery code, so that the same code gives the same publisher
// each time. The result is `g` and exactly eight characters, cut or filled with zeros at the end:
// `AB-12` becomes `ab12` and then `gab120000`, while `0123456789` becomes `g01234567`.
QString glossaryPublisherForDelivery(const QString& deliveryCode) {
    QString code = onlyLowerAlphanumerics(deliveryCode.toLower()).left(publisherCodeLength);
    return u'g' + code.leftJustified(publisherCodeLength, u'0');
}

// Both parts are reduced to lower-case letters and digits, so neither can bring a separator into
// the file name. `gab120000` and `eng` give `gab120000-eng-0.orvel`; when nothing is left of
// either, the name is `g-und-0.orvel`.
QString glossaryExportFileName(const QString& languageCode, const QString& publisher) {
    QString cleanPublisher = onlyLowerAlphanumerics(publisher);
    QString cleanLanguage = onlyLowerAlphanumerics(languageCode);
    if (cleanPublisher.isEmpty()) {
        cleanPublisher = u"g"_s;
    }
    if (cleanLanguage.isEmpty()) {
        cleanLanguage = u"und"_s;
    }
    return cleanPublisher + u'-' + cleanLanguage + u"-0.orvel"_s;
}

QString glossaryLanguageCodeForUiTag(const QString& uiTag) {
    static const QList<std::pair<QString, QString>> codes{
        {u"en"_s, u"eng"_s},      {u"ar"_s, u"arb"_s}, {u"es"_s, u"spa"_s}, {u"fr"_s, u"fra"_s},
        {u"ha"_s, u"hau"_s},      {u"bi"_s, u"bis"_s}, {u"hi"_s, u"hin"_s}, {u"id"_s, u"ind"_s},
        {u"lo"_s, u"lao"_s},      {u"pt"_s, u"por"_s}, {u"th"_s, u"tha"_s}, {u"zh"_s, u"zhs"_s},
        {u"zh_Hant"_s, u"zht"_s},
    };
    const auto lookUp = [](const QString& tag) -> std::optional<QString> {
        const auto found = std::ranges::find(codes, tag, &std::pair<QString, QString>::first);
        return found == codes.end() ? std::nullopt : std::optional(found->second);
    };
    // The whole tag is tried first, or `zh_Hant` would be shortened to `zh` and come out as `zhs`
    // instead of `zht`.
    if (const auto code = lookUp(uiTag)) {
        return *code;
    }
    // Falls back on the part before the first underscore: `pt_BR` is not in the list, but `pt` is
    // and gives `por`. A language that is not listed at all, such as `de`, ends as `und`.
    if (const auto code = lookUp(uiTag.section(u'_', 0, 0))) {
        return *code;
    }
    return u"und"_s;
}

// Empty for a blank reference, an empty resolver, a path that is no file, or a read that fails.
// `buildGlossaryExport` treats all of these alike, as a term without a recording.
std::optional<QByteArray> readGlossarySourceAudio(const QString& audioRef,
                                                  const GlossaryAudioResolver& resolve) {
    const QString reference = audioRef.trimmed();
    if (reference.isEmpty() || !resolve) {
        return std::nullopt;
    }
    const auto file = resolve(reference);
    if (!file || !QFileInfo(*file).isFile()) {
        return std::nullopt;
    }
    try {
        return readFile(*file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<GlossaryContents> decodeGlossaryArchive(ZipReader& archive) {
    try {
        // Checked before either entry is read, so that the limits on the archive as a whole come
        // first; each JSON entry then has its own limit.
        validateToolExportBounds(archive, glossaryArchiveBounds);
        const ZipEntry* manifest = archive.find(manifestEntry);
        const ZipEntry* terms = archive.find(termsEntry);
        // Both entries have to be files, and the terms file has to be the only one that an
        // installer would write to that place.
        if (!manifest || !terms || !manifest->isFile || !terms->isFile ||
            hasTwoTermsFiles(archive)) {
            return std::nullopt;
        }
        const auto manifestJson =
            tryParseJson(archive.read(*manifest, maxGlossaryJsonBytes), mostOutsideJsonValues);
        const auto termsJson =
            tryParseJson(archive.read(*terms, maxGlossaryJsonBytes), mostOutsideJsonValues);
        if (!manifestJson || !termsJson) {
            return std::nullopt;
        }
        // The same step that `loadInstalledGlossary` ends with, so an archive and its unpacked
        // folder are judged by the same rules.
        return readContents(*manifestJson, *termsJson);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<GlossaryContents> decodeGlossaryArchiveFile(const QString& path) {
    try {
        // The limit on the number of entries is already passed when the archive is opened;
        // `decodeGlossaryArchive` checks the full bounds afterwards.
        ZipReader archive(path, glossaryArchiveBounds.maxEntries);
        return decodeGlossaryArchive(archive);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Reads a glossary that has been unpacked into `folder`, with the same size limits as for an
// archive. A folder that lacks either file gives none, as does one whose JSON cannot be read.
std::optional<GlossaryContents> loadInstalledGlossary(const QString& folder) {
    try {
        const QDir dir(folder);
        const QString manifestPath = dir.filePath(manifestEntry);
        const QString termsPath = dir.filePath(termsEntry);
        if (!QFileInfo(manifestPath).isFile() || !QFileInfo(termsPath).isFile()) {
            return std::nullopt;
        }
        const auto manifestJson =
            tryParseJson(readFile(manifestPath, maxGlossaryJsonBytes), mostOutsideJsonValues);
        const auto termsJson =
            tryParseJson(readFile(termsPath, maxGlossaryJsonBytes), mostOutsideJsonValues);
        if (!manifestJson || !termsJson) {
            return std::nullopt;
        }
        return readContents(*manifestJson, *termsJson);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Empty when the term names no recording, when the name does not lead to a place inside `folder`,
// or when no file is there. The planner takes an empty path to mean that there is no recording.
QString installedGlossaryAudioPath(const QString& folder, const ExportedGlossaryTerm& term) {
    const auto name = posixArchivePath(term.packedAudioName);
    if (!name) {
        return {};
    }
    const auto file = fileUnderRoot(folder, *name);
    if (!file || !QFileInfo(*file).isFile()) {
        return {};
    }
    return *file;
}

// Brings an entry's name to forward slashes, or gives none when it is not a plain relative path.
// `audio\a1.m4a` becomes `audio/a1.m4a`, while `/a1.m4a`, `C:/a1.m4a`, `audio//a1.m4a` and
// `../a1.m4a` are refused.
std::optional<QString> posixArchivePath(const QString& name) {
    // Backslashes are replaced before the checks, so that a `..` between them is seen as a segment
    // too.
    const QString path = QString(name).replace(u'\\', u'/').trimmed();
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u':')) {
        return std::nullopt;
    }
    for (const QStringView segment : QStringView(path).split(u'/')) {
        if (segment.isEmpty() || segment == u"..") {
            return std::nullopt;
        }
    }
    return path;
}

std::optional<QString> fileUnderRoot(const QString& folder, const QString& relativePath) {
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString joined = root;
    for (const QStringView segment : QStringView(relativePath).split(u'/', Qt::SkipEmptyParts)) {
        joined += u'/' + segment.toString();
    }
    // Resolves any `..` in the text of the path, so that the comparison below sees where it really
    // leads.
    const QString file = QDir::cleanPath(joined);
    // The closing slash matters: with the root `/data/g`, the path `/data/g2/a` starts with the
    // root's text but not with `/data/g/`. A root that already ends in a slash, such as `/`, gets
    // no second one.
    const QString inside = root.endsWith(u'/') ? root : root + u'/';
    // The size check also refuses the root itself, which an empty or `.` path would give.
    if (file.size() <= inside.size() || !file.startsWith(inside)) {
        return std::nullopt;
    }
    return file;
}

// Undoes the joining done by `buildGlossaryExport`. With `passageRefs` holding A and B and
// `handPassageRefs` holding B, only A is returned. A range that was in both lists of the project's
// term therefore comes back only in `handPassageRefs`.
QList<TermPassageRange> seededPassageRefsFromExport(const ExportedGlossaryTerm& term) {
    QList<TermPassageRange> seeded;
    for (const TermPassageRange& range : term.passageRefs) {
        if (!term.handPassageRefs.contains(range)) {
            seeded.append(range);
        }
    }
    return seeded;
}

namespace {

/// The project's live terms, which the import matches by label, and the ids of the terms that
/// this delivery has already brought.
struct GlossaryInProject {
    TermsByWord terms;
    // Tells terms the project already had from those the plan adds, since `terms` comes to hold
    // both.
    QSet<QString> projectIds;
    QSet<QString> importedIds;
};

GlossaryInProject glossaryInProject(const QList<ProjectKeyTerm>& liveTerms,
                                    const QString& deliveryCode) {
    QList<ProjectKeyTerm> live;
    QSet<QString> projectIds;
    QSet<QString> importedIds;
    for (const ProjectKeyTerm& term : liveTerms) {
        // Skipped before its sources are read, so a term that was deleted in the project does not
        // count as brought, and importing the delivery again can add it anew.
        if (term.isDeleted()) {
            continue;
        }
        live.append(term);
        projectIds.insert(term.id);
        for (const TermSourcePointer& source : term.sources) {
            const auto* delivery = source.as<DeliveryTermSource>();
            // Pointers from other deliveries are passed over: their term ids say nothing about
            // this one.
            if (delivery && delivery->deliveryCode == deliveryCode) {
                importedIds.insert(delivery->termId);
            }
        }
    }
    return {TermsByWord(std::move(live)), std::move(projectIds), std::move(importedIds)};
}

ProjectKeyTerm newImportedTerm(const QString& id, const QString& recording,
                               const QString& deliveryCode, const ExportedGlossaryTerm& entry,
                               Timestamp now) {
    ProjectKeyTerm term;
    term.id = id;
    term.term = {.label = entry.term.label, .audioRef = recording};
    term.sources = deliverySources(deliveryCode, entry);
    // The writer's lists hold each range once, but a file made elsewhere may repeat one: a term
    // would then count the same passage again and again.
    term.passageRefs = normalizeTermPassageRanges(seededPassageRefsFromExport(entry));
    term.handPassageRefs = normalizeTermPassageRanges(entry.handPassageRefs);
    term.createdAt = now;
    term.updatedAt = now;
    return term;
}

} // namespace

// Goes through the exported terms in order and sorts each into one of four cases: brought before,
// nothing to bring, new to the project, or matching a term by label. `working` and `importedIds`
// grow along the way, so later entries are compared with earlier ones as well as with the project.
GlossaryImportPlan planGlossaryImport(const QString& deliveryCode,
                                      const QList<ProjectKeyTerm>& liveTerms,
                                      const QList<ExportedGlossaryTerm>& exported,
                                      const NewTermId& newId, Timestamp now,
                                      const GlossaryAudioPath& audioPath) {
    GlossaryImportPlan plan;
    // Terms brought without a code could not be recognised by a later import, so nothing is
    // planned.
    if (isBlank(deliveryCode)) {
        return plan;
    }
    GlossaryInProject glossary = glossaryInProject(liveTerms, deliveryCode);
    TermsByWord& working = glossary.terms;
    QSet<QString>& importedIds = glossary.importedIds;
    PlannedTerms toAdd(plan.termsToAdd);
    PlannedTerms toUpdate(plan.termsToUpdate);
    for (const ExportedGlossaryTerm& entry : exported) {
        // Also catches an id that appears twice in the same file, as accepted ids are added below.
        if (importedIds.contains(entry.termId)) {
            ++plan.alreadyImported;
            continue;
        }
        const QString recording = audioPath ? audioPath(entry) : QString();
        // The recording may be named in the export and yet not be found, so this is asked again
        // here. The id is not noted as imported, as nothing was brought.
        if (isBlank(entry.term.label) && isBlank(recording)) {
            continue;
        }
        importedIds.insert(entry.termId);
        const ProjectKeyTerm* found = working.find(entry.term.label);
        if (!found) {
            const ProjectKeyTerm term =
                newImportedTerm(newId(), recording, deliveryCode, entry, now);
            toAdd.replacePlannedTerm(term);
            // Lets a later entry with the same label find this term. If `e1` and `e2` share a
            // label that the project lacks, `e1` adds a term and `e2` attaches to it: the plan
            // then holds one term to add, carrying both pointers, and `alreadyImported` is 1.
            working.put(term);
            continue;
        }
        // Counts each match by label, including one whose term is about to be updated.
        ++plan.alreadyImported;
        // Works on a copy; the term's id then decides the list. One that the project had goes to
        // `termsToUpdate`, and one added earlier in this run replaces its entry in `termsToAdd`.
        const ProjectKeyTerm attached = attachImportedTerm(recording, deliveryCode, entry, *found);
        if (attached == *found) {
            continue;
        }
        (glossary.projectIds.contains(found->id) ? toUpdate : toAdd).replacePlannedTerm(attached);
        // Comes after the last use of `found`, which was looked up in `working`. The next entry
        // with this label then builds on the attached form instead of losing what this one added.
        working.put(attached);
    }
    return plan;
}

GlossaryImportPlan planGlossaryImportFromBundle(const QString& folder,
                                                const QList<ProjectKeyTerm>& liveTerms,
                                                const NewTermId& newId, Timestamp now) {
    const auto glossary = loadInstalledGlossary(folder);
    // A folder that cannot be read gives an empty plan, which looks the same as a glossary with
    // nothing to bring.
    if (!glossary) {
        return {};
    }
    // The callback holds `folder` by reference, which is enough because the planner calls it only
    // while it runs and does not keep it in the plan.
    return planGlossaryImport(glossary->manifest.deliveryCode, liveTerms, glossary->terms, newId,
                              now, [&folder](const ExportedGlossaryTerm& term) {
                                  return installedGlossaryAudioPath(folder, term);
                              });
}

} // namespace orvel
