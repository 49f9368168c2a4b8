/*
 * Draws the places that can hold downloaded content, and runs the reading, choosing and moving
 * behind them. The flows are coroutines that leave their results in fields, and rebuild() makes
 * the controls anew from those; only the figures of a running move change in place. A generation
 * number lets a newer read overrule an older one, and controlsBusy() keeps actions from
 * overlapping. A move may also be started elsewhere, so the shared activity is heard beside the
 * section's own move. The location service is made after an interrupted move had its chance to be
 * resolved, and until then the actions return at once.
 */
#include "views/resource_storage/resource_storage_section.h"

#include "l10n/display_text.h"
#include "services/system/phone_limits.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/snack_bar.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>

namespace orvel {
namespace {

// Either slash counts on every platform, so a path with backslashes breaks after them too.
bool isPathSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

/// A folder as a sentence shows it: left to right also inside a right-to-left sentence, and broken
/// only after a separator. Broken after a hyphen or a space inside a name, the line would end in
/// that character, which a right-to-left sentence puts at the far end.
QString folderInSentence(const QString& folder) {
    // Neither character is visible: the first forbids a line break where it stands, the second
    // allows one. The result is for display only, since with them in it the text no longer names
    // the folder on disk.
    constexpr QChar wordJoiner(0x2060);
    constexpr QChar zeroWidthSpace(0x200B);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, folder);
    QString shown;
    for (qsizetype index = 0; index < folder.size(); ++index) {
        shown += folder[index];
        if (index + 1 == folder.size()) {
            break;
        }
        // The gap after the character just added. The finder works on the untouched folder, so the
        // marks put into the shown text do not shift its positions.
        breaks.setPosition(index + 1);
        // In "my files/a" the space would allow a break, so a word joiner follows it; the slash
        // gets a zero width space only where the finder would not break anyway.
        if (isPathSeparator(folder[index])) {
            if (!breaks.isAtBoundary()) {
                shown += zeroWidthSpace;
            }
        } else if (breaks.isAtBoundary()) {
            shown += wordJoiner;
        }
    }
    return isolatedFileName(shown);
}

Q_LOGGING_CATEGORY(logStorage, "orvel.resource_storage")

/// A folder that the user chose is a folder, whatever drive it is on; only a volume that the
/// system reports as removable is a card.
Icon placeIcon(ResourceStorageKind kind) {
    switch (kind) {
    case ResourceStorageKind::internal:
        return Icon::Computer;
    case ResourceStorageKind::removable:
        return Icon::SdCard;
    case ResourceStorageKind::custom:
        return Icon::Folder;
    }
    // Reached only by a value that the cases above do not name.
    return Icon::Folder;
}

// Also the least width of Stop, so that its tap area is never narrower than it is high.
constexpr int actionHeight = 48;
/// Turns of the event loop that a rebuilt section waits for its controls to show.
constexpr int keyboardTries = 3;
constexpr double headingSpacing = 0.4;

/// As the sentences that name a file show it.
QString fileNameOf(const std::optional<QString>& path) {
    // Drops the folders: "/a/b/c.zip" is named as "c.zip".
    return path ? isolatedFileName(QFileInfo(*path).fileName()) : QString();
}

// Set apart: it goes into sentences, whose right-to-left text would turn "2 KB" around.
QString bytesText(std::optional<qint64> bytes) {
    // An unknown size shows as an ellipsis, so that it cannot be taken for zero bytes.
    return bytes ? isolated(formatPhoneLimitsBytes(*bytes)) : u"…"_s;
}

Label* smallText(const QString& text, const QColor& color = colors::onSurfaceVariant) {
    return new Label({.text = text, .style = type::bodySmall.colored(color)});
}

/// Counts a read while it runs.
auto readingGuard(const std::shared_ptr<int>& reads) {
    // The guard holds its own share of the counter, so the count can still go down after the
    // section is gone. It is a count and not a flag because reads overlap; isLoading() holds until
    // the last one ends.
    ++*reads;
    return qScopeGuard([reads] { --*reads; });
}

Button* outlinedAction(const QString& text, Icon icon, bool enabled, Callback onTap) {
    return new Button({.text = text,
                       .icon = icon,
                       .kind = ButtonKind::Outlined,
                       .height = actionHeight,
                       .fullWidth = true,
                       .enabled = enabled,
                       .onTap = std::move(onTap)});
}

} // namespace

