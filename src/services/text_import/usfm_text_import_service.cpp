#include "services/text_import/usfm_text_import_service.h"

#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"
#include "models/formats/export_names.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "scripture/usfm_reader.h"
#include "scripture/verse_key.h"
#include "scripture/verse_text.h"
#include "services/bundles/exports/project_text_export.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"
#include "utils/zip/zip_error.h"
#include "utils/zip/zip_reader.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace orvel {
namespace {

// A text export holds a file or two for each book.
constexpr ArchiveBounds textExportBounds{.maxEntries = 4096,
                                         .maxTotalBytes = qint64(512) * 1024 * 1024};
constexpr qint64 maxUsfmFileBytes = 64 * 1024 * 1024;
/// How long the edits go in before the window has a turn: each saves its take again, and a whole
/// Bible's thousands of takes would hold the window for seconds on a slow laptop.
constexpr std::chrono::milliseconds editsPerTurn{8};

bool isVerseNumberOfAKey(int verse) {
    return verse >= 1 && verse <= highestChapterOrVerse;
}

/// The text type of an entry of a text export, or none for any other entry.
std::optional<QString> textTypeOfEntry(const ZipEntry& entry) {
    if (!entry.isRegularFile()) {
        return std::nullopt;
    }
    const auto path = containedEntryPath(entry.name);
    if (!path || !path->endsWith(u".usfm"_s, Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const QStringList parts = path->split(u'/');
    if (parts.size() < 2) {
        return std::nullopt;
    }
    const QString& folder = parts[parts.size() - 2];
    if (folder == u"backTranslation") {
        return backTranslationTextType.toString();
    }
    if (folder == u"transcription") {
        return transcriptionTextType.toString();
    }
    return std::nullopt;
}

bool isExportDay(QStringView piece) {
    static const Pattern day(uR"(^\d{4}-\d{2}-\d{2}$)");
    return day.hasMatch(piece.toString());
}

/// The text type of a lone USFM file of a text export, which an export of one book and one type
/// is: its name gives the type's label, as the interface language of the export shows it, before
/// the day of the export. The day is the last one the name holds, as the project's own name may
/// look like one.
std::optional<QString> textTypeOfLoneFile(const QString& path) {
    const QFileInfo file(path);
    if (file.suffix().compare(u"usfm"_s, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const QStringList pieces = file.completeBaseName().split(u'_');
    const auto day = std::find_if(pieces.crbegin(), pieces.crend(), isExportDay);
    if (day == pieces.crend() || std::next(day) == pieces.crend()) {
        return std::nullopt;
    }
    const QString& label = *std::next(day);
    for (const QStringView type : {backTranslationTextType, transcriptionTextType}) {
        if (label == exportNamePart(type.toString())) {
            return type.toString();
        }
    }
    for (const InterfaceLanguage& language : interfaceLanguages()) {
        const AppLocalizations words(language);
        if (label == exportNamePart(words.backTranslationLabel())) {
            return backTranslationTextType.toString();
        }
        if (label == exportNamePart(words.transcriptionLabel())) {
            return transcriptionTextType.toString();
        }
    }
    return std::nullopt;
}

QSet<QString> typesOf(const ZipReader& archive) {
    QSet<QString> types;
    for (const ZipEntry& entry : archive.entries()) {
        if (auto type = textTypeOfEntry(entry)) {
            types.insert(*type);
        }
    }
    return types;
}

/// A file saved in another encoding would bring other letters in the place of those outside
/// ASCII, over the texts that the takes hold.
QString usfmText(const QByteArray& bytes, const QString& entryName) {
    auto text = decodeUtf8Text(bytes);
    if (!text) {
        throw ZipError("The entry " + entryName.toStdString() + " is not UTF-8 text.");
    }
    return std::move(*text);
}

/// `left` is what the export's files read so far leave of the bounds, verses left out included.
void appendVerses(QList<ImportedVerseText>& verses, UsfmReadBounds& left, const QString& type,
                  QStringView usfm) {
    // The whole export is bounded, as its files add up: each may hold only part of the text. A
    // verse without words, or a marker without a verse, costs as much to read as any other.
    const UsfmVerses read = readUsfmVerses(usfm, left);
    if (read.isCut) {
        throw ArchiveBoundsError(
            "A text export holds more verses or markers than an import takes in.");
    }
    left.mostVerses -= read.verses.size();
    left.mostMarkers -= read.markers;
    for (const UsfmVerse& found : read.verses) {
        const CitedVerses& cited = found.cited;
        // A verse's text is one line, as the export writes it, and a control character in it
        // would be an invisible part of the draft, kept and sent on with it.
        QString text = flattenVerseText(printableLine(found.text)).remove(u'\\');
        if (text.isEmpty() || !cited.book || !isBookNumber(*cited.book) || !cited.chapter) {
            continue;
        }
        // A bridge into another chapter has no marker that the export would have written it from.
        if (cited.endChapter && *cited.endChapter != *cited.chapter) {
            continue;
        }
        // A number that a verse key cannot hold would stand for a verse of another chapter.
        if (!isVerseNumberOfAKey(cited.verse) ||
            (cited.endVerse && !isVerseNumberOfAKey(*cited.endVerse))) {
            continue;
        }
        // Refused whole, before any take is changed, rather than cut or left out: either would
        // store less than the file says without a word.
        if (text.size() > maxImportedVerseTextLength) {
            throw ArchiveBoundsError("A verse's text is longer than an import takes in.");
        }
        verses.append({.textType = type,
                       .book = *cited.book,
                       .chapter = *cited.chapter,
                       .verse = cited.verse,
                       .endVerse = cited.endVerse,
                       .text = std::move(text)});
    }
}

} // namespace

bool UsfmTextImportService::isTextExport(const QString& path) {
    return !textTypesIn(path).isEmpty();
}

QSet<QString> UsfmTextImportService::textTypesIn(const QString& path) {
    if (const auto type = textTypeOfLoneFile(path)) {
        return QFileInfo(path).isFile() ? QSet{*type} : QSet<QString>();
    }
    try {
        const ZipReader archive(path, textExportBounds.maxEntries);
        validateToolExportBounds(archive, textExportBounds);
        return typesOf(archive);
    } catch (const std::exception&) {
        return {};
    }
}

QList<ImportedVerseText> UsfmTextImportService::readTextExport(const QString& path) {
    QList<ImportedVerseText> verses;
    UsfmReadBounds left;
    if (const auto type = textTypeOfLoneFile(path)) {
        appendVerses(verses, left, *type, usfmText(readFile(path, maxUsfmFileBytes), path));
        return verses;
    }
    ZipReader archive(path, textExportBounds.maxEntries);
    validateToolExportBounds(archive, textExportBounds);
    for (const ZipEntry& entry : archive.entries()) {
        if (const auto type = textTypeOfEntry(entry)) {
            appendVerses(verses, left, *type,
                         usfmText(archive.read(entry, maxUsfmFileBytes), entry.name));
        }
    }
    return verses;
}

QCoro::Task<UsfmTextImportResult> UsfmTextImportService::importTextExport(OrvelAppState& state,
                                                                          QString path) {
    // The store may be gone with its application by the time the file is read.
    const QList<ImportedVerseText> verses =
        co_await guarded(&state, offThreadInBackground([path] { return readTextExport(path); }));
    const Project* active = state.projects().activeProject();
    if (!active) {
        co_return UsfmTextImportResult{};
    }
    // Placed where the takes are once the file is read, so that no edit made meanwhile is
    // overwritten; off the window's thread, as a whole Bible's takes take a while to place.
    const UsfmTextPlacement placement = co_await guarded(
        &state, offThreadInBackground(
                    [project = *active, takes = state.takes().takesInProject(active->id), verses] {
                        return placeImportedVerseTexts(project, takes, verses);
                    }));
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    for (const PlacedVerseTextEdit& placed : placement.edits) {
        if (sinceTurn.elapsed() >= editsPerTurn.count()) {
            co_await guarded(&state, state.windowTurn());
            sinceTurn.restart();
        }
        // The window has had its turns since the texts were placed, and a take may have been
        // edited in them. A take deleted in a turn takes no text.
        const auto current = state.takes().recordingById(placed.takeId);
        if (!current) {
            continue;
        }
        if (const auto edit = carryPlacedVerseTexts(placed, current->verseMarkers)) {
            state.takes().setRecordingVerseText(placed.takeId, *edit);
        }
    }
    co_return placement.result;
}

} // namespace orvel
