#include "soak/translator.h"

#include "app/app_scope.h"
#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/refine_track.h"
#include "soak/audit.h"
#include "support/ui/ui_driver.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/recorder/recording_panel.h"
#include "views/waveform/waveform_timeline.h"

#include <QDirIterator>
#include <QPointer>

#include <iostream>
#include <stdexcept>

namespace orvel::test {
namespace {

/// A disk stays in trouble for seconds at most; a take refused this often is not coming back.
constexpr int maxSendAttempts = 10;

/// The state of the recorder's timeline, looked up at each read: a quit that a SIGTERM asked for
/// closes the recorder while a step waits, and the step must then find it gone.
class ShownTimeline {
public:
    explicit ShownTimeline(WaveformTimeline& timeline) : _timeline(&timeline) {}

    const WaveformTimelineState* operator->() const {
        if (!_timeline) {
            throw std::runtime_error("The recorder has closed");
        }
        return &_timeline->state();
    }

private:
    QPointer<WaveformTimeline> _timeline;
};

using namespace std::chrono_literals;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

const QString recoverButton = u"pending_take_recover"_s;

} // namespace

void Translator::require(const std::function<bool()>& condition, const char* what) const {
    if (!waitUntil([&] { return _journal.isTerminated() || condition(); })) {
        throw std::runtime_error(std::string("Waited in vain for ") + what);
    }
    leaveIfGone();
}

void Translator::idle(milliseconds length) const {
    std::ignore = waitUntil([this] { return _journal.isTerminated(); }, length);
    leaveIfGone();
}

void Translator::leaveIfGone() const {
    if (!_journal.isTerminated()) {
        return;
    }
    // The quit may take the recorder down, and what was read of it with it.
    std::ignore = waitUntil([] { return false; }, Journal::quitLimit * 2);
    throw std::runtime_error("The window did not end after a SIGTERM");
}

Translator::Translator(const AppScope& app, const UiDriver& ui, Journal& journal, Dice& dice,
                       std::function<void(const char*)> onStep)
    : _app(app), _ui(ui), _journal(journal), _dice(dice), _onStep(std::move(onStep)) {}

bool Translator::recoverTakes(bool mayPutOff) {
    // A kill may have come while an import had made its own project the active one.
    _app.state.projects().setActiveProject(translatorsProject);
    _ui.click(_app.l10n().navTranslate());
    const QString failed = _app.l10n().recordingSaveFailed();
    for (;;) {
        // Twice, because a marker that moves during one search can escape it.
        require(
            [&] {
                return _ui.shows(recoverButton) || !(hasUnsavedTake() || hasUnsavedTake()) ||
                       _app.ui.snackBars.currentText() == failed;
            },
            "the offer of an unsaved take");
        if (!_ui.shows(recoverButton) && (hasUnsavedTake() || hasUnsavedTake())) {
            // A recovery that the disk refused leaves the take on it; its user works on, and a
            // later start must still bring it back.
            std::cout << "UNRECOVERED a take that the window could not save" << std::endl;
            return false;
        }
        if (!_ui.shows(recoverButton)) {
            return true;
        }
        if (mayPutOff && _dice.oneIn(6)) {
            _ui.goBack();
            return false;
        }
        clickWhenReady(recoverButton, "recover");
    }
}

void Translator::doSomething() {
    QList<int> saved;
    for (const auto& [chapter, owed] : _journal.ledger()) {
        if (owed.isSaved) {
            saved.append(chapter);
        }
    }
    if (saved.isEmpty() || _dice.oneIn(4)) {
        recordNewTake();
        return;
    }
    openPassage(_dice.oneOf(saved));
    (this->*_dice.oneOf<void (Translator::*)()>({&Translator::editTake, &Translator::editTake,
                                                 &Translator::rename, &Translator::comment}))();
}

void Translator::noteSound(qint64 lengthMs) {
    note([&](Owed& owed) {
        if (owed.captureBeganAt != 0 && owed.deliveredMs == 0 && owed.captureEndedAt == 0) {
            owed.captureBeganAt = nowMs() - lengthMs;
        }
        owed.deliveredMs += lengthMs;
    });
}

void Translator::recordNewTake() {
    openPassage(static_cast<int>(_journal.ledger().size()) + 1);
    clickWhenReady(_app.l10n().newRecording());
    if (answeredRecoveryOffer()) {
        return;
    }
    useRecorder();
}

void Translator::editTake() {
    chooseFromTakeMenu(_app.l10n().editTooltip());
    if (answeredRecoveryOffer()) {
        return;
    }
    note([](Owed& owed) { owed.isSaved = false; });
    require([this] { return lengthMs() > 0; }, "the take to open");
    useRecorder();
}

void Translator::rename() {
    const QString name = u"Take %1"_s.arg(_dice.between(0, 999'999));
    chooseFromTakeMenu(_app.l10n().editName());
    _ui.fill(_ui.find<TextField>(), name);
    note([&](Owed& owed) { owed.nextLabel = name.toStdString(); });
    clickWhenReady(_app.l10n().saveButton(), "rename");
    std::ignore = _ui.find(name);
    waitUntilSaved();
    note([](Owed& owed) { owed.label = owed.nextLabel; });
}

void Translator::comment() {
    const QString text = u"Remark %1"_s.arg(_dice.between(0, 999'999));
    chooseFromTakeMenu(_app.l10n().navRefine());
    // A take whose recovery was put off is offered again on the way.
    require([this] { return !_ui.all<RefineTrack>().isEmpty() || _ui.shows(recoverButton); },
            "the refine track");
    if (_ui.shows(recoverButton)) {
        std::ignore = recoverTakes(false);
        return;
    }
    auto& field = _ui.find<TextField>();
    _ui.fill(field, text);
    clickWhenReady(_app.l10n().sendTooltip(), "comment");
    require([&] { return field.text().isEmpty(); }, "the comment to be sent");
    waitUntilSaved();
    note([&](Owed& owed) { owed.comments.push_back(text.toStdString()); });
    _ui.click(_app.l10n().navTranslate());
}

void Translator::useRecorder() {
    std::ignore = _ui.find(u"1"_s);
    speak();
    for (int edits = _dice.between(0, 2); edits > 0; --edits) {
        if (_dice.oneIn(2)) {
            cut();
        } else {
            placeCursor();
            speak();
        }
    }
    send();
}

void Translator::speak() {
    const AppLocalizations& l10n = _app.l10n();
    const ShownTimeline shown(timeline());
    note([](Owed& owed) { owed.captureBeganAt = nowMs(); });
    clickWhenReady(lengthMs() > 0 ? l10n.continueRecording() : l10n.newRecording(), "record");
    require([&] { return !shown->liveSamples.isEmpty(); }, "the recording to run");
    for (int verses = _dice.between(1, 2); verses > 0; --verses) {
        markVerse();
        idle(_dice.between(500ms, 1400ms));
    }
    clickWhenReady(
        shown->insertRecording ? l10n.projectKeyTermStopRecording() : l10n.pauseTooltip(), "pause");
    note([](Owed& owed) { owed.captureEndedAt = nowMs(); });
    require([&] { return !shown->isCapturing() && _ui.shows(l10n.playTooltip()); }, "the pause");
    note([length = lengthMs()](Owed& owed) {
        owed.lengthMs = length;
        owed.captureBeganAt = owed.captureEndedAt = owed.deliveredMs = 0;
    });
}

void Translator::markVerse() {
    const ShownTimeline shown(timeline());
    const auto isMarked = [&shown](int verse) {
        return std::ranges::count(shown->verseMarkers + shown->liveMarkers, verse,
                                  &TranslationVerseMarker::verseStart) > 0;
    };
    for (int verse = 1; verse <= versesInPassage; ++verse) {
        if (!isMarked(verse)) {
            clickWhenReady(QString::number(verse), "mark a verse");
            if (isMarked(verse)) {
                note([verse](Owed& owed) { owed.verses[verse] = nowMs(); });
            }
            return;
        }
    }
}

void Translator::placeCursor() {
    _ui.click(timeline(), somewhereOnTimeline());
}

void Translator::cut() {
    const ShownTimeline shown(timeline());
    _ui.longPress(timeline(), somewhereOnTimeline());
    const auto selection = shown->selection.value_or(TimelineSelection());
    const qint64 fromMs = duration_cast<milliseconds>(selection.first).count();
    const qint64 toMs = duration_cast<milliseconds>(selection.second).count();
    const qint64 beforeMs = lengthMs();
    if (toMs - fromMs < 200 || beforeMs - (toMs - fromMs) < 400) {
        return;
    }
    note([&](Owed& owed) {
        owed.lengthMs -= toMs - fromMs;
        owed.lastCutMs += toMs - fromMs;
        owed.lastCutAt = 0;
        for (const TranslationVerseMarker& marker : shown->verseMarkers) {
            if (marker.positionMs >= fromMs && marker.positionMs < toMs) {
                owed.verses.erase(marker.verseStart);
            }
        }
    });
    clickWhenReady(_app.l10n().cutButton(), "cut");
    require([&] { return lengthMs() < beforeMs; }, "the cut");
    note([length = lengthMs()](Owed& owed) {
        owed.lengthMs = length;
        owed.lastCutAt = nowMs();
    });
}

void Translator::send() {
    const QString failed = _app.l10n().recordingSaveFailed();
    const auto isClosed = [this] { return _ui.all<RecordingPanel>().isEmpty(); };
    // A disk that refuses the take's record leaves the recorder open with the take in it, and
    // says so; its user sends again once the disk may be written.
    for (int attempt = 1;; ++attempt) {
        clickWhenReady(_app.l10n().sendTooltip(), "send");
        require([&] { return isClosed() || _app.ui.snackBars.currentText() == failed; },
                "the recorder to close");
        if (isClosed()) {
            break;
        }
        std::cout << "UNSENT " << attempt << ": the take's record was not written" << std::endl;
        if (attempt == maxSendAttempts) {
            throw std::runtime_error("The take could not be sent");
        }
        std::ignore = waitUntil([this] { return _app.ui.snackBars.currentText().isEmpty(); }, 10s);
    }
    const auto take = takeIn(_app.state, _chapter);
    if (!take || std::abs(take->durationMs - _journal.ledger()[_chapter].lengthMs) > 100) {
        throw std::runtime_error("The take was not stored as it was sent");
    }
    noteAsSaved(_journal, _chapter, *take);
}

bool Translator::answeredRecoveryOffer() {
    // A take whose recovery was put off is offered again before another one opens.
    require([this] { return !_ui.all<RecordingPanel>().isEmpty() || _ui.shows(recoverButton); },
            "the recorder");
    if (!_ui.shows(recoverButton)) {
        return false;
    }
    std::ignore = recoverTakes(false);
    return true;
}

void Translator::openPassage(int chapter) {
    _chapter = chapter;
    note([](Owed&) {});
    _app.state.selection().selectPericope(passageIn(chapter));
    // A take whose recovery was put off may be offered again at any turn.
    if (_ui.shows(recoverButton)) {
        std::ignore = recoverTakes(false);
    }
    _ui.click(_app.l10n().navTranslate());
}

void Translator::chooseFromTakeMenu(const QString& entry) {
    // A snack bar lies over the bottom of the window, and would take the click.
    std::ignore = waitUntil([this] { return _app.ui.snackBars.currentText().isEmpty(); }, 10s);
    _ui.rightClick(takeIn(_app.state, _chapter).value().label.value_or(u"Recording 1"_s));
    _ui.click(entry);
}

void Translator::clickWhenReady(const QString& name, const char* step) {
    require(
        [&] {
            const QWidget& control = _ui.find(name);
            const auto* button = dynamic_cast<const ButtonBase*>(&control);
            return control.isEnabled() && !(button && button->isBusy());
        },
        "a button to be ready");
    if (step) {
        _onStep(step);
    }
    _ui.click(name);
}

void Translator::waitUntilSaved() const {
    require([this] { return !_app.preferences.hasPendingWrites(); }, "the change to be saved");
}

void Translator::note(const std::function<void(Owed&)>& change) {
    _journal.note(_chapter, change);
}

bool Translator::hasUnsavedTake() const {
    // A kill between the writing of a marker's sibling and its rename leaves only the sibling,
    // which the application reads as the marker.
    return QDirIterator(_app.folders.orvelApplicationSupportDirectory(),
                        {u"pending_take.json"_s, u"pending_take.json.tmp"_s}, QDir::Files,
                        QDirIterator::Subdirectories)
        .hasNext();
}

WaveformTimeline& Translator::timeline() const {
    // It is hidden until there is some sound.
    return *_ui.find<RecordingPanel>().findChild<WaveformTimeline*>();
}

qint64 Translator::lengthMs() const {
    return duration_cast<milliseconds>(timeline().state().totalDuration).count();
}

QPoint Translator::somewhereOnTimeline() {
    timeline().fitToView();
    const milliseconds moment = _dice.between(0ms, milliseconds(lengthMs()));
    return {qRound(timeline().xOf(moment)), timeline().height() / 2};
}

} // namespace orvel::test