std::optional<QString> migrationNoticeFor(const AppLocalizations& l10n,
                                          const ResourceMigrationOutcome& outcome) {
    switch (outcome.status) {
    case ResourceMigrationStatus::succeeded:
        return l10n.resourceStorageMoveSucceeded();
    case ResourceMigrationStatus::refusedSpace:
        return l10n.resourceStorageMoveNeedsSpace(bytesText(outcome.requiredBytes),
                                                  bytesText(outcome.availableBytes));
    case ResourceMigrationStatus::refusedFileTooLarge:
        return l10n.resourceStorageMoveFileTooLarge(bytesText(outcome.requiredBytes),
                                                    fileNameOf(outcome.detail));
    case ResourceMigrationStatus::refusedConflict:
        return l10n.resourceStorageMoveConflict();
    case ResourceMigrationStatus::refusedInsideContent:
        return l10n.resourceStorageMoveInsideContent();
    case ResourceMigrationStatus::cancelled:
    case ResourceMigrationStatus::interrupted:
        return std::nullopt;
    case ResourceMigrationStatus::storageFull:
        return l10n.resourceStorageMoveStorageFull();
    case ResourceMigrationStatus::phoneStorageFull:
        return l10n.resourceStorageMovePhoneStorageFull();
    // Storage lost in the deleteSource phase is told as a failed deletion, with the same sentence
    // as deleteFailed below; lost in any other phase, it is told as removed.
    case ResourceMigrationStatus::storageRemoved:
        return outcome.failedPhase == ResourceMigrationPhase::deleteSource
                   ? l10n.resourceStorageMoveDeleteFailed()
                   : l10n.resourceStorageMoveRemoved();
    // Here the detail goes into the sentence as it stands, while for verifyFailed it is a path cut
    // down to the file name. Without a detail both fall back to the sentence of a failed commit.
    case ResourceMigrationStatus::adoptFailed:
        return outcome.detail ? l10n.resourceStorageMoveAdoptFailed(*outcome.detail)
                              : l10n.resourceStorageMoveCommitFailed();
    case ResourceMigrationStatus::verifyFailed:
        return outcome.detail ? l10n.resourceStorageMoveVerifyFailed(fileNameOf(outcome.detail))
                              : l10n.resourceStorageMoveCommitFailed();
    case ResourceMigrationStatus::commitFailed:
        return l10n.resourceStorageMoveCommitFailed();
    case ResourceMigrationStatus::deleteFailed:
        return l10n.resourceStorageMoveDeleteFailed();
    }
    return std::nullopt;
}

// The move takes its parts from _context and not from the parameter, which has been moved from by
// then. This relies on _context being declared before _move in the class.
ResourceStorageSection::ResourceStorageSection(Ui ui, ResourceStorageContext context)
    : _ui(ui),
      _context(std::move(context)),
      _move(std::make_shared<ResourceStorageMove>(_context.activity, _context.makeMigration)) {
    _column = column({});
    setLayout(_column);
    // The activity reports a move wherever it was started, while _move reports the one started
    // here with its own counts. Both fill the same two byte fields.
    connect(&_context.activity, &ResourceMigrationActivity::changed, this,
            &ResourceStorageSection::onMigrationActivity);
    // With the section as context the connection ends with it, even if the move lives on.
    connect(_move.get(), &ResourceStorageMove::progressed, this, [this] {
        _copiedBytes = _move->copiedBytes();
        _totalBytes = _move->totalBytes();
        showProgress();
    });
    // A move may already run when the section opens. The field is set directly and not through
    // setMigrating(), as nothing can be connected to the signal yet; an owner can ask
    // isMigrating() instead.
    if (_context.activity.running()) {
        _migrating = true;
        _copiedBytes = _context.activity.copiedBytes();
        _totalBytes = _context.activity.totalBytes();
    }
    // The controls hold finished texts, so a change of language means making them anew.
    _ui.onLanguage(this, [this](const AppLocalizations&) { rebuild(); });
    // The first read starts a turn of the event loop later, once the constructor has returned. It
    // is left out if the places have come by then, and the timer dies with the section.
    QTimer::singleShot(0, this, [this] {
        if (!_snapshot) {
            launch(loadSnapshot());
        }
    });
}

ResourceStorageSection::~ResourceStorageSection() = default;

