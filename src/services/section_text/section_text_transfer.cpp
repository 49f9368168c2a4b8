/*
 * Writes the sections held by `SectionTexts` to a plain text or USFM file and reads such a file
 * back into them. On the way out, `exportText` has `serialize` write a snapshot on a worker,
 * stages it as a file and hands that to the delivery service. On the way in, `importFromFile`
 * reads a picked file and passes its text to `importText`, which parses it on a worker. The
 * sections change in one place, after every check has passed.
 */
#include "services/section_text/section_text_transfer.h"

#include "models/formats/export_names.h"
#include "models/takes/translation_recording.h"
#include "models/verse_text/marker_text.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/projects/project_store.h"
#include "scripture/plain_text.h"
#include "scripture/reference_format.h"
#include "scripture/usfm_reader.h"
#include "scripture/verse_text.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/file_delivery.h"
#include "services/section_text/section_texts.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(transferLog, "orvel.sectiontext")

using ImportStatus = TextImportOutcome::Status;

/// Several times a whole Bible.
constexpr qint64 maxImportBytes = qint64{32} * 1024 * 1024;

QString readText(const QString& path) {
    // Runs on a worker. What is thrown here reaches `importFromFile` through the awaited task and
    // ends up in the outcome's `error`.
    const auto text = decodeUtf8Text(readFile(path, maxImportBytes));
    if (!text) {
        throw FileError(path, u"not UTF-8 text"_s);
    }
    return *text;
}

/// A section's text is one line, as the writers flatten it, and a control character in it would
/// be an invisible part of the draft, kept and sent on with it.
VerseTextImportResult readVerses(const QString& text, const QString& fileName,
                                 const QString& reference) {
    VerseTextImportResult parsed = looksLikeUsfm(text, fileName) ? parseUsfm(text, reference)
                                                                 : parsePlainText(text, reference);
    // Done for both formats, and before `importText` measures the lengths, so that its limit
    // applies to the cleaned line that would be stored.
    for (VerseText& verse : parsed.verses) {
        verse.text = printableLine(verse.text);
    }
    return parsed;
}

TextExportOutcome outcomeOf(const FileShareResult& result) {
    // An unavailable share sheet is a cancel only without a failure. With one, the result falls
    // through to the last test, where a saved path still counts as exported.
    if (result.status == ShareSheetStatus::dismissed ||
        (result.status == ShareSheetStatus::unavailable && !result.failed())) {
        return TextExportOutcome::cancelled;
    }
    return result.savedPath || result.status == ShareSheetStatus::success
               ? TextExportOutcome::exported
               : TextExportOutcome::failed;
}

} // namespace

SectionTextTransfer::SectionTextTransfer(const Services& services, const ProjectStore& projects,
                                         const TranslationRecording& take, SectionTexts& texts)
    : _services(services), _projects(projects), _take(take), _texts(texts) {}

bool SectionTextTransfer::isUsfmAvailable() const {
    // `serialize` and `exportText` do not ask this themselves, so a caller asks before it offers
    // USFM.
    return _projects.activeProjectType() == ProjectType::ancient && !isBlank(_take.indexReference);
}

QCoro::Task<QString> SectionTextTransfer::serialize(VerseTextFormat format) const {
    // The captures are filled here, before the worker starts, so the worker reads no member and
    // later typing does not reach the text being written.
    co_return co_await guarded(
        this, offThread([format, reference = _take.indexReference,
                         markers = _texts.currentMarkers(), kind = codeOf(_texts.kind())] {
            return format == VerseTextFormat::usfm ? serializeUsfm(reference, markers, kind)
                                                   : serializePlainText(reference, markers, kind);
        }));
}

QCoro::Task<TextExportOutcome> SectionTextTransfer::exportText(VerseTextFormat format,
                                                               QString kindLabel,
                                                               std::shared_ptr<DeliveryView> view) {
    const QString text = co_await serialize(format);
    if (isBlank(text)) {
        co_return TextExportOutcome::nothingToExport;
    }
    try {
        // `fileName` is called in the capture, on the calling side, because it reads the active
        // project; only the encoding and the writing of the file go to the worker.
        const QString path = co_await guarded(
            this, offThread([folders = _services.folders, name = fileName(format, kindLabel),
                             text] { return stageExportFile(folders, name, text.toUtf8()); }));
        co_return outcomeOf(
            co_await guarded(this, deliverStagedExport(_services.fileDelivery, std::move(view),
                                                       path, {.confirmPlainSave = false})));
    } catch (const std::exception& error) {
        qCWarning(transferLog) << "Could not export the text:" << error.what();
        co_return TextExportOutcome::failed;
    }
}

QCoro::Task<TextImportOutcome> SectionTextTransfer::importFromFile() {
    try {
        const PickedFiles picked =
            co_await guarded(this, _services.fileDialogs.pickFilesSafely({}));
        const auto path = picked.singlePath();
        if (picked.notOnDevice || !path) {
            co_return {picked.notOnDevice ? ImportStatus::notOnDevice : ImportStatus::cancelled};
        }
        const QString text = co_await guarded(this, offThread([path] { return readText(*path); }));
        // Awaited inside the `try`, so that an exception from `importText` also becomes a failed
        // outcome with its error. Whoever calls `importText` directly gets the exception itself.
        co_return co_await importText(text, QFileInfo(*path).fileName());
    } catch (const std::exception& error) {
        qCWarning(transferLog) << "Could not import the text:" << error.what();
        co_return {.status = ImportStatus::failed, .error = std::current_exception()};
    }
}

QCoro::Task<TextImportOutcome> SectionTextTransfer::importText(QString text, QString fileName) {
    const VerseTextImportResult parsed =
        co_await guarded(this, offThread([text, fileName, reference = _take.indexReference] {
                             return readVerses(text, fileName, reference);
                         }));
    // A cut text is refused whole: importing the verses read so far would look like a complete
    // import.
    if (parsed.isCut) {
        qCWarning(transferLog) << "Did not import a text of over" << mostImportedVerses << "verses";
        co_return {ImportStatus::failed};
    }
    if (parsed.verses.isEmpty()) {
        co_return {ImportStatus::noVerses};
    }
    // One section that is too long refuses the whole import. The size counts UTF-16 units, and a
    // text of exactly the limit passes.
    if (std::ranges::any_of(parsed.verses, [](const VerseText& verse) {
            return verse.text.size() > maxImportedVerseTextLength;
        })) {
        qCWarning(transferLog) << "Did not import a text with a section of over"
                               << maxImportedVerseTextLength << "characters";
        co_return {ImportStatus::failed};
    }
    // Merges into the kind shown now, after the parsing, and into the texts as they are now, so
    // what was typed during the wait is part of the merge.
    const VerseTextMergeResult merged = _texts.importVerses(parsed.verses);
    co_return {ImportStatus::imported, merged.filled, merged.added, parsed.skipped};
}

QString SectionTextTransfer::fileName(VerseTextFormat format, const QString& kindLabel) const {
    const Project* project = _projects.activeProject();
    const QString stem = buildVerseTextExportStem(
        _services.clock.now(), usfmPassageReferenceForFilename(_take.indexReference),
        project ? project->name : QString(), kindLabel);
    return stem + (format == VerseTextFormat::usfm ? ".usfm"_L1 : ".txt"_L1);
}

} // namespace orvel
