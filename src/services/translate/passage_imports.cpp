/*
 * Brings picked files into the selected passage: audio as a new take, images as references, and
 * label tracks as the section markers of an existing take. Audio and image imports share one flag
 * through `runAlone`, so that one runs at a time; marker imports run beside it. Results and
 * failures go out as signals, and a pick that yields no path ends its import without a failure
 * notice.
 */
#include "services/translate/passage_imports.h"

#include "models/verse_text/section_markers.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/images/image_store.h"
#include "providers/orvel_app_state.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/recording/audio_import.h"
#include "services/translate/take_filing.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/text.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(importLog, "orvel.translate.imports")

constexpr qint64 maxLabelTrackBytes = 1'000'000;
/// Far more sections than any passage has. A longer list is no label track of a passage, and
/// storing it would hold up the window for seconds.
constexpr qsizetype maxLabelTrackMarkers = 10'000;

/// None for a file that is no text, or no label track of a passage. A section that starts at or
/// after the end of the take belongs to a longer recording, of which the file was made: it would
/// mark no audio here, so it is left out.
std::optional<QList<TranslationVerseMarker>>
readLabelTrack(const QString& path, const QString& indexReference, qint64 durationMs) {
    // A file that cannot be read within the size limit and one that is not UTF-8 both end as none,
    // which the caller reports as a failure rather than as an empty list.
    const auto bytes = tryReadFile(path, maxLabelTrackBytes);
    const auto text = bytes ? decodeUtf8(*bytes) : std::nullopt;
    if (!text) {
        return std::nullopt;
    }
    auto markers = parseSectionMarkers(*text, indexReference).markers;
    if (markers.size() > maxLabelTrackMarkers) {
        return std::nullopt;
    }
    // Without a known length there is nothing to compare with, so every marker stays.
    if (durationMs <= 0) {
        return markers;
    }
    QList<TranslationVerseMarker> inTake;
    // In a take of 60000 ms a marker at 59999 stays and one at 60000 goes. If all go, the list is
    // empty but not none, and the user hears that no markers were found.
    std::ranges::copy_if(markers, std::back_inserter(inTake), [durationMs](const auto& marker) {
        return marker.positionMs < durationMs;
    });
    return inTake;
}

} // namespace

PassageImports::PassageImports(OrvelAppState& state, const RecordingServices& services,
                               FileDialogs& dialogs, TakeFiling& filing,
                               ImageAttachmentService& images)
    : _state(state), _services(services), _dialogs(dialogs), _filing(filing), _images(images) {}

QCoro::Task<> PassageImports::importAudio() {
    return runAlone([this] { return convertPickedAudio(); });
}

QCoro::Task<> PassageImports::importImages(ImageAttachmentService::Cropper crop) {
    return runAlone([this, crop = std::move(crop)] { return attachPickedImages(crop); });
}

QCoro::Task<> PassageImports::runAlone(std::function<QCoro::Task<>()> start) {
    // The exchange tests and sets the flag in one step, before the first wait. A second call finds
    // it set and leaves without a signal, and without clearing the flag of the import under way.
    if (std::exchange(_importing, true)) {
        co_return;
    }
    emit importingChanged();
    try {
        co_await guarded(this, start());
    } catch (const SaveException& error) {
        // The take is listed all the same, and the shell tells that saving is being retried.
        qCWarning(importLog) << error.what();
    } catch (const std::exception& error) {
        qCWarning(importLog) << "An import failed:" << error.what();
        emit noticed(ImportNotice::failed);
    }
    // Reached after a caught exception too, so a failed import does not block the next one.
    _importing = false;
    emit importingChanged();
}

QCoro::Task<std::optional<QString>> PassageImports::pickOneFile(QStringList extensions) {
    const PickedFiles picked = co_await guarded(
        this, _dialogs.pickFilesSafely(extensions.isEmpty() ? PickOptions()
                                                            : pickExtensionFilter(extensions)));
    if (picked.notOnDevice) {
        emit noticed(ImportNotice::notOnDevice);
    }
    co_return picked.singlePath();
}

QCoro::Task<> PassageImports::convertPickedAudio() {
    const auto path = co_await guarded(this, pickOneFile(importableAudioExtensions()));
    // Checked again after the dialog, whose filter alone is not relied on.
    if (path && !isImportableAudioPath(*path)) {
        emit noticed(ImportNotice::failed);
        co_return;
    }
    // Read once the dialog has closed and kept through the conversion, so a change of selection
    // meanwhile does not move the take to another passage.
    const auto destination = selectedDestination(_state);
    if (!path || !destination) {
        co_return;
    }
    // The same id goes to the conversion, the stored take and the signal, so it is drawn before
    // any of them.
    const QString id = _filing.newTakeId();
    const QString folder =
        QDir(_services.folders.orvelApplicationSupportDirectory()).filePath(recordingsFolderName);
    std::optional<ImportedAudio> audio;
    try {
        audio = co_await guarded(this, importAudioFileToM4a(_services.ffmpeg, {*path, folder, id}));
    } catch (const std::exception&) {
        // An exception travels whole to the listener, while a conversion that returns nothing
        // gives only the general notice.
        emit conversionFailed(std::current_exception());
        co_return;
    }
    if (!audio) {
        emit noticed(ImportNotice::failed);
        co_return;
    }
    co_await guarded(
        this, _filing.storeImported(id, *destination, *audio, QFileInfo(*path).completeBaseName()));
    emit audioImported(id);
}

QCoro::Task<> PassageImports::attachPickedImages(ImageAttachmentService::Cropper crop) {
    // Taken before the picker opens, unlike for audio: without a passage there is nothing to pick
    // for.
    const auto destination = selectedDestination(_state);
    if (!destination) {
        co_return;
    }
    const QList<ImageAsset> images =
        co_await guarded(this, _images.pickAndImport(
                                   crop, [this] { emit noticed(ImportNotice::notOnDevice); },
                                   [this] { emit noticed(ImportNotice::failed); }));
    for (const ImageAsset& image : images) {
        _state.images().addImageReference(
            {.projectId = destination->projectId,
             .referenceId =
                 passageImageReferenceId(destination->indexReference, destination->pericopeId),
             .image = image});
    }
    if (!images.isEmpty()) {
        emit noticed(ImportNotice::imageAdded);
    }
}

QCoro::Task<> PassageImports::importSectionMarkers(QString takeId) {
    const auto path = co_await guarded(this, pickOneFile({}));
    if (!path) {
        co_return;
    }
    const auto take = _state.takes().recordingById(takeId);
    const QString reference = take ? take->indexReference : QString();
    const qint64 durationMs = take ? take->durationMs : 0;
    // Reading and parsing run on a worker, which gets copies of the values and touches no store.
    const auto markers = co_await guarded(this, offThread([path, reference, durationMs] {
                                              return readLabelTrack(*path, reference, durationMs);
                                          }));
    // Looked up again, as its texts may have changed while the file was read.
    const auto current = _state.takes().recordingById(takeId);
    if (markers && markers->isEmpty()) {
        emit noticed(ImportNotice::noMarkersFound);
    } else if (markers && current &&
               _state.takes().setRecordingMarkers(takeId,
                                                  withTextsOf(*markers, current->verseMarkers))) {
        emit markersImported(static_cast<int>(markers->size()));
    } else {
        emit noticed(ImportNotice::failed);
    }
}

} // namespace orvel