// _busy covers what this section does, from the tap until its flow ends; the activity covers a
// move started anywhere. Asked when a control is made, to disable it, and again when an action
// begins, since the state may have changed after the control was drawn.
bool ResourceStorageSection::controlsBusy() const {
    return _busy || _context.activity.running();
}

QString ResourceStorageSection::formatBytes(std::optional<qint64> bytes) const {
    return bytesText(bytes);
}

// Signals only a real change, so the many reports of one move give one signal. The field changes
// first, so a receiver that asks isMigrating() gets the new state.
void ResourceStorageSection::setMigrating(bool migrating) {
    if (_migrating != migrating) {
        _migrating = migrating;
        emit migratingChanged(migrating);
    }
}

// Resolves an interrupted move, lists the places, then has their sizes measured apart. The latest
// call wins: if a second read starts while the first waits, the first holds generation 1, finds 2
// and leaves without touching the fields.
QCoro::Task<> ResourceStorageSection::loadSnapshot() {
    const auto reading = readingGuard(_readsInFlight);
    const int generation = ++_loadGeneration;
    try {
        // Comes ahead of the listing, so that the places are read as the recovery left them. If it
        // fails, that is logged and the places are listed all the same.
        if (_context.recoverInterruptedMove) {
            co_await guarded(this, _context.recoverInterruptedMove());
        }
    } catch (const std::exception& error) {
        qCWarning(logStorage) << "An interrupted move was not resolved:" << error.what();
    }
    // The wait above let the event loop run, so a newer call may have overtaken this one. Each
    // wait on the way to a result is followed by the same check.
    if (generation != _loadGeneration) {
        co_return;
    }
    // Made on first need and kept, so that later reads and the actions work with the same service.
    if (!_service) {
        _service = _context.makeLocation();
    }
    const AppLocalizations& l10n = _ui.l10n();
    const ResourceStorageLabels labels{.internalLabel = l10n.resourceStorageInternalLabel(),
                                       .removableLabel = l10n.resourceStorageRemovableLabel(),
                                       .customLabel = l10n.resourceStorageCustomLabel()};
    try {
        // Asked once for the whole read: the listing and the decision to measure must rest on the
        // same answer, even if a move starts or ends during the wait.
        const bool moving = _context.activity.running();
        // A share of its own keeps the service alive through the wait, should the section go
        // meanwhile. The other flows do the same.
        const auto service = _service;
        ResourceStorageSnapshot snapshot =
            co_await guarded(this, service->loadSnapshot(labels, moving));
        if (generation != _loadGeneration) {
            co_return;
        }
        // Copied and not moved, because the same snapshot goes on to attachConsumedBytes() below.
        _snapshot = snapshot;
        _loading = false;
        rebuild();
        // No sizes are measured during a move; another read follows its end. Otherwise the
        // measuring starts before this read's guard goes, so isLoading() does not drop to false
        // between the two.
        if (!moving) {
            // The sizes of what is stored take a walk of the disk; the places show first.
            launch(attachConsumedBytes(std::move(snapshot), generation));
        }
    } catch (const std::exception& error) {
        qCWarning(logStorage) << "The storage places were not listed:" << error.what();
        // An overtaken read that fails must not end the waiting state of the newer one. Places
        // from an earlier read stay in view; if there are none, only the heading is drawn.
        if (generation == _loadGeneration) {
            _loading = false;
            rebuild();
        }
    }
}

// The second half of a read, under the generation of the first, so any newer loadSnapshot() voids
// its result. It works on its own snapshot because _snapshot may be replaced during the wait. If
// it fails, the places stay as they were listed.
QCoro::Task<> ResourceStorageSection::attachConsumedBytes(ResourceStorageSnapshot snapshot,
                                                          int generation) {
    const auto reading = readingGuard(_readsInFlight);
    try {
        const auto service = _service;
        ResourceStorageSnapshot measured =
            co_await guarded(this, service->attachConsumedBytes(std::move(snapshot)));
        if (generation == _loadGeneration) {
            _snapshot = std::move(measured);
            rebuild();
        }
    } catch (const std::exception& error) {
        qCWarning(logStorage) << "The stored sizes were not measured:" << error.what();
    }
}

// The caller must keep the guard in a named variable, since a dropped one would end the busy state
// at once. Kept in a coroutine it goes on every way out, exceptions included. The std::function
// gives it a type that the header can name, which a bare lambda has not.
QScopeGuard<std::function<void()>> ResourceStorageSection::markBusy() {
    _busy = true;
    rebuild();
    // The flow may end after the sheet closed, when only the work is left to finish.
    return qScopeGuard(std::function<void()>([shown = QPointer(this)] {
        if (shown) {
            shown->_busy = false;
            shown->rebuild();
        }
    }));
}

