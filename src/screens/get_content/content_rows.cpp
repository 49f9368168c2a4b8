/*
 * Turns sections of indexed entries into one flat list of header, book and total rows, and works
 * out the text and audio controls those rows show. The work has two stages: outline() lays out the
 * rows, with headers carrying only what their placement needs, and complete() later fills in one
 * header by walking its section's entries. Book rows are finished already in the first stage. Both
 * stages read the input the builder keeps, while live progress comes from the optional activity
 * pointer, so a header reflects the moment it is completed. The free helpers hold no state and
 * return plain values.
 */
#include "screens/get_content/content_rows.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/content/catalog_rules.h"
#include "services/content/labels/bundle_label.h"
#include "utils/literals.h"

#include <algorithm>

namespace orvel {
namespace {

// Such entries have no text to fetch, so bookRow puts their main download in the audio slot and
// leaves the text slot empty.
bool isStandaloneMedia(ContentType type) {
    const BundleArtifactKind kind = primaryArtifactKind(type);
    return kind == BundleArtifactKind::images || kind == BundleArtifactKind::video;
}

// The switch has no default; text breaks out to the last return, which also serves as the
// fallback.
QString downloadAllLabel(ContentType type, const AppLocalizations& l10n) {
    switch (primaryArtifactKind(type)) {
    case BundleArtifactKind::images:
        return l10n.downloadAllImages();
    case BundleArtifactKind::video:
        return l10n.downloadAllVideos();
    case BundleArtifactKind::audio:
        return l10n.downloadAllAudio();
    case BundleArtifactKind::text:
        break;
    }
    return l10n.downloadAllText();
}

// Goes by the catalogue's file count, not by what is cached.
bool hasAudio(const IndexedEntry& entry) {
    return entry.entry.audioFileCount > 0;
}

// State of one entry's audio. An entry whose audio can't be judged has no value here at all:
// audioStateOf gives nullopt instead.
enum class AudioState { notCached, downloading, cached };

// Nullopt means no audio control can be driven: no activity, no media cache, or an entry without
// audio. Callers rely on a value implying a non-null activity, as bookRow dereferences it on that
// ground.
std::optional<AudioState> audioStateOf(const IndexedEntry& entry, const ContentActivity* activity) {
    if (!activity || !activity->hasMediaCache() || !hasAudio(entry)) {
        return std::nullopt;
    }
    // Busy is tested before cached, so audio being fetched shows as downloading whatever the cache
    // reports.
    if (activity->isAudioBusy(entry.entry)) {
        return AudioState::downloading;
    }
    return activity->isAudioFullyCached(entry.entry.id) ? AudioState::cached
                                                        : AudioState::notCached;
}

// Without activity the answer is nullopt, the same as for an entry that isn't downloading. A value
// of 0 is different: the download exists but has made no progress yet.
std::optional<double> downloadProgressOf(const IndexedEntry& entry,
                                         const ContentActivity* activity) {
    return activity ? activity->downloadProgress(entry.entry.id) : std::nullopt;
}

// An expandable section counts its books, so 3 of 10 books present gives the "3 of 10" form. Any
// other section only tells whether something is here, with the bytes its present entries occupy.
QString onDeviceSubtitle(const ContentSection& section, const AppLocalizations& l10n) {
    if (section.isExpandable()) {
        const auto here = std::count_if(section.books.begin(), section.books.end(),
                                        [](const IndexedEntry* entry) { return entry->onDevice; });
        return l10n.onDeviceOfTotal(static_cast<int>(here), static_cast<int>(section.books.size()));
    }
    bool anyHere = false;
    qint64 occupied = 0;
    for (const IndexedEntry* entry : section.entries) {
        if (entry->onDevice) {
            anyHere = true;
            occupied += entry->occupiedBytes;
        }
    }
    if (!anyHere) {
        return l10n.notOnThisDevice();
    }
    // Entries can be on the device with no occupied bytes recorded; the size is then left out
    // rather than shown as zero.
    return occupied == 0 ? l10n.onThisDevice()
                         : l10n.onThisDevice() + u" · "_s + isolated(formatContentBytes(occupied));
}

/// The text control of one book.
Affordance entryAffordance(const IndexedEntry& entry, const QString& defaultTooltip, bool online,
                           const ContentActivity* activity, const AppLocalizations& l10n) {
    // The real size on disk wins once known; an entry occupying 0 bytes falls back to the size in
    // the catalogue.
    const qint64 size = entry.occupiedBytes > 0 ? entry.occupiedBytes : entry.entry.sizeBytes;
    Affordance affordance{.sizeText = formatContentBytes(size),
                          .typeIcon = artifactIcon(entry.entry.contentType),
                          .online = online};
    // The order of the tests sets precedence. An entry with an update may also be on the device,
    // so testing for that first would show it as done and hide the update.
    if (entry.status == BundleStatus::updateAvailable) {
        affordance.isUpgrade = true;
        affordance.state = online ? AffordanceState::available : AffordanceState::offline;
        affordance.isTappable = online;
        affordance.tooltip = l10n.updateAvailable();
        return affordance;
    }
    if (const auto progress = downloadProgressOf(entry, activity)) {
        affordance.state = AffordanceState::downloading;
        // A download at 0 gets no value, which makes the ring spin instead of standing empty; 0.4
        // is passed on as it is.
        affordance.progress = *progress > 0 ? progress : std::nullopt;
        affordance.tooltip = l10n.downloading();
        return affordance;
    }
    // isTappable keeps its default of false here and while downloading, so the control only
    // informs.
    if (entry.onDevice || entry.status == BundleStatus::installed) {
        affordance.state = AffordanceState::done;
        affordance.tooltip = l10n.availableOfflineTooltip();
        return affordance;
    }
    affordance.state = online ? AffordanceState::available : AffordanceState::offline;
    affordance.isTappable = online;
    affordance.tooltip = defaultTooltip;
    return affordance;
}

// Only the notCached state can be tapped, and only online. The size is the catalogue's audio size
// in every state.
Affordance audioAffordance(const IndexedEntry& entry, AudioState state, bool online,
                           const ContentActivity& activity, const AppLocalizations& l10n) {
    Affordance affordance{.sizeText = formatContentBytes(entry.entry.audioSizeBytes),
                          .typeIcon = Icon::Headphones,
                          .online = online};
    switch (state) {
    case AudioState::cached:
        affordance.state = AffordanceState::done;
        affordance.tooltip = l10n.audioDownloaded();
        break;
    case AudioState::downloading:
        affordance.state = AffordanceState::downloading;
        affordance.progress = activity.audioProgress(entry.entry.id);
        // Same rule as for text: no progress yet means a spinning ring, so a value of 0 is
        // dropped.
        if (affordance.progress && *affordance.progress <= 0) {
            affordance.progress.reset();
        }
        affordance.tooltip = l10n.audioDownloading();
        break;
    case AudioState::notCached:
        affordance.state = online ? AffordanceState::available : AffordanceState::offline;
        affordance.isTappable = online;
        affordance.tooltip = l10n.downloadAudio();
        break;
    }
    return affordance;
}

// Fills up to two control slots. An entry without audio uses one: text for text content, audio for
// images or video. An entry with audio gets the text control, plus an audio control when its audio
// state is known.
ContentRow bookRow(const ContentSection& section, const IndexedEntry& entry,
                   const ContentRowsInput& input, const AppLocalizations& l10n) {
    const ContentActivity* activity = input.activity;
    const ContentType type = entry.entry.contentType;
    // The section id is part of the key, so an entry listed in two sections still gets two
    // distinct keys, such as "a/7" and "b/7".
    ContentRow row{.kind = ContentRowKind::book,
                   .key = section.id + u'/' + entry.entry.id,
                   .sectionId = section.id,
                   .entryId = entry.entry.id,
                   .title = entry.bookLabel,
                   .hasMore = input.canRemove && isEntryRemovable(entry, activity),
                   .isHighlighted = input.highlightedBook == entry.entry.bookNumber};
    const auto audioState = audioStateOf(entry, activity);
    if (!hasAudio(entry)) {
        if (!isStandaloneMedia(type)) {
            row.text = entryAffordance(entry, l10n.getContent(), input.online, activity, l10n);
        }
    } else {
        row.text = entryAffordance(entry, l10n.downloadText(), input.online, activity, l10n);
    }
    // Without an audio state there is no audio control, except that images and video show their
    // own download in this slot.
    if (!hasAudio(entry) || !audioState) {
        if (isStandaloneMedia(type)) {
            row.audio = entryAffordance(entry, l10n.getContent(), input.online, activity, l10n);
        }
    } else {
        row.audio = audioAffordance(entry, *audioState, input.online, *activity, l10n);
    }
    return row;
}

// Nullopt leaves the header without an audio control: there is no media cache to download into, or
// no entry of the section has audio.
std::optional<Affordance> sectionAudio(const ContentSection& section, const ContentRowsInput& input,
                                       const AppLocalizations& l10n) {
    const ContentActivity* activity = input.activity;
    if (!activity || !activity->hasMediaCache()) {
        return std::nullopt;
    }
    // Only entries with audio are counted, since this total is the divisor of the progress and the
    // target for "all cached".
    int withAudio = 0;
    qint64 bytes = 0;
    for (const IndexedEntry* entry : section.entries) {
        if (hasAudio(*entry)) {
            ++withAudio;
            bytes += entry->entry.audioSizeBytes;
        }
    }
    if (withAudio == 0) {
        return std::nullopt;
    }
    const QString sizeText = formatContentBytes(bytes);
    // Progress is asked only of a running section's entries: every build of the list asks this
    // of every section.
    const bool running = activity->isSectionAudioRunning(section.id);
    int cached = 0;
    double progressSum = 0;
    for (const IndexedEntry* entry : section.entries) {
        if (!hasAudio(*entry)) {
            continue;
        }
        // A cached entry counts as a full 1 and the others add their fraction. With 4 audio
        // entries, 2 cached and one at 0.5, the sum is 2.5 and the ring shows 0.625.
        if (activity->isAudioFullyCached(entry->entry.id)) {
            ++cached;
            progressSum += 1;
        } else if (running) {
            progressSum += activity->audioProgress(entry->entry.id).value_or(0);
        }
    }
    // A running section shows the ring even if every file is already cached; the aggregate state
    // applies only once the run has ended.
    if (running) {
        const double progress = progressSum / static_cast<double>(withAudio);
        return Affordance{.state = AffordanceState::downloading,
                          .sizeText = sizeText,
                          .typeIcon = Icon::Headphones,
                          .progress = progress > 0 ? std::optional(progress) : std::nullopt,
                          .online = input.online,
                          .tooltip = l10n.audioDownloading()};
    }
    return aggregateAffordance(l10n.downloadAllAudio(), l10n.audioDownloaded(), cached, withAudio,
                               sizeText, Icon::Headphones, input.online);
}

/// What places a header in the list: its details wait until it is shown.
ContentRow headerOutline(const ContentSection& section, const ContentRowsInput& input) {
    ContentRow row{.kind = ContentRowKind::header,
                   .key = section.id,
                   .sectionId = section.id,
                   .title = section.label,
                   .isExpandable = section.isExpandable(),
                   .isOutline = true};
    // A selected book opens every expandable section and also takes away collapsing, so the rows
    // showing that book can't be folded out of sight.
    row.isExpanded =
        row.isExpandable && (input.selectedBook || input.expandedSections.contains(section.id));
    row.isCollapsible = row.isExpandable && !input.selectedBook;
    return row;
}

// Needs a section with at least one entry: it reads the first one and divides by their number.
// complete() checks this before calling. The first entry's type decides the icon and label for the
// whole section.
void completeHeader(ContentRow& row, const ContentSection& section, const ContentRowsInput& input,
                    const AppLocalizations& l10n) {
    const ContentActivity* activity = input.activity;
    const ContentType type = section.entries.first()->entry.contentType;
    const Icon typeIcon = artifactIcon(type);
    const int total = static_cast<int>(section.entries.size());
    int satisfied = 0;
    bool removable = false;
    bool anyDownloading = false;
    bool busy = false;
    qint64 catalogueBytes = 0;
    qint64 occupiedBytes = 0;
    double progressSum = 0;
    // What is under way is asked once for each entry, and only when anything is: a section may
    // hold hundreds.
    const bool asks = activity && activity->hasWorkUnderWay();
    for (const IndexedEntry* entry : section.entries) {
        satisfied += entry->isSatisfied() ? 1 : 0;
        const auto progress = asks ? downloadProgressOf(*entry, activity) : std::nullopt;
        // Tests whether a progress value exists, not its size, so a download still at 0 counts as
        // busy.
        const bool entryBusy = progress || (asks && activity->isAudioBusy(entry->entry));
        // One idle entry that is on the device, or is media content, makes the section removable,
        // but hasMore below also requires that nothing in the section is busy.
        removable = removable ||
                    (!entryBusy && (entry->onDevice || isMediaContent(entry->entry.contentType)));
        busy = busy || entryBusy;
        catalogueBytes += entry->entry.sizeBytes;
        occupiedBytes += entry->occupiedBytes;
        anyDownloading = anyDownloading || progress;
        // An outdated entry isn't complete even though it is on the device, while one that can't
        // be downloaded is, as otherwise the progress could never reach 1.
        const bool complete = entry->status != BundleStatus::updateAvailable &&
                              (entry->onDevice || !entry->isDownloadable());
        progressSum += complete ? 1 : progress.value_or(0);
    }
    const bool running = activity && activity->isSectionRunning(section.id);
    busy = busy || running || (activity && activity->isSectionAudioRunning(section.id));
    // While something is still to fetch the size is the catalogue's total for all entries, not the
    // remainder; once all are satisfied it is what they occupy on disk.
    const QString sizeText = formatContentBytes(satisfied < total ? catalogueBytes : occupiedBytes);

    row.subtitle = onDeviceSubtitle(section, l10n);
    row.hasMore = input.canRemove && removable && !busy;
    // A single entry downloading by itself is enough for the ring, without a section run.
    if (running || anyDownloading) {
        const bool paused = activity && activity->isSectionPaused(section.id);
        // Averages over all entries, not just those downloading. With 4 entries, one complete and
        // one at 0.5, this is 1.5 / 4 = 0.375.
        const double progress = progressSum / total;
        row.text = Affordance{.state = AffordanceState::downloading,
                              .sizeText = sizeText,
                              .typeIcon = typeIcon,
                              .progress = progress > 0 ? std::optional(progress) : std::nullopt,
                              .glyph = paused ? Icon::PlayArrow : Icon::Pause,
                              .isTappable = true,
                              .online = input.online,
                              .tooltip = paused ? l10n.resumeTooltip() : l10n.pauseTooltip()};
    } else {
        row.text = aggregateAffordance(downloadAllLabel(type, l10n), l10n.availableOfflineTooltip(),
                                       satisfied, total, sizeText, typeIcon, input.online);
    }
    row.audio = sectionAudio(section, input, l10n);
    // Clearing the flag makes a second complete() on this row return at once, so the controls
    // aren't worked out again.
    row.isOutline = false;
}

} // namespace

// Text, and any kind not handled above it, ends at the article icon.
Icon artifactIcon(ContentType type) {
    switch (primaryArtifactKind(type)) {
    case BundleArtifactKind::images:
        return Icon::Image;
    case BundleArtifactKind::video:
        return Icon::Movie;
    case BundleArtifactKind::audio:
        return Icon::Headphones;
    case BundleArtifactKind::text:
        break;
    }
    return Icon::Article;
}

// With 5 of 5 satisfied the control is done and can't be tapped; 3 of 5 is partial; 0 of 5 is
// available or offline.
Affordance aggregateAffordance(const QString& label, const QString& doneTooltip, int satisfied,
                               int total, const QString& sizeText, Icon typeIcon, bool online) {
    Affordance affordance{.sizeText = sizeText, .typeIcon = typeIcon, .online = online};
    // Requiring total >= 1 keeps an empty set from counting as done through 0 >= 0.
    if (total >= 1 && satisfied >= total) {
        affordance.state = AffordanceState::done;
        affordance.tooltip = doneTooltip;
        return affordance;
    }
    affordance.tooltip = label;
    affordance.isTappable = online;
    // Partial is kept offline too, where only isTappable and online tell that nothing can be
    // fetched.
    if (satisfied > 0) {
        affordance.state = AffordanceState::partial;
    } else {
        affordance.state = online ? AffordanceState::available : AffordanceState::offline;
    }
    return affordance;
}

// Copies the input, the sections and the texts, so the caller's section list may change
// afterwards; input.sections must not be null. The entries the sections point to and the activity
// are not copied and must outlive the builder.
ContentRowBuilder::ContentRowBuilder(const ContentRowsInput& input, const AppLocalizations& l10n)
    : _input(input), _sections(*input.sections), _l10n(l10n) {
    // The copied pointer still refers to the caller's list, so it is turned to the builder's own.
    // A memberwise copy of the builder would point into the source object, hence the deleted copy
    // operations.
    _input.sections = &_sections;
}

QList<ContentRow> ContentRowBuilder::outline() const {
    QList<ContentRow> rows;
    for (const ContentSection& section : _sections) {
        // An empty section gets no row. This also keeps headers that completeHeader couldn't
        // handle out of the list.
        if (section.entries.isEmpty()) {
            continue;
        }
        rows.append(headerOutline(section, _input));
        if (!rows.last().isExpanded) {
            continue;
        }
        for (const IndexedEntry* entry : section.books) {
            rows.append(bookRow(section, *entry, _input, _l10n));
        }
        // Set after the loop, when the last row added is the section's final book.
        rows.last().endsSection = true;
    }
    if (_input.bytesOnDevice > 0) {
        rows.append(
            {.kind = ContentRowKind::total,
             .key = u"total"_s,
             .title = _l10n.totalOnThisDevice(isolated(formatContentBytes(_input.bytesOnDevice)))});
    }
    return rows;
}

// Book and total rows are never in outline, so they pass through untouched and callers needn't
// check the kind.
void ContentRowBuilder::complete(ContentRow& row) const {
    if (!row.isOutline) {
        return;
    }
    // The index is built on the first header and then reused, which is valid because the sections
    // don't change after construction. It is filled from a const method without a lock, so calls
    // on one builder must not overlap between threads. If two sections share an id, the later one
    // is found.
    if (_sectionsById.isEmpty()) {
        for (qsizetype at = 0; at < _sections.size(); ++at) {
            _sectionsById.insert(_sections.at(at).id, at);
        }
    }
    const auto found = _sectionsById.constFind(row.sectionId);
    if (found != _sectionsById.cend() && !_sections.at(*found).entries.isEmpty()) {
        completeHeader(row, _sections.at(*found), _input, _l10n);
    }
}

// False means completeHeader skips asking about each entry's download and audio, as it relies on
// the same activity check.
bool ContentRowBuilder::mayBeBusy() const {
    return _input.activity && _input.activity->hasWorkUnderWay();
}

// For callers that want the full list at once: it pays for every header's details, where a list on
// screen can complete only the headers it shows.
QList<ContentRow> buildContentRows(const ContentRowsInput& input, const AppLocalizations& l10n) {
    const ContentRowBuilder builder(input, l10n);
    QList<ContentRow> rows = builder.outline();
    for (ContentRow& row : rows) {
        builder.complete(row);
    }
    return rows;
}

} // namespace orvel
