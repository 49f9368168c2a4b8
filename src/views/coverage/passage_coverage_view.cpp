/*
 * Shows a coverage list with its controls and explains an empty result. Setters and the model's
 * `outdated` signal ask the refresher, the refresher calls the model's `update`, and the model's
 * `updated` signal brings `showModel`, which sets the lens switch, filters, panel and empty states
 * from the model. The stage panel and one of the two empty states form the list's heading and
 * scroll with it; the status filters and the other empty state lie outside the list. A private
 * accessibility interface puts that heading before the list for screen readers.
 */
#include "views/coverage/passage_coverage_view.h"

#include "views/context/view_context.h"
#include "views/coverage/coverage_delegate.h"
#include "views/coverage/coverage_filter_rows.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/layout/surface.h"

#include <QAccessibleWidget>

namespace orvel {
namespace {

// Positions in the lens switch. They must match the order in which the constructor hands over the
// choices, status first and stage second, since `onChanged` and `showModel` go by the number
// alone.
constexpr int statusSegment = 0;
constexpr int stageSegment = 1;

} // namespace

/// A list tells a reader of its rows only, so the panel that scrolls with them would be met by the
/// keyboard alone: the view offers it just before the list, where it shows, and the panel names
/// the view as its parent, so that a reader going up meets what it met going down.
class PassageCoverageView::Accessibility final : public QAccessibleWidget {
public:
    explicit Accessibility(PassageCoverageView* view) : QAccessibleWidget(view) {}

    // One more than the widget's own children, for the heading, which is no direct child of the
    // view.
    [[nodiscard]] int childCount() const override { return QAccessibleWidget::childCount() + 1; }

    // Slips the heading in at the list's place and moves the list and what follows it up by one.
    // With the list as the widget's child 2, index 1 is unchanged, 2 gives the heading and 3 the
    // list.
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        const int list = listIndex();
        if (index == list) {
            return QAccessible::queryAccessibleInterface(view()._listHeading);
        }
        return QAccessibleWidget::child(index > list ? index - 1 : index);
    }

    // The inverse of `child`; the two must agree for a reader to step between siblings. An
    // interface that is no child gives -1 in the base class and stays -1, because the list's place
    // is never below 0.
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        if (child && child->object() == view()._listHeading) {
            return listIndex();
        }
        const int index = QAccessibleWidget::indexOfChild(child);
        return index >= listIndex() ? index + 1 : index;
    }

    // Qt asks a factory by class name, from the object's own class up through its bases, and null
    // leaves the object to the next candidate. `staticMetaObject` is the view's here, found
    // through the enclosing class.
    static QAccessibleInterface* make(const QString& className, QObject* object) {
        if (className == QLatin1StringView(staticMetaObject.className())) {
            return new Accessibility(static_cast<PassageCoverageView*>(object));
        }
        // The heading goes by the class name of a plain QWidget, which other widgets share. So the
        // parents are walked up to the nearest coverage view, and the object gets the special
        // interface only if it is that view's heading.
        if (className != QLatin1StringView(QWidget::staticMetaObject.className())) {
            return nullptr;
        }
        for (QObject* part = object->parent(); part; part = part->parent()) {
            if (auto* view = qobject_cast<PassageCoverageView*>(part)) {
                return view->_listHeading == object ? new Heading(view) : nullptr;
            }
        }
        return nullptr;
    }

private:
    /// The panel, whose widget lies in the list's viewport.
    class Heading final : public QAccessibleWidget {
    public:
        explicit Heading(PassageCoverageView* view)
            : QAccessibleWidget(view->_listHeading), _view(view) {}

        [[nodiscard]] QAccessibleInterface* parent() const override {
            return QAccessible::queryAccessibleInterface(_view);
        }

    private:
        PassageCoverageView* _view;
    };

    [[nodiscard]] const PassageCoverageView& view() const {
        return *static_cast<const PassageCoverageView*>(widget());
    }

    // Without the list among the children this gives their count, which puts the heading last.
    [[nodiscard]] int listIndex() const {
        for (int index = 0; index < QAccessibleWidget::childCount(); ++index) {
            if (QAccessibleWidget::child(index)->object() == view()._list) {
                return index;
            }
        }
        return QAccessibleWidget::childCount();
    }
};

