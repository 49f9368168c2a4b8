/*
 * Puts the questions and notices about a preloaded card on screen. Both dialogs go through
 * `askAboutCard`, which opens the dialog, sets its two buttons out with `CardAnswersLayout` and
 * waits for an answer: true for the card, false for the phone, and nothing when neither was
 * chosen. The snack bars only inform and return at once. Acting on an answer is left to the
 * caller.
 */
#include "views/preloaded_cards/preloaded_card_dialogs.h"

#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <QStyle>
#include <QWidgetItem>

namespace orvel {
namespace {

constexpr auto informDuration = std::chrono::seconds(6);
constexpr int cardIconSize = 48;
constexpr int quietAnswerWidth = 64;
constexpr int quietAnswerHeight = 48;
constexpr int cardAnswerHeight = 56;
constexpr int answersGap = 16;
constexpr int answersSpacing = 8;

/// The phone's quiet answer and the card's filled one side by side, the card's taking the width
/// that is left; where both do not fit whole, the card's takes a line of its own above the other,
/// so that neither answer is cut short.
class CardAnswersLayout : public QLayout {
public:
    // `addWidget` wraps each button in an item and passes it to `addItem`, so `_items` holds both,
    // while `_keep` and `_use` remain for the measuring.
    CardAnswersLayout(QWidget* keep, QWidget* use) : _keep(keep), _use(use) {
        addWidget(keep);
        addWidget(use);
    }
    // Qt leaves a layout's items to its subclass to delete. This frees only the wrappers; the
    // buttons belong to their parent widget.
    ~CardAnswersLayout() override { qDeleteAll(_items); }

    void addItem(QLayoutItem* item) override { _items.append(item); }
    [[nodiscard]] int count() const override { return int(_items.size()); }
    // Gives null past the end, which is how Qt notices that it has walked through all items.
    [[nodiscard]] QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    // The caller owns the item it takes. The pointers to the buttons stay as they are, so the
    // layout goes on measuring and placing them.
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
    }
    // The size of the wide form: answers of 100 by 48 and 180 by 56 ask for 288 by 56.
    [[nodiscard]] QSize sizeHint() const override {
        const QSize keep = _keep->sizeHint();
        const QSize use = _use->sizeHint();
        return {keep.width() + answersSpacing + use.width(), std::max(keep.height(), use.height())};
    }
    // The narrowest form is the stacked one, so the wider answer alone decides the width. A width
    // of 0 cannot hold both, which makes the height that of the stacked form as well.
    [[nodiscard]] QSize minimumSize() const override {
        return {std::max(_keep->sizeHint().width(), _use->minimumSizeHint().width()),
                heightForWidth(0)};
    }
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // With answers 100 and 180 wide, both fit from 100 + 8 + 180 = 288 on. At 320 the card's
    // answer is measured at the 212 left to it; at 280 the two heights and the gap are added up.
    [[nodiscard]] int heightForWidth(int width) const override {
        if (fitsSideBySide(width)) {
            return std::max(_keep->sizeHint().height(), _use->heightForWidth(useWidth(width)));
        }
        return _use->heightForWidth(width) + answersSpacing + keepHeight(width);
    }
    // Has to take the same branch and use the same heights as `heightForWidth`, or the answers
    // would not fill the room that the dialog kept for them. The places are worked out from left
    // to right, and `place` mirrors them.
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        const QSize keep = _keep->sizeHint();
        if (fitsSideBySide(rect.width())) {
            const int height = heightForWidth(rect.width());
            // The lower answer is centred against the other: 48 within 56 leaves 4 above it.
            place(_keep, rect,
                  {rect.x(), rect.y() + (height - keep.height()) / 2, keep.width(), keep.height()});
            place(_use, rect,
                  {rect.x() + keep.width() + answersSpacing, rect.y(), useWidth(rect.width()),
                   height});
            return;
        }
        const int useHeight = _use->heightForWidth(rect.width());
        place(_use, rect, {rect.x(), rect.y(), rect.width(), useHeight});
        // Keeps the quiet answer at its own width, centred, and narrows it only when the line is
        // shorter: 100 within 280 starts 90 from the left edge.
        const int keepWidth = std::min(keep.width(), rect.width());
        place(_keep, rect,
              {rect.x() + (rect.width() - keepWidth) / 2, rect.y() + useHeight + answersSpacing,
               keepWidth, keepHeight(rect.width())});
    }

private:
    [[nodiscard]] bool fitsSideBySide(int width) const {
        return _keep->sizeHint().width() + answersSpacing + _use->sizeHint().width() <= width;
    }
    /// On a line of its own, a long answer narrower than its text wraps onto more lines.
    [[nodiscard]] int keepHeight(int width) const {
        return _keep->heightForWidth(std::min(_keep->sizeHint().width(), width));
    }
    [[nodiscard]] int useWidth(int width) const {
        return width - _keep->sizeHint().width() - answersSpacing;
    }
    /// Mirrored in a right-to-left window.
    void place(QWidget* widget, const QRect& within, const QRect& at) const {
        // `visualRect` flips the place within the whole rectangle: an answer 100 wide at the left
        // of 320 moves to 220 in a right-to-left window. Before the layout has a parent widget,
        // left to right is assumed.
        widget->setGeometry(QStyle::visualRect(
            parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight, within, at));
    }

