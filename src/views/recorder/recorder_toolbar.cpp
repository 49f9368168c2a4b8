/*
 * Lays out three edit buttons and an exit box in one row and keeps them in step with the recorder
 * session. Taps go straight to the controller's clipboard, delivery or discard as launched tasks;
 * the buttons change only when the session reports a change and refresh() reads its state again.
 * Send and close share the exit box, and whether the session is dirty decides which one shows. The
 * toolbar can also hold the keyboard focus itself for a while, between a cut and the moment Paste
 * becomes available.
 */
#include "views/recorder/recorder_toolbar.h"

#include "services/recorder/recorder_controller.h"
#include "utils/async.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/text_block.h"
#include "views/recorder/main_action_button.h"

#include <QApplication>
#include <QPainter>

namespace orvel {
namespace {

/// The send button with its shadow.
constexpr int exitBoxSide = 62;
constexpr int leastWidthToCentre = 480;

/// An icon over a small label.
class ToolbarButton final : public Pressable {
public:
    ToolbarButton(Icon icon, const QColor& color, Callback onTap) : _icon(icon), _color(color) {
        setOnTap(std::move(onTap));
    }

    [[nodiscard]] QSize sizeHint() const override {
        // The wider of icon and label sets the width: a label 40 wide gives 40 + 24 = 64, one 10
        // wide gives 24 + 24 = 48.
        return {std::max(iconSize, textWidth(text(), labelStyle)) + 2 * sidePadding,
                iconSize + labelStyle.lineHeight() + 2 * verticalPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor color = isEnabled() ? _color : faded(_color, 0.3);
        QPainter painter(this);
        drawInk(painter, rect(), 12, _color);
        drawIcon(painter, QRect(0, verticalPadding, width(), iconSize), _icon, color, iconSize);
        // The label starts below the icon, at 8 + 24 = 32, and stops 8 short of the bottom, which
        // leaves one line height at the size hint.
        drawText(painter, rect().adjusted(0, verticalPadding + iconSize, 0, -verticalPadding),
                 text(), labelStyle.colored(color), {.align = TextAlign::Center});
    }

private:
    static constexpr int iconSize = 24;
    static constexpr int sidePadding = 12;
    static constexpr int verticalPadding = 8;
    static constexpr TextStyle labelStyle = type::labelSmall;

    Icon _icon;
    QColor _color;
};

} // namespace

// The button callbacks keep referring to the controller, so it must outlive this widget.
RecorderToolbar::RecorderToolbar(const Ui& ui, RecorderController& recorder)
    : _ui(ui),
      _recorder(recorder),
      _cut(new ToolbarButton(Icon::ContentCut, colors::red,
                             [&] { launch(recorder.clipboard().cutSelection()); })),
      _copy(new ToolbarButton(Icon::ContentCopy, colors::onSurfaceVariant,
                              [&] { launch(recorder.clipboard().copySelection()); })),
      _paste(new ToolbarButton(Icon::ContentPaste, colors::onSurfaceVariant,
                               [&] { launch(recorder.clipboard().pasteAtCursor()); })),
      _send(new MainActionButton),
      _close(new IconButton({.icon = Icon::Close, .iconSize = 28, .onTap = [&] {
                                 launch(recorder.discardOpenSession());
                             }})) {
    QWidget* exitBox = boxed(row({.justify = Align::Center}, {_send, _close}));
    exitBox->setFixedSize(exitBoxSide, exitBoxSide);
    // As wide as the exit box, so 62 on the left balances 62 on the right and Copy falls in the
    // middle when the three buttons are equally wide.
    _counterweight->setFixedWidth(exitBoxSide);
    setLayout(row(
        {.padding = {9, 0, 9, 1}, .maxWidth = readingWidth},
        {_counterweight, spacer(), _cut, spacer(), _copy, spacer(), _paste, spacer(), exitBox}));

    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _cut->setText(l10n.cutButton());
        _copy->setText(l10n.copyButton());
        _paste->setText(l10n.pasteButton());
        _close->setTooltip(l10n.closeButton());
    });
    _refresher.on(&recorder.session(), &RecorderSession::changed);
}

void RecorderToolbar::resizeEvent(QResizeEvent*) {
    // At 479 the counterweight goes and its 62 are shared out among the spacers; at 480 it is
    // back.
    _counterweight->setVisible(width() >= leastWidthToCentre);
}

void RecorderToolbar::refresh() {
    const RecorderSession& session = _recorder.session();
    const TakeTimeline& timeline = session.timeline();
    const bool showsEditActions =
        session.hasAudio() || session.isCapturing() || timeline.selection || timeline.cursor;
    for (Pressable* button : {_cut, _copy, _paste}) {
        button->setVisible(showsEditActions);
    }
    refreshEditActions();

    const bool isSending = session.activity() == RecorderSession::Activity::sending;
    const Callback send = [this] { launch(_recorder.delivery().send()); };
    // The face is set whole each time. Outside the idle state it gets an empty callback, so a
    // press cannot start a second send.
    _send->setFace({.icon = Icon::Send,
                    .tooltip = _ui.l10n().sendTooltip(),
                    .color = colors::green800,
                    .isBusy = isSending,
                    .spinnerSize = 24,
                    .onPressed = session.isIdle() ? send : Callback()});
    _send->setVisible(session.isDirty());
    _close->setVisible(!session.isDirty());
    // A session that is not dirty shows Close even during a send, and a discard must not start
    // then.
    _close->setEnabled(!isSending);
}

void RecorderToolbar::refreshEditActions() {
    const bool canCopy = _recorder.clipboard().canCopy();
    const bool canPaste = _recorder.clipboard().canPaste();
    // A cut greys cut and copy at once, and Paste comes on only once the take is rewritten. The
    // keyboard that pressed one of them waits here meanwhile and then goes on to Paste, rather
    // than to the next control that Qt finds, or round to the top of the screen.
    const QWidget* focused = QApplication::focusWidget();
    if (!canCopy && (focused == _cut || focused == _copy)) {
        _keyboardWaitsForPaste = true;
        // This has to come before the buttons are disabled below, because Qt itself moves the
        // focus on from a widget that becomes disabled.
        setFocus(Qt::OtherFocusReason);
    }
    _cut->setEnabled(canCopy);
    _copy->setEnabled(canCopy);
    _paste->setEnabled(canPaste);
    // The wait ends when Paste is enabled, or when the user has moved the focus elsewhere, which
    // is then left alone. After a cut with nothing to paste yet, the first refresh sets the flag
    // and a later one with canPaste hands the focus over; if canPaste already holds, both happen
    // in one call.
    if (_keyboardWaitsForPaste && (canPaste || !hasFocus())) {
        _keyboardWaitsForPaste = false;
        if (hasFocus()) {
            _paste->setFocus(Qt::TabFocusReason);
        }
    }
}

} // namespace orvel