// Members are made in the order the header declares them. `_listHeading` takes in `_stagePanel`
// and `_nothingInList`, and `_list` takes the model, so those must stay declared first.
PassageCoverageView::PassageCoverageView(const ViewContext& app,
                                         std::function<void(const Pericope&)> onOpenPassage)
    : _app(app),
      _model(new CoverageModel(app)),
      _lensSwitch(new SegmentedButton(
          {.showsCheck = false,
           .onChanged = [this](int segment) { _model->setStageLens(segment == stageSegment); }})),
      _statusFilters(boxed(column({new StatusFilterRow(app.ui, *_model), divider()}))),
      _stagePanel(new StageLensPanel(app.ui, *_model)),
      _nothingInList(new EmptyState),
      _listHeading(boxed(column({_stagePanel, _nothingInList}))),
      _nothing(new EmptyState),
      _list(new ListView(_model, new CoverageDelegate(app.ui, *_model))),
      _refresher(app.ui, this, [this] { _model->update(); }) {
    installAccessibleFactory(Accessibility::make);
    _list->setHeading(_listHeading);
    _list->setBottomPadding(16);
    setLayout(column({column({.padding = {12, 8, 12, 4}, .align = Align::Center}, {_lensSwitch}),
                      column({.maxWidth = readingWidth}, {_statusFilters}), expanded(_list),
                      expanded(_nothing)}));
    // The last child, so that it outlives the widgets that show it.
    _model->setParent(this);

    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _lensSwitch->setChoices({{.text = l10n.coverageLensStatus(), .icon = Icon::DonutLarge},
                                 {.text = l10n.coverageLensStage(), .icon = Icon::LayersOutlined}});
    });
    _refresher.on(_model, &CoverageModel::outdated);
    connect(_model, &CoverageModel::updated, this, &PassageCoverageView::showModel);
    connect(_list, &ListView::rowTapped, this, [this, onOpenPassage](const QModelIndex& index) {
        // A row without the enabled flag ignores the tap. The entry is used unchecked below, so
        // the model may enable only rows that have one.
        if (index.flags().testFlag(Qt::ItemIsEnabled)) {
            // A copy, since opening it may well change the rows.
            onOpenPassage(Pericope(_model->rowAt(index).entry->passage));
        }
    });
}

void PassageCoverageView::setPassages(const QList<Pericope>& passages,
                                      const QSet<QString>& projectIds) {
    _model->setScope(passages, projectIds);
    _refresher.request();
}

void PassageCoverageView::setListName(const QString& name) {
    _list->setAccessibleName(name);
}

void PassageCoverageView::setEmptyMessage(const QString& message) {
    // Read in `showModel`, so the words on screen change when the model next reports an update.
    _emptyMessage = message;
    _refresher.request();
}

void PassageCoverageView::showModel() {
    const bool byStage = _model->isStageLens();
    const bool hasRows = _model->rowCount() > 0;
    _lensSwitch->setVisible(_model->offersStageLens());
    _lensSwitch->setSelected(byStage ? stageSegment : statusSegment);
    _statusFilters->setVisible(!byStage);
    _stagePanel->setVisible(byStage);
    // By stage the list stays visible even without rows, because the panel is part of its heading
    // and would vanish with it; the message then shows under the panel. By status, a list without
    // rows gives its room to `_nothing`.
    _list->setVisible(byStage || hasRows);
    _nothingInList->setVisible(byStage && !hasRows);
    _nothing->setVisible(!byStage && !hasRows);

    // Takes in books that the list does not hold are no reason to say that nothing is recorded.
    EmptyStateOptions why{.message = _app.l10n().noPassagesFound()};
    if (!_model->hasBooks() && !_model->hasTakes()) {
        why = {.icon = Icon::MicOffOutlined,
               .message =
                   _emptyMessage.isEmpty() ? _app.l10n().collectionNoRecordings() : _emptyMessage,
               .color = colors::onSurfaceVariant};
    }
    // Both get the same words, as at most one of them is visible at a time.
    _nothingInList->set(why);
    _nothing->set(why);
}

} // namespace orvel