// Takes the candidate by value: markBusy() makes the tiles anew, and the callback that held the
// candidate may go with its tile.
QCoro::Task<> ResourceStorageSection::selectCandidate(ResourceStorageCandidate candidate) {
    if (controlsBusy() || !_service || candidate.selected || !candidate.writable) {
        co_return;
    }
    const auto idle = markBusy();
    try {
        const auto service = _service;
        co_await guarded(this, service->selectPath(candidate.path));
        // Read again while still busy, so that the controls are enabled only after this read has
        // ended.
        co_await guarded(this, loadSnapshot());
    } catch (const ResourceStorageUnavailableException&) {
        showStorageUnavailableMessage();
    }
}

QCoro::Task<> ResourceStorageSection::pickDesktopLocation() {
    if (controlsBusy() || !_service) {
        co_return;
    }
    const auto idle = markBusy();
    // The service may call back when the section is gone; this pointer is null by then, and the
    // message is dropped.
    const QPointer<ResourceStorageSection> shown(this);
    const auto service = _service;
    const auto chosen = co_await guarded(
        this, service->pickCustomDesktopPath(_ui.l10n().resourceStorageChangeLocation(), [shown] {
            if (shown) {
                shown->showStorageUnavailableMessage();
            }
        }));
    // Without a chosen folder nothing has changed, so the places are not read again.
    if (chosen) {
        co_await guarded(this, loadSnapshot());
    }
}

// Changes no state of the section, so it neither marks it busy nor rebuilds it.
void ResourceStorageSection::revealContentFolder() {
    if (controlsBusy() || !_service || !_snapshot) {
        return;
    }
    _service->revealActiveRoot(*_snapshot, [shown = QPointer(this)](const QString& folder) {
        if (shown) {
            // Long enough to read, or copy, where the folder is.
            shown->_ui.snackBars.show({.text = shown->_ui.l10n().resourceStorageShowFolderFailed(
                                           folderInSentence(folder)),
                                       .icon = Icon::FolderOff,
                                       .duration = SnackBar::untilDismissed,
                                       .hasCloseIcon = true,
                                       .owner = shown.data()});
        }
    });
}

void ResourceStorageSection::showStorageUnavailableMessage() {
    _ui.snackBars.show(_ui.l10n().resourceStorageAbsentCause());
}

// Does without markBusy(), because the busy state, the migrating state and the notice have to
// change together before a single rebuild, at the start as at the end.
QCoro::Task<> ResourceStorageSection::moveTo(ResourceStorageCandidate target) {
    // A copy of the candidate, which stays valid when a read replaces _snapshot during the move.
    const auto selected = _snapshot ? _snapshot->selectedCandidate() : std::nullopt;
    if (controlsBusy() || !_service || !selected ||
        !ResourceStorageMove::canMove(*selected, target)) {
        co_return;
    }
    _busy = true;
    setMigrating(true);
    _notice.reset();
    _noticeSucceeded = false;
    // Clears the figures of an earlier move. With a total of zero the bar shows no value until the
    // first report.
    _copiedBytes = 0;
    _totalBytes = 0;
    const auto move = _move;
    // A QCoro task starts running when it is called, up to its first wait, so the rebuild below
    // draws a move already under way. Only then is its end awaited.
    auto moving = move->run(this, _service, *selected, std::move(target));
    rebuild();
    const ResourceMigrationOutcome outcome = co_await std::move(moving);
    _notice = migrationNoticeFor(_ui.l10n(), outcome);
    _noticeSucceeded = outcome.status == ResourceMigrationStatus::succeeded;
    // Set before the rebuild below, so that addNotice() makes the notice one that readers speak.
    _noticeUnheard = true;
    // Held until here, so that onMigrationActivity() leaves the end of this move to this method.
    _busy = false;
    setMigrating(false);
    rebuild();
    // The place in use and the sizes may differ after a move. The notice is not touched by this
    // read and stays in view.
    co_await guarded(this, loadSnapshot());
}

