/*
 * Lays controls out in a row and moves those that do not fit into a sheet behind a "more" button.
 * Each control sits in a holder, and it is the holder that moves between the lines and the sheet.
 * Resizes, layout requests and controls being shown or hidden lead to `arrange`, which decides who
 * leaves and how far the gaps shrink, and `placeHolders` then rebuilds the lines. While the sheet
 * is open the arrangement is frozen, and it is worked out anew when the sheet closes.
 */
#include "views/kit/layout/adaptive_control_row.h"

#include "views/kit/overlays/sheet.h"

#include <QEvent>
#include <QtMath>
#include <algorithm>

namespace orvel {

namespace {

constexpr int moreButtonSize = 44;
// What a title is left with before other controls start to leave for it.
constexpr int flexibleFloor = 72;

int naturalWidth(const QWidget& view) {
    return std::clamp(view.sizeHint().width(), view.minimumWidth(), view.maximumWidth());
}

} // namespace

bool AdaptiveControlRow::Slot::isWanted() const {
    // Qt also counts a widget that was never shown as hidden, so only one hidden by an explicit
    // call is unwanted. The state is the view's own: a control whose holder is hidden for lack of
    // room is still wanted.
    return !control.view->isHidden() ||
           !control.view->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

AdaptiveControlRow::AdaptiveControlRow(const AdaptiveRowOptions& options,
                                       const QList<AdaptiveControl>& controls)
    : _options(options),
      _more(new IconButton(
          {.icon = Icon::MoreHoriz, .size = moreButtonSize, .onTap = [this] { openOverflow(); }})),
      _titleLine(row({.padding = {0, 8, 0, 0}}, {})),
      _line(row()) {
    setLayout(column({.justify = Align::Center}, {_titleLine, _line}));
    setSizePolicy(options.pack == AdaptiveRowPack::Hug ? QSizePolicy::Maximum
                                                       : QSizePolicy::Preferred,
                  QSizePolicy::Preferred);
    _more->setParent(this);
    for (const auto& control : controls) {
        if (control.view) {
            _slots.push_back({.control = control, .holder = boxed(row({expanded(control.view)}))});
            // A holder may be in neither line, so it belongs to the row from the start.
            _slots.back().holder->setParent(this);
            control.view->installEventFilter(this);
        }
    }
    // Fills the lines once without measuring, as the row has no real width yet.
    placeHolders(nullptr, 0);
    onLanguageOnceShown(
        this, [this](const AppLocalizations& l10n) { _more->setTooltip(l10n.moreActions()); });
}

AdaptiveControlRow::~AdaptiveControlRow() {
    for (const auto& slot : _slots) {
        // The view lives inside its holder, so it is touched only while the holder is there.
        if (slot.holder) {
            slot.control.view->removeEventFilter(this);
        }
    }
    if (_sheet) {
        _sheet->dismiss();
    }
}

bool AdaptiveControlRow::isOverflowed(const QWidget* view) const {
    return std::ranges::any_of(
        _slots, [view](const Slot& slot) { return slot.control.view == view && slot.overflowed; });
}

int AdaptiveControlRow::gapBefore(const Slot& slot, const Slot* previous) const {
    if (previous == nullptr) {
        return 0;
    }
    // The first control of a run keeps the row's spacing from what stands before it, and its own
    // gap counts only inside the run. With a spacing of 8 and gaps of 0, a plain control followed
    // by two of a run gets gaps of 8 and 0.
    const bool leadsRun = slot.control.joinsRun && !previous->control.joinsRun;
    return leadsRun ? _options.spacing : slot.control.gapBefore.value_or(_options.spacing);
}

QSize AdaptiveControlRow::sizeHint() const {
    int width = 0;
    const Slot* previous = nullptr;
    for (const auto& slot : _slots) {
        // Overflowed controls count too. If the hint shrank as they left, the row might never be
        // given the width to take them back.
        if (slot.isWanted()) {
            width += (width > 0 ? gapBefore(slot, previous) : 0) + naturalWidth(*slot.control.view);
            previous = &slot;
        }
    }
    return {width, layout()->sizeHint().height()};
}

QSize AdaptiveControlRow::minimumSizeHint() const {
    int width = std::ranges::any_of(_slots, &Slot::mayLeave) ? moreButtonSize : 0;
    for (const auto& slot : _slots) {
        if (slot.isWanted() && !slot.mayLeave()) {
            width += slot.holder->minimumSizeHint().width();
        }
    }
    // The button is needed only when something leaves, so a lone control 30 wide that may leave
    // asks for 30, not 44.
    return {std::min(width, sizeHint().width()), layout()->minimumSize().height()};
}

int AdaptiveControlRow::neededWidth(const Slot* title) const {
    int width = 0;
    const Slot* previous = nullptr;
    for (const auto& slot : _slots) {
        const bool onTitleLine = title && (&slot == title || slot.control.withTitle);
        if (slot.isWanted() && !slot.overflowed && !onTitleLine) {
            const int natural = naturalWidth(*slot.control.view);
            // A flexible control counts only with what it must keep: a title 200 wide with a
            // minimum of 40 counts as 72, one 50 wide as 50.
            const int floor = std::max(flexibleFloor, slot.holder->minimumSizeHint().width());
            width += (width > 0 ? gapBefore(slot, previous) : 0) +
                     (slot.control.flexible ? std::min(natural, floor) : natural);
            previous = &slot;
        }
    }
    return width +
           (std::ranges::any_of(_slots, &Slot::overflowed) ? _options.spacing + moreButtonSize : 0);
}

AdaptiveControlRow::Slot* AdaptiveControlRow::nextToLeave() {
    // The lowest rank leaves first: the lower priority, and among equals the one marked
    // `leavesFirst`, since false sorts before true. The `<=` below gives a tie to the later
    // control, so equal ones leave from the end of the row.
    const auto rank = [](const Slot& slot) {
        return std::pair(slot.control.priority, !slot.control.leavesFirst);
    };
    Slot* next = nullptr;
    for (auto& slot : _slots) {
        if (slot.isWanted() && slot.mayLeave() && !slot.overflowed &&
            (!next || rank(slot) <= rank(*next))) {
            next = &slot;
        }
    }
    return next;
}

AdaptiveControlRow::Slot* AdaptiveControlRow::title() {
    const auto found = std::ranges::find_if(
        _slots, [](const Slot& slot) { return slot.control.flexible && slot.isWanted(); });
    return found == _slots.end() ? nullptr : &*found;
}

void AdaptiveControlRow::arrange() {
    // The overflowed holders are in the sheet now, and a new arrangement would pull them out of
    // it.
    if (_sheet) {
        return;
    }
    // Each pass starts with everything in the row, which is how controls come back when it grows.
    for (auto& slot : _slots) {
        slot.overflowed = false;
    }
    const Slot* onOwnLine =
        _options.titleMayWrap && sizeHint().width() > width() ? title() : nullptr;
    // The gaps may absorb up to `maxScaleDown` of the needed width. At 0.1, controls that need 400
    // still fit into 360. The need is measured again after each departure, because the first one
    // also brings in the "more" button.
    while (neededWidth(onOwnLine) * (1 - _options.maxScaleDown) > width()) {
        Slot* leaving = nextToLeave();
        if (!leaving) {
            break;
        }
        leaving->overflowed = true;
    }
    const auto gaps =
        std::ranges::count_if(
            _slots, [](const Slot& slot) { return slot.isWanted() && !slot.overflowed; }) -
        1;
    const int needed = neededWidth(onOwnLine);
    // What is still missing is shared among the gaps and rounded up: 20 pixels over 4 gaps take 5
    // from each.
    const double excess = std::clamp<double>(needed - width(), 0, needed * _options.maxScaleDown);
    placeHolders(onOwnLine, gaps > 0 ? qCeil(excess / static_cast<double>(gaps)) : 0);
}

void AdaptiveControlRow::placeHolders(const Slot* onOwnLine, int squeeze) {
    // Sums up the result as the squeeze, whether the title has its own line, and 0, 1 or 2 for
    // each control that is unwanted, overflowed or in the row. An unchanged list leaves the lines
    // alone, which matters because `arrange` also runs on layout requests, and rebuilding can
    // raise those itself.
    QList<int> arrangement{squeeze, onOwnLine ? 1 : 0};
    for (const auto& slot : _slots) {
        arrangement.append(!slot.isWanted() ? 0 : (slot.overflowed ? 1 : 2));
    }
    if (std::exchange(_arrangement, arrangement) == arrangement) {
        return;
    }
    for (FlexLayout* line : {_titleLine, _line}) {
        while (const QLayoutItem* item = line->takeAt(0)) {
            // Deleting a layout item leaves its widget alone, so the holders live on as children
            // of the row.
            delete item;
        }
    }
    _line->setOptions(
        {.justify = _options.pack == AdaptiveRowPack::Center ? Align::Center : Align::Start});
    bool hasFlexible = false;
    const Slot* previous = nullptr;
    for (const auto& slot : _slots) {
        slot.holder->setVisible(slot.isWanted() && !slot.overflowed);
        if (&slot == onOwnLine) {
            _titleLine->add(_titleLine->count() > 0
                                ? gap(slot.control.gapBefore.value_or(_options.spacing))
                                : nullptr);
            _titleLine->add(expanded(slot.holder.get()));
        } else if (onOwnLine && slot.control.withTitle && slot.isWanted() && !slot.overflowed) {
            _titleLine->add(slot.holder.get());
        } else if (slot.isWanted() && !slot.overflowed) {
            _line->add(previous ? gap(gapBefore(slot, previous) - squeeze) : nullptr);
            _line->add(expanded(slot.holder.get(), slot.control.flexible ? 1 : 0));
            hasFlexible = hasFlexible || slot.control.flexible;
            previous = &slot;
        }
    }
    const bool overflows = std::ranges::any_of(_slots, &Slot::overflowed);
    _more->setVisible(overflows);
    if (overflows) {
        // In a header without a flexible control this gap takes the spare width and pushes the
        // button to the far end. A flexible control would take that width already.
        _line->add(expanded(gap(_options.spacing),
                            _options.pack == AdaptiveRowPack::Header && !hasFlexible ? 1 : 0));
        _line->add(_more);
    }
}

void AdaptiveControlRow::openOverflow() {
    const auto ui = uiAround(*this);
    if (!ui || _sheet) {
        return;
    }
    _sheet = &ui->sheets.open(
        {.title = ui->l10n().moreActions(), .padding = {0, 0, 0, 12}, .spacing = 0});
    connect(_sheet, &Sheet::closing, this, &AdaptiveControlRow::takeBackOverflow);
    for (const auto& slot : _slots) {
        if (!slot.overflowed) {
            continue;
        }
        QWidget* view = slot.control.view;
        auto* line = row({.padding = {12, 4, 24, 4}, .spacing = 8},
                         {slot.holder.get(), expanded(label(view->toolTip(), type::bodyLarge, 2))});
        // Closed by what the control's tap does, not by a click that an unavailable one ignores.
        if (auto* button = qobject_cast<Pressable*>(view)) {
            _sheet->add(
                new Tappable({.minHeight = 56, .onTap = [button] { button->click(); }}, line));
            // The sheet is the receiver, so the connection ends with it and later taps in the row
            // are not affected.
            connect(button, &Pressable::tapped, _sheet, &Sheet::dismiss);
        } else {
            _sheet->add(line);
            // A group of controls closes the sheet as a single one does, whichever is chosen.
            for (auto* member : view->findChildren<Pressable*>()) {
                connect(member, &Pressable::tapped, _sheet, &Sheet::dismiss);
            }
        }
        // `placeHolders` hid the holder when its control left the row, and moving it into the
        // sheet does not undo that.
        slot.holder->show();
    }
}

void AdaptiveControlRow::takeBackOverflow() {
    // Cleared first, as `arrange` does nothing while a sheet is set.
    _sheet = nullptr;
    for (const auto& slot : _slots) {
        if (slot.overflowed) {
            slot.holder->setParent(this);
            // If the same controls overflow again, `placeHolders` returns early and would not hide
            // them.
            slot.holder->hide();
        }
    }
    updateGeometry();
    arrange();
}

bool AdaptiveControlRow::event(QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
        arrange();
    }
    return QWidget::event(event);
}

bool AdaptiveControlRow::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        // Queued, so that holders are not moved or hidden while the view is still in the middle of
        // its own show or hide. The filter sits on the views rather than the holders, so the row's
        // own hiding of holders does not come back here.
        QMetaObject::invokeMethod(
            this,
            [this] {
                updateGeometry();
                arrange();
            },
            Qt::QueuedConnection);
    }
    return false;
}

TrailingHugRow::TrailingHugRow(const FlexItem& leading, const FlexItem& trailing, int spacing,
                               QWidget* endButton)
    : FlexLayout(Qt::Horizontal) {
    // The trailing view is held at its natural width, so that the leading one gives way first.
    class Unyielding : public FlexLayout {
    public:
        Unyielding() : FlexLayout(Qt::Horizontal) {}
        // With the minimum equal to the natural size, a narrow row has nothing to take from this
        // part.
        [[nodiscard]] QSize minimumSize() const override { return sizeHint(); }
    };
    auto* held = new Unyielding;
    held->add(trailing);
    add(leading);
    add(gap(spacing));
    add(held);
    // Takes up the spare width, so that the trailing view stays next to the leading one and the
    // button goes to the end.
    add(spacer());
    add(endButton);
}

} // namespace orvel
