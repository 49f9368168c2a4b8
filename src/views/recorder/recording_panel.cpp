#include "views/recorder/recording_panel.h"

#include "providers/orvel_app_state.h"
#include "services/recorder/recorder_controller.h"
#include "services/recording/recording_failure.h"
#include "utils/async.h"
#include "views/context/app_lifecycle.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/recorder/recorder_context.h"
#include "views/recorder/recorder_controls.h"
#include "views/recorder/recorder_lanes.h"
#include "views/recorder/recorder_timer.h"
#include "views/recorder/recorder_toolbar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// Narrower than this, the panel looks like a sheet under the reference player.
constexpr int compactWidth = 600;
constexpr int compactCornerRadius = 20;

constexpr double waveformShare = 0.42;
constexpr int lowestWaveform = 110;
constexpr int highestWaveform = 240;

/// Below these heights the rows start at the top, closely packed, and scroll.
constexpr int shortHeight = 520;
constexpr int shortHeightWithBothStrips = 598;

QWidget* dragHandle() {
    auto* bar = new Surface({.color = faded(colors::onSurfaceVariant, 0.3), .radius = 2});
    bar->setFixedSize(40, 4);
    return boxed(column({.padding = {0, 2, 0, 6}, .align = Align::Center}, {bar}));
}

/// True for "Discard", false for "Save"; none when the dialog was dismissed.
QCoro::Task<std::optional<bool>> askWhetherToDiscard(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& dialog = ui.sheets.openDialog({.title = l10n.saveRecordingDialog(),
                                          .icon = Icon::WarningAmberRounded,
                                          .iconColor = colors::orange,
                                          .iconSize = 48});
    const auto answer = [&dialog](const QString& text, ButtonKind kind, bool discards) {
        return new Button({.text = text,
                           .kind = kind,
                           .height = 48,
                           .minWidth = 100,
                           .onTap = [&dialog, discards] { dialog.finish(discards); }});
    };
    Button* save = answer(l10n.saveButton(), ButtonKind::Filled, false);
    dialog.add(row({.padding = {0, 12, 0, 4}},
                   {spacer(), answer(l10n.discardButton(), ButtonKind::Outlined, true), spacer(),
                    save, spacer()}));
    // The keyboard's default keeps the take.
    dialog.setPrimaryAction(save);
    return dialog.result<bool>();
}

} // namespace

RecordingPanel::RecordingPanel(const RecorderContext& app, RecorderOptions options,
                               RecorderHost host)
    : _ui(app.ui),
      _recorder(std::make_unique<RecorderController>(
          RecorderServices{app.recording, app.state, app.screenWake, app.quitBarrier},
          std::move(options), std::move(host))),
      _handle(dragHandle()),
      _lanes(new RecorderLanes(_ui, app.state.clock(), *_recorder)) {
    auto* controls = new RecorderControls(_ui, *_recorder);
    _body =
        new ScrollColumn({.padding = {0, 0, 0, 8}, .align = Align::Fill, .justify = Align::Center},
                         {_lanes, new RecorderTimer(_ui, _recorder->session()), controls,
                          new RecorderToolbar(_ui, *_recorder)});
    setLayout(column({gap(8), _handle, expanded(_body)}));
    setFocusProxy(controls);

    connect(&_recorder->session(), &RecorderSession::noticed, this, &RecordingPanel::showNotice);
    _ui.onBack(this, [this] {
        launch(goBack());
        return true;
    });
    app.lifecycle.onExitRequest(this, [this] {
        return _recorder->requestDesktopExit() ? ExitAnswer::exit : ExitAnswer::cancel;
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationSuspended) {
                    launch(_recorder->delivery().autoSave());
                }
            });
}

RecordingPanel::~RecordingPanel() {
    // The views draw from the controller, so they go first.
    delete _body;
}

void RecordingPanel::setTermOptions(TermOptions options) {
    _recorder->terms().setOptions(std::move(options));
    fitToRoom();
}

void RecordingPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!isCompact()) {
        painter.fillRect(rect(), colors::surfaceContainerHigh);
        return;
    }
    // Only the top corners are round: the others lie below the widget.
    constexpr int shadowSpread = 6;
    const QRectF sheet = QRectF(rect()).adjusted(0, shadowSpread / 2.0, 0, compactCornerRadius);
    drawShadow(painter, sheet, compactCornerRadius, shadowSpread);
    drawBox(painter, sheet, {.color = colors::surfaceContainerHigh, .radius = compactCornerRadius});
}

void RecordingPanel::resizeEvent(QResizeEvent*) {
    fitToRoom();
}

void RecordingPanel::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        setFocus();
    }
}

bool RecordingPanel::isCompact() const {
    return width() < compactWidth;
}

void RecordingPanel::fitToRoom() {
    const bool isShort =
        height() < (_lanes->hasBothStrips() ? shortHeightWithBothStrips : shortHeight);
    _handle->setVisible(isCompact());
    _lanes->setWaveformRoom(
        std::clamp(qRound(waveformShare * height()), lowestWaveform, highestWaveform),
        isShort ? 0 : 16);
    FlexOptions rows = _body->content().options();
    rows.justify = isShort ? Align::Start : Align::Center;
    _body->content().setOptions(rows);
}

void RecordingPanel::showNotice(const RecorderNotice& notice) {
    const AppLocalizations& l10n = _ui.l10n();
    switch (notice.kind) {
        using enum RecorderNotice::Kind;
    case startFailed:
        _ui.snackBars.show({.text = l10n.recordingStartFailed(), .color = colors::red});
        break;
    case recordingFailed:
        _ui.snackBars.showError(
            recordingFailedMessage(l10n, {notice.reason, notice.microphone, notice.capture}));
        break;
    case saveFailed:
        _ui.snackBars.showError(l10n.recordingSaveFailed());
        break;
    case playbackFailed:
        _ui.snackBars.showError(l10n.mediaPlayFailed());
        break;
    case copied:
        _ui.snackBars.show({.text = l10n.copiedToClipboard(), .duration = 1s});
        break;
    case takeBusy:
        _rewriteNotice.show(_ui);
        break;
    }
}

QCoro::Task<> RecordingPanel::goBack() {
    // A back pressed again while the microphone stops would open a second dialog over the first.
    if (_stoppingToAsk) {
        co_return;
    }
    // A save, or a discard, would not wait for the take being written.
    if (const auto activity = _recorder->session().activity();
        activity == RecorderSession::Activity::sending ||
        activity == RecorderSession::Activity::editingAudio) {
        _rewriteNotice.show(_ui);
        co_return;
    }
    if (!_recorder->session().isDirty()) {
        co_await _recorder->discardOpenSession();
        co_return;
    }
    if (_recorder->session().isCapturing()) {
        // Left running, the microphone would take whatever is said about the question into the
        // take, and go on after a dismissal that the user took for a pause.
        _stoppingToAsk = true;
        const QPointer self(this);
        const auto stopped = qScopeGuard([self] {
            if (self) {
                self->_stoppingToAsk = false;
            }
        });
        co_await guarded(this, _recorder->microphone().stop());
    }
    const std::optional<bool> discards = co_await guarded(this, askWhetherToDiscard(_ui));
    if (!discards) {
        co_return;
    }
    if (*discards) {
        co_await _recorder->discardOpenSession();
    } else {
        // As the send button does: a "Save" that left the take unsaved would invite a discard.
        co_await _recorder->delivery().send();
    }
}

} // namespace orvel