// Hears a move started here as well as one started elsewhere. At the end _busy tells them apart:
// moveTo() finishes its own, while for the other the places are read again here.
void ResourceStorageSection::onMigrationActivity() {
    const ResourceMigrationActivity& activity = _context.activity;
    if (activity.running()) {
        _copiedBytes = activity.copiedBytes();
        _totalBytes = activity.totalBytes();
        setMigrating(true);
        // Only the figures change while a move runs: the controls stay, and with them the
        // keyboard's place on Stop.
        if (_progress.phase) {
            showProgress();
        } else {
            // The first report of a move started elsewhere finds no progress drawn yet.
            rebuild();
        }
    } else if (_migrating && !_busy) {
        // A move started elsewhere ended.
        setMigrating(false);
        launch(loadSnapshot());
    }
}

void ResourceStorageSection::rebuild() {
    // The controls are made anew, so the keyboard goes back to the one that stands where the one
    // that had it stood, once it is shown: a hidden control takes no focus.
    if (const QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        _keyboardReturnsTo = focused->objectName();
        // Held here meanwhile: the system would hand it on to whatever follows the section.
        setFocus(Qt::OtherFocusReason);
    }
    _column->clear();
    // Emptied so that the progress methods can tell from it whether the progress is drawn; without
    // a move nothing fills it again.
    _progress = {};
    addContent();
    if (_keyboardReturnsTo) {
        QTimer::singleShot(0, this, [this] { returnKeyboard(keyboardTries); });
    }
}

// Runs at most four times for one rebuild, with 3, 2, 1 and 0 tries left, a turn of the event loop
// apart. If no control can take the keyboard by then, the name is kept and the next rebuild()
// tries again.
void ResourceStorageSection::returnKeyboard(int triesLeft) {
    const QWidget* focused = QApplication::focusWidget();
    // Unless it was taken elsewhere meanwhile, it is still held here or on what holds the section.
    if (!_keyboardReturnsTo || (focused && focused != this && !focused->isAncestorOf(this))) {
        _keyboardReturnsTo.reset();
        return;
    }
    // A control that takes focus only by a click does not count, since Tab would not reach it.
    const auto takes = [](const QWidget* widget) {
        return widget && widget->isVisible() && widget->isEnabled() &&
               (widget->focusPolicy() & Qt::TabFocus) != 0;
    };
    // The same control, else Stop while a move runs, else the first control of the section.
    const auto controls = findChildren<QWidget*>();
    // Names outlast a rebuild because they are fixed or made from a place's path. An empty name is
    // not looked up: it would match any control without one.
    const auto same = std::ranges::find_if(controls, [&](const QWidget* widget) {
        return !_keyboardReturnsTo->isEmpty() && widget->objectName() == *_keyboardReturnsTo &&
               takes(widget);
    });
    QWidget* target = same != controls.end() ? *same : nullptr;
    // When a move starts from its button, that button is not drawn again, so the keyboard goes to
    // Stop.
    if (!target && takes(_progress.stop)) {
        target = _progress.stop;
    }
    if (!target) {
        const auto first = std::ranges::find_if(controls, takes);
        target = first != controls.end() ? *first : nullptr;
    }
    if (target) {
        _keyboardReturnsTo.reset();
        target->setFocus(Qt::OtherFocusReason);
    } else if (triesLeft > 0) {
        // The new controls are shown a turn of the event loop after they were made.
        QTimer::singleShot(0, this, [this, triesLeft] { returnKeyboard(triesLeft - 1); });
    }
}

void ResourceStorageSection::addContent() {
    addHeading();
    // True only until the first listing is done or has failed; later reads leave the old places in
    // view until the new ones come.
    if (_loading) {
        _column->add(padded(
            {0, 8, 0, 8},
            new Label({.text = u"…"_s, .style = type::bodyMedium, .align = TextAlign::Center})));
        return;
    }
    const auto selected = _snapshot ? _snapshot->selectedCandidate() : std::nullopt;
    if (!selected) {
        return;
    }
    addPlaces(*_snapshot, *selected);
    // moveTo() sets _migrating before the activity has to run, so either of the two counts.
    const bool moving = _migrating || _context.activity.running();
    if (moving) {
        _column->add(gap(12));
        addProgress();
    }
    addNotice();
    // The move buttons are left out during a move, while the desktop actions stay in place,
    // disabled.
    if (!moving) {
        addMoveActions(*_snapshot, *selected);
    }
    if (_snapshot->isDesktop) {
        addDesktopActions();
    }
}