    QWidget* _keep;
    QWidget* _use;
    QList<QLayoutItem*> _items;
};

/// The card dialogs' shape: the card above the title, the text, then the phone's quiet answer and
/// the card's filled one.
QCoro::Task<std::optional<bool>> askAboutCard(Ui ui, QString title, QString body, QString keepPhone,
                                              QString useCard) {
    // This is a coroutine that waits for the user, so its parameters are taken by value: they are
    // copied into its frame and outlast the caller's own.
    Sheet& dialog = ui.sheets.openDialog({.title = title,
                                          .message = body,
                                          .icon = Icon::SdCard,
                                          .iconSize = cardIconSize,
                                          .scrolls = true});
    auto* keep = new Button({.text = keepPhone,
                             .kind = ButtonKind::Text,
                             .height = quietAnswerHeight,
                             .minWidth = quietAnswerWidth,
                             .onTap = [&dialog] { dialog.finish(false); }});
    auto* use = new Button(
        {.text = useCard, .height = cardAnswerHeight, .fullWidth = true, .onTap = [&dialog] {
             dialog.finish(true);
         }});
    dialog.add(padded({0, answersGap, 0, 0}, new CardAnswersLayout(keep, use)));
    dialog.setPrimaryAction(use);
    // An empty result is not the same as false: the dialog was closed without an answer, rather
    // than the phone being chosen.
    co_return co_await dialog.result<bool>();
}

} // namespace

// There is no default case, so a compiler can warn when a new reason is not handled. The empty
// text is reached only by a value outside the enum's names.
QString preloadedCardOfferBody(const AppLocalizations& l10n, PreloadedCardForkReason reason) {
    switch (reason) {
    case PreloadedCardForkReason::internalResourcesPresent:
        return l10n.preloadedCardOfferBodyInternal();
    case PreloadedCardForkReason::conflictingBundles:
        return l10n.preloadedCardOfferBodyConflict();
    case PreloadedCardForkReason::multipleCards:
        return l10n.preloadedCardOfferBodyMultiple();
    }
    return {};
}

QCoro::Task<std::optional<bool>> showPreloadedCardOfferDialog(Ui ui,
                                                              PreloadedCardForkReason reason) {
    // The reference is used only until the task is returned, since the texts are handed on by
    // value.
    const AppLocalizations& l10n = ui.l10n();
    return askAboutCard(ui, l10n.preloadedCardOfferTitle(), preloadedCardOfferBody(l10n, reason),
                        l10n.preloadedCardOfferDismiss(), l10n.preloadedCardOfferConfirm());
}

// Sets its own duration of six seconds; the notice of an unavailable card leaves the duration
// unset.
void showPreloadedCardInformSnackBar(const Ui& ui, const QString& cardLabel) {
    ui.snackBars.show(
        {.text = ui.l10n().preloadedCardInform(cardLabel), .duration = informDuration});
}

void showPreloadedCardUnavailableSnackBar(const Ui& ui) {
    ui.snackBars.show({.text = ui.l10n().resourceStorageAbsentCause()});
}

// The answers mean the same as in the offer: true goes on with the card, false dismisses it.
QCoro::Task<std::optional<bool>> showPreloadedCardLowSpaceDialog(Ui ui) {
    const AppLocalizations& l10n = ui.l10n();
    return askAboutCard(ui, l10n.preloadedCardLowSpaceTitle(), l10n.preloadedCardLowSpaceBody(),
                        l10n.preloadedCardLowSpaceDismiss(), l10n.preloadedCardLowSpaceConfirm());
}

} // namespace orvel
