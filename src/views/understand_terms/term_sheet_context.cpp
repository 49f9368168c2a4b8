/*
 * Gives the key-term and article sheets their shared frame, title, passage list and reading aloud.
 * The host fills a `TermSheetContext`; `TermSheetPassages` turns it into the list of passages and
 * the header's glossary button, and `TermReadAloud` drives the shared `TtsService` with it. Both
 * keep references to the context and the sheet, so neither may be used after those are gone. A
 * reading waits for the host's preparation and for the locale, then claims the coordinator, then
 * speaks.
 */
#include "views/understand_terms/term_sheet_context.h"

#include "services/playback/playback_coordinator.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/text.h"
#include "views/key_terms/term_occurrence_group.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/sheet_dismiss_header.h"
#include "views/speech/tts_controls.h"

#include <QPointer>
#include <QScopeGuard>

namespace orvel {
namespace {

/// Of the top corners.
constexpr int sheetRadius = 16;
/// Three lines of a narrow window: far beyond any term's name or article's title.
constexpr qsizetype mostTitleUnits = 120;

} // namespace

QCoro::Task<> TermSheetReading::cycleSpeechRate() {
    return readyTask();
}

QCoro::Task<> TermSheetReading::prepareReadAloud() {
    return readyTask();
}

// An empty `showsText` means that there is no choice to flip, while false still yields a toggle,
// as the text must be able to come back. The callback holds its own share of `reading`, so it
// works even after this context is gone.
Callback TermSheetContext::textToggle() const {
    if (!reading->showsText()) {
        return {};
    }
    return [reading = reading] { reading->toggleText(); };
}

QString termSheetTitle(const QString& name) {
    // Shortening comes first, so the second pass reads one short line and not a name of thousands
    // of letters.
    return withoutDirectionalFormatting(shortenedLine(name, mostTitleUnits));
}

SheetOptions termSheetOptions() {
    return {.padding = {16, 12, 16, 16},
            .spacing = 0,
            .maxHeight = 0.9,
            .scrolls = false,
            .hasCloseButton = true,
            .radius = sheetRadius};
}

std::optional<QString> TermSheetContext::versesIn(const QString& reference,
                                                  const QString& language) const {
    // Calling an unset `std::function` throws, so a context without `verseText` answers none here.
    if (language.isEmpty() || !verseText) {
        return std::nullopt;
    }
    return verseText(reference, language);
}

bool TermSheetContext::offerContentTermsFor(QObject* owner, const QStringList& references,
                                            const std::function<void()>& onAccepted) const {
    if (!offerContentTerms) {
        return false;
    }
    // Stops at the first reference that leads to an offer: if the second of three does, the third
    // is not asked about and the user sees one offer, not two.
    for (const QString& reference : references) {
        if (offerContentTerms(owner, reference, onAccepted)) {
            return true;
        }
    }
    return false;
}

void TermSheetContext::openPassageFrom(Sheet& sheet, const LocalReferenceHit& hit) const {
    // A copy: the context may go with the sheet.
    auto open = onOpenPassage;
    sheet.dismiss();
    if (open) {
        open(hit);
    }
}

// The callbacks hold `this` and `sheet` without owning them, so both must outlive the list built
// from these options. `language` is copied into them.
TermOccurrenceGroupOptions
TermSheetContext::occurrenceOptions(Sheet& sheet, QStringList references, const QString& language,
                                    std::function<void(bool isOpen)> onExpansionChanged) const {
    return {.references = std::move(references),
            .resolver = resolver,
            .onOpen = [this, &sheet](const LocalReferenceHit& hit) { openPassageFrom(sheet, hit); },
            .verseText = [this, language](
                             const QString& reference) { return versesIn(reference, language); },
            .onExpansionChanged = std::move(onExpansionChanged),
            .contentLanguage = language};
}

TermSheetPassages::TermSheetPassages(const TermSheetContext& context, Sheet& sheet)
    : _context(context), _sheet(sheet), _place(column({})), _box(boxed(_place)) {}

// The old list is deleted before its successor is built. `references` is copied into the options,
// not moved, because the offer below reads it again. `_termsOffered` turns true only when an offer
// was made: after a term with nothing withheld, the next term shown asks again.
void TermSheetPassages::show(QStringList references, const QString& language,
                             std::function<void(bool isOpen)> onExpansionChanged) {
    delete _group;
    _group = new TermOccurrenceGroup(
        _sheet.ui(),
        _context.occurrenceOptions(_sheet, references, language, std::move(onExpansionChanged)));
    _place->add(expanded(_group));
    // Once accepted, the verses of withheld translations can be shown.
    _termsOffered = _termsOffered || _context.offerContentTermsFor(&_sheet, references, [this] {
        // Reads `_group` when the terms are accepted, so the list refreshed is the one shown by
        // then, even if another term replaced the first meanwhile.
        if (_group) {
            _group->refreshVerseTexts();
        }
    });
}

void TermSheetPassages::replaceSeedButton(const std::function<QWidget*()>& make) {
    SheetDismissHeader* header = _sheet.dismissHeader();
    if (!header) {
        return;
    }
    // The old button goes before `make` runs, and `_seedButton` is set again at once, so it does
    // not keep a deleted button. When `make` gives null, the header stays without one.
    delete _seedButton;
    _seedButton = make();
    if (_seedButton) {
        header->addTrailing(_seedButton);
    }
}

bool TermSheetPassages::isOpen() const {
    return _group && _group->isOpen();
}

void TermSheetPassages::setFillsHeight(bool fills) {
    if (_group) {
        _group->setFillsHeight(fills);
    }
    // The list and the box around it have to switch together: flex 1 gives the box the spare
    // height, 0 leaves it at the height of its content.
    _sheet.body().setFlex(_box, fills ? 1 : 0);
}

bool TermReadAloud::hasVoice(const QString& locale) const {
    return _context.tts.isReady() && _context.tts.hasVoiceForLocale(locale);
}

QCoro::Task<> TermReadAloud::prepare() {
    co_await guarded(&_sheet, _context.reading->prepareReadAloud());
}

QCoro::Task<> TermReadAloud::speak(QString text, QString locale, std::optional<int> sentence) {
    text = text.trimmed();
    if (text.isEmpty() || !hasVoice(locale)) {
        co_return;
    }
    co_await prepare();
    co_await guarded(&_sheet,
                     _context.tts.setLocaleWithVoice(locale, _context.reading->voiceName()));
    // Claimed only after the waits, so a sheet that closes during them does not take over
    // playback.
    _context.coordinator.activate(_context.hostOwnerId);
    co_await _context.tts.speak(text, {.fromSentence = sentence, .normalizeReferences = true});
}

QCoro::Task<> TermReadAloud::setUp(QString locale, bool resumable) {
    _settingUp = true;
    // Clears the flag on a normal end and on an exception alike; otherwise one failed preparation
    // would block later presses. The flag is a member, hence the check that the sheet still lives.
    const auto done = qScopeGuard([this, sheet = QPointer(&_sheet)] {
        if (sheet) {
            _settingUp = false;
        }
    });
    co_await prepare();
    if (!resumable) {
        co_await guarded(&_sheet,
                         _context.tts.setLocaleWithVoice(locale, _context.reading->voiceName()));
    }
}

// A press does one of three things: it pauses this text if it is playing, resumes it if it is
// paused, or else speaks it from new. `sameText` and `resumable` are taken before any wait,
// whereas `isPaused` is asked after `setUp`, since the state may change meanwhile. A resumable
// reading needs no voice for `locale`, as it keeps the one it began with.
QCoro::Task<> TermReadAloud::togglePlayPause(QString text, QString locale) {
    TtsService& tts = _context.tts;
    const bool sameText = tts.currentText() == text;
    const bool resumable = tts.canResumePausedUtterance(text);
    if (text.isEmpty() || (!resumable && !hasVoice(locale))) {
        co_return;
    }
    if (sameText && tts.isPlaying()) {
        co_await tts.pause();
        co_return;
    }
    // Nothing shows the reading until it begins; a press meanwhile repeats the one waiting.
    if (_settingUp) {
        co_return;
    }
    co_await setUp(locale, resumable);
    _context.coordinator.activate(_context.hostOwnerId);
    if (sameText && tts.isPaused()) {
        co_await tts.resumeTracked(text, {.normalizeReferences = true});
    } else {
        co_await tts.speak(text, {.normalizeReferences = true});
    }
}

QCoro::Task<> TermReadAloud::stop() {
    co_await _context.tts.stop();
}

TtsControlsActions TermReadAloud::barActions(std::function<QString()> text,
                                             std::function<QString()> locale,
                                             Callback onToggleText) {
    // The speed, voice and before-play actions share ownership of the reading, while restart and
    // play use `this` and need it alive. `text` and `locale` are called at each tap, so they give
    // the term shown then.
    const std::shared_ptr<TermSheetReading> reading = _context.reading;
    return {
        .onCycleSpeed = [reading] { launch(reading->cycleSpeechRate()); },
        .onRestart = [this, text, locale] { launch(speak(text(), locale(), std::nullopt)); },
        .onBeforePlay = [reading] { reading->beforeReadAloud(); },
        .onTogglePlayPause = [this, text, locale] { launch(togglePlayPause(text(), locale())); },
        .onChangeVoice =
            reading->offersVoices() ? Callback([reading] { reading->changeVoice(); }) : Callback(),
        .onToggleText = std::move(onToggleText)};
}

} // namespace orvel