void ResourceStorageSection::addHeading() {
    _column->add(new Label({.text = _ui.l10n().resourceStorageSection().toUpper(),
                            .style = type::labelSmall.bold().muted().spaced(headingSpacing)}));
    _column->add(gap(8));
}

void ResourceStorageSection::addPlaces(const ResourceStorageSnapshot& snapshot,
                                       const ResourceStorageCandidate& selected) {
    const AppLocalizations& l10n = _ui.l10n();
    if (snapshot.configuredRootAbsent) {
        _column->add(smallText(l10n.resourceStorageAbsentCause()));
        _column->add(gap(8));
    }
    // With several places each gets a tile to choose it by, and a note that switching moves
    // nothing. A single place leaves no choice, so its name and sizes are plain text.
    if (snapshot.candidates.size() > 1) {
        for (const ResourceStorageCandidate& candidate : snapshot.candidates) {
            addCandidateTile(candidate);
        }
        _column->add(gap(4));
        _column->add(smallText(l10n.resourceStorageRecordingsStayInternal() + u'\n' +
                               l10n.resourceStorageSwitchNoMigration()));
        return;
    }
    _column->add(new Label({.text = selected.label, .style = type::titleSmall}));
    _column->add(gap(4));
    _column->add(smallText(l10n.resourceStorageFreeSpace(formatBytes(selected.freeBytes)),
                           colors::onSurface));
    _column->add(smallText(l10n.resourceStorageConsumed(formatBytes(selected.consumedBytes)),
                           colors::onSurface));
}

// The notice comes back on each rebuild until the next move clears it.
void ResourceStorageSection::addNotice() {
    if (!_notice) {
        return;
    }
    _column->add(gap(8));
    auto* notice = smallText(*_notice, _noticeSucceeded ? colors::primary : colors::error);
    notice->setObjectName(u"resourceMigrationNotice"_s);
    // Already spoken, so it returns as a plain label and readers are not interrupted by it again.
    if (!_noticeUnheard) {
        _column->add(notice);
        return;
    }
    // The keyboard may rest far from it, on a control that the move's end made anew: readers
    // speak it as it comes, from a box around it, since a label answers them as text. The places
    // are shown anew once more after a move, and the notice with them, unspoken.
    QWidget* heard = boxed(padded({}, notice));
    makeArrivalAlert(*heard, *_notice);
    // A notice made anew before it showed is still to be heard.
    QTimer::singleShot(0, heard, [this] { _noticeUnheard = false; });
    _column->add(heard);
}

void ResourceStorageSection::addMoveActions(const ResourceStorageSnapshot& snapshot,
                                            const ResourceStorageCandidate& selected) {
    // An unknown size counts as zero here, so the buttons may appear only once
    // attachConsumedBytes() has brought the sizes.
    if (snapshot.candidates.size() <= 1 || selected.consumedBytes.value_or(0) <= 0) {
        return;
    }
    for (const ResourceStorageCandidate& candidate : snapshot.candidates) {
        // With A in use, B writable and C absent, only B gets a button.
        if (candidate.path == selected.path || !candidate.writable || candidate.absent) {
            continue;
        }
        _column->add(gap(8));
        // The callback holds its own copy of the candidate, since a later read replaces the
        // snapshot that this one is part of.
        auto* move =
            outlinedAction(_ui.l10n().resourceStorageMoveTo(candidate.label), Icon::DriveFileMove,
                           !controlsBusy(), [this, candidate] { launch(moveTo(candidate)); });
        move->setObjectName(u"move:"_s + candidate.path);
        _column->add(move);
    }
}

void ResourceStorageSection::addDesktopActions() {
    const AppLocalizations& l10n = _ui.l10n();
    _column->add(gap(12));
    auto* change = outlinedAction(l10n.resourceStorageChangeLocation(), Icon::FolderOpen,
                                  !controlsBusy(), [this] { launch(pickDesktopLocation()); });
    // returnKeyboard() finds the control by this name after a rebuild, so it must not depend on
    // the language.
    change->setObjectName(u"resourceStorageChangeLocation"_s);
    auto* reveal = outlinedAction(l10n.resourceStorageShowContentFolder(), Icon::OpenInNew,
                                  !controlsBusy(), [this] { revealContentFolder(); });
    reveal->setObjectName(u"resourceStorageShowContentFolder"_s);
    _column->add(change);
    _column->add(gap(8));
    _column->add(reveal);
}

void ResourceStorageSection::addCandidateTile(const ResourceStorageCandidate& candidate) {
    const AppLocalizations& l10n = _ui.l10n();
    const bool active = _snapshot && candidate.path == _snapshot->selectedPath;
    QString subtitle = l10n.resourceStorageFreeSpace(formatBytes(candidate.freeBytes)) + u'\n' +
                       l10n.resourceStorageConsumed(formatBytes(candidate.consumedBytes));
    if (candidate.absent) {
        subtitle += u'\n' + l10n.resourceStorageAbsentCause();
    }
    // The place in use stays enabled; a tap on it ends at once in selectCandidate().
    const bool enabled = !controlsBusy() && candidate.writable;
    auto* tile =
        new ListRow({.title = candidate.label,
                     .subtitle = subtitle,
                     .icon = active ? Icon::RadioButtonChecked : Icon::RadioButtonUnchecked,
                     .iconColor = active ? colors::primary : colors::onSurfaceVariant,
                     .trailing = new IconView({.icon = placeIcon(candidate.kind)}),
                     .subtitleStyle = type::bodySmall.muted(),
                     // The room of the place, and why it cannot be used when it cannot.
                     .subtitleLines = 0,
                     .padding = {0, 4},
                     .dense = true,
                     .enabled = enabled,
                     .onTap = [this, candidate] { launch(selectCandidate(candidate)); }});
    // A reader hears the place in use as the selected one, as the eye sees its filled radio, and
    // the room of each place with its name.
    tile->setObjectName(u"place:"_s + candidate.path);
    tile->setSelectedState(active);
    tile->setAccessibleDescription(subtitle);
    _column->add(tile);
}

void ResourceStorageSection::addProgress() {
    const AppLocalizations& l10n = _ui.l10n();
    auto* phase = new Label({.style = type::labelMedium.semiBold()});
    phase->setObjectName(u"resourceMigrationPhase"_s);
    auto* bar = new ProgressBar();
    bar->setObjectName(u"resourceMigrationProgress"_s);
    auto* text = new Label({.style = type::bodySmall});
    text->setObjectName(u"resourceMigrationProgressLabel"_s);
    // The one control of the section that stays enabled while a move runs.
    auto* stop = new Button({.text = l10n.resourceStorageMoveStop(),
                             .icon = Icon::Close,
                             .kind = ButtonKind::Text,
                             .height = actionHeight,
                             .minWidth = actionHeight,
                             .onTap = [this] { _move->requestStop(); }});
    stop->setObjectName(u"resourceMigrationStop"_s);
    _column->add(phase);
    _column->add(gap(4));
    _column->add(bar);
    _column->add(gap(8));
    _column->add(row({.spacing = 8, .align = Align::Center}, {expanded(text), stop}));
    // Has to be filled before showProgress() is called: finding no labels, that would call
    // rebuild(), which comes back here, without end.
    _progress = {.phase = phase, .bar = bar, .text = text, .stop = stop};
    showProgress();
}

void ResourceStorageSection::showProgress() {
    // A report can arrive when no progress is drawn. The rebuild then draws it if a move runs, and
    // addProgress() calls this method again with the labels in place.
    if (!_progress.phase || !_progress.bar || !_progress.text) {
        rebuild();
        return;
    }
    const AppLocalizations& l10n = _ui.l10n();
    const ResourceMigrationActivity& activity = _context.activity;
    const bool verifying = activity.verifying();
    // Copying and verifying are counted apart, so the bar starts over when the verifying begins.
    const qint64 done = verifying ? activity.verifiedBytes() : _copiedBytes;
    const qint64 total = verifying ? activity.verifyTotalBytes() : _totalBytes;
    const QString phase =
        verifying ? l10n.resourceStorageMovePhaseVerify() : l10n.resourceStorageMovePhaseCopy();
    _progress.phase->setText(phase);
    _progress.bar->setAccessibleName(phase);
    // 150 of 600 bytes give 0.25. A count beyond the total, such as 610 of 600, is held at 1, and
    // without a total the bar gets no value rather than a division by zero.
    _progress.bar->setValue(total > 0
                                ? std::optional(std::clamp(double(done) / double(total), 0.0, 1.0))
                                : std::nullopt);
    _progress.text->setText(
        verifying ? l10n.resourceStorageMoveVerifyProgress(formatBytes(done), formatBytes(total))
                  : l10n.resourceStorageMoveProgress(formatBytes(done), formatBytes(total)));
}

} // namespace orvel
