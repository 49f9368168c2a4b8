/*
 * Shows a reader a list whose rows are drawn, not widgets, by giving each row it asks for an
 * interface of its own. The list's interface makes a row's on the first request, registers it with
 * QAccessible and keeps only the id, under the row's number. A row's interface reads its text,
 * state and place live from the model and the ListView, and passes actions back to the ListView.
 * When rows come, go or move, the ids are put under new numbers; when data changes, the known rows
 * compare what they last told with what holds now.
 */
#include "views/kit/lists/list_accessibility.h"

#include "l10n/app_localizations.h"
#include "utils/text.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/ui.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace orvel {

/// A row of a list. It has no object of its own, so the list keeps it and lets it go with its row.
class ListRowAccessibility final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The texts and the open state are taken at once as the baseline, so that the first data
    // change announces only what differs from them.
    ListRowAccessibility(ListView& list, const QModelIndex& index)
        : _list(&list),
          _index(index),
          _expanded(expandedState()),
          _toldName(text(QAccessible::Name)),
          _toldDescription(text(QAccessible::Description)) {}

    // An interface can outlast its row or its list, so whatever reads the model or the list checks
    // this first; the private helpers rely on their callers for it.
    [[nodiscard]] bool isValid() const override { return _list && _index.isValid(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override {
        return _list ? _list->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override {
        return _list ? QAccessible::queryAccessibleInterface(_list.data()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    [[nodiscard]] int row() const { return isValid() ? _index.row() : -1; }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        if (!isValid()) {
            return {};
        }
        switch (kind) {
        case QAccessible::Name: {
            const QString name = spokenIn(*_list, accessibleRowName(_index));
            // Where the keyboard stands on one of the row's buttons, that button comes first.
            const std::optional<RowZone> focused = focusedZone();
            // With the keyboard on a button whose tooltip is "Play", a row named "Chapter 1" reads
            // "Play, Chapter 1" where the separator is ", "; a button without a tooltip leaves
            // just "Chapter 1".
            const QString button = focused ? focused->tooltip : QString();
            const auto ui = uiAround(*_list);
            const QString comma = ui ? ui->l10n().listSeparator() : QStringLiteral(", ");
            return button.isEmpty() ? name : button + comma + name;
        }
        case QAccessible::Description:
            return spokenIn(*_list, _index.data(Qt::AccessibleDescriptionRole).toString());
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    [[nodiscard]] QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // The row's own rectangle, without the heading, footing or padding that the first and last
        // items also make room for. It is in viewport coordinates, while a reader wants those of
        // the screen.
        const QRect place = _list->rowRect(_index);
        return {_list->viewport()->mapToGlobal(place.topLeft()), place.size()};
    }

    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // A row scrolled out of the viewport counts as invisible; one that shows only in part does
        // not.
        state.invisible =
            !_list->isVisible() || !_list->viewport()->rect().intersects(_list->rowRect(_index));
        state.focusable = isEnabled();
        // The keyboard on a button of the row that is unavailable makes the row read as one.
        if (const std::optional<RowZone> focused = focusedZone();
            focused && focused->isAnnouncedDisabled) {
            state.disabled = true;
        }
        state.focused = _list->hasFocus() && _list->currentIndex() == _index;
        // A row whose model gives no check state is not checkable at all; a partially checked one
        // reads as not checked.
        if (const QVariant check = _index.data(Qt::CheckStateRole); check.isValid()) {
            state.checkable = true;
            state.checked = check.value<Qt::CheckState>() == Qt::Checked;
        }
        if (const auto expanded = expandedState()) {
            state.expandable = true;
            state.expanded = *expanded;
            state.collapsed = !*expanded;
        }
        return state;
    }

    // The cast matters: with two base classes, the action part lies at another address than the
    // object itself, and a void pointer cannot be adjusted later.
    [[nodiscard]] void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override {
        if (!isValid() || !isEnabled()) {
            return {};
        }
        QStringList names{pressAction()};
        // The menu is offered only where the model marks the row as having one and something is
        // connected to the list's menu signal.
        if (_index.data(ListView::menuRole).toBool() && _list->offersRowMenu()) {
            names.append(showMenuAction());
        }
        return names;
    }

    // The names are worked out again at the call, so an action asked of a row that has since gone
    // or been disabled does nothing. Keep the call to the list last: a handler may remove the row,
    // and with it this object.
    void doAction(const QString& name) override {
        if (!actionNames().contains(name)) {
            return;
        }
        if (name == pressAction()) {
            _list->activate({_index, {}});
        } else {
            _list->requestRowMenu(_index);
        }
    }

    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

    /// Tells a reader what changed of the row that it hears: its name, its description, and
    /// whether it is open. The model says only that something changed, as a colour may have.
    void announceChanges() {
        announceText(QAccessible::Name, _toldName, QAccessible::NameChanged);
        announceText(QAccessible::Description, _toldDescription, QAccessible::DescriptionChanged);
        announceExpansion();
    }

private:
    /// The button of the row that the keyboard is on, if any.
    [[nodiscard]] std::optional<RowZone> focusedZone() const {
        // The list holds one focused zone for all its rows, so it belongs to this row only while
        // this is the current one.
        if (!_list->hasFocus() || !_list->_focusedZone || _list->currentIndex() != _index) {
            return std::nullopt;
        }
        // The zones are asked for afresh; if the row no longer has the focused one, it reads as a
        // plain row.
        for (const RowZone& zone : _list->zonesOf(_index)) {
            if (zone.id == *_list->_focusedZone) {
                return zone;
            }
        }
        return std::nullopt;
    }

    // Compares with the text last told, so a change of colour alone sends nothing. The new text is
    // stored before the event goes out, as a reader may ask back while it handles it. The event
    // names this interface because the row has no QObject to name.
    void announceText(QAccessible::Text kind, QString& told, QAccessible::Event change) {
        if (QString now = text(kind); now != told) {
            told = std::move(now);
            QAccessibleEvent event(this, change);
            QAccessible::updateAccessibility(&event);
        }
    }

    // Going from closed to open is told, and so is a row that becomes one that can open; a row
    // that stops being one is only remembered.
    void announceExpansion() {
        const auto expanded = expandedState();
        if (std::exchange(_expanded, expanded) == expanded || !expanded) {
            return;
        }
        // These flags say which parts of the state changed, not their new values, which the reader
        // gets from state(). Both are set because each is the opposite of the other.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

    [[nodiscard]] bool isEnabled() const {
        return _index.flags().testFlag(Qt::ItemIsEnabled) && _list->isEnabled();
    }

    // No value means that the row does not open at all, which differs from false, a row that is
    // closed.
    [[nodiscard]] std::optional<bool> expandedState() const {
        const QVariant expanded = _index.data(ListView::expandedRole);
        return expanded.isValid() ? std::optional(expanded.toBool()) : std::nullopt;
    }

    // The list and the index must stay declared before the fields below, whose initialisers read
    // the row through them.
    QPointer<ListView> _list;
    // Follows its row as others come and go before it, and turns invalid when the row is removed;
    // rekeyRows() depends on both.
    QPersistentModelIndex _index;
    std::optional<bool> _expanded;
    QString _toldName;
    QString _toldDescription;
};

namespace {

class ListAccessibility final : public QAccessibleWidget {
public:
    explicit ListAccessibility(ListView& list) : QAccessibleWidget(&list, QAccessible::List) {
        // The list must have its model by now, since the signals of this one are what keeps the
        // rows' numbers right.
        QAbstractItemModel* model = list.model();
        for (const auto signal :
             {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            QObject::connect(model, signal, &_context, [this] { rekeyRows(); });
        }
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &_context, [this] { rekeyRows(); });
        // A reset makes all persistent indexes invalid, so rekeying then lets every row's
        // interface go.
        QObject::connect(model, &QAbstractItemModel::modelReset, &_context,
                         [this] { rekeyRows(); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &_context,
                         [this] { rekeyRows(); });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &_context,
                         [this](const QModelIndex& first, const QModelIndex& last) {
                             for (int row = first.row(); row <= last.row(); ++row) {
                                 // Looks up without making: a row that no reader has asked for has
                                 // told nothing that could be out of date.
                                 if (ListRowAccessibility* known = knownRow(row)) {
                                     known->announceChanges();
                                 }
                             }
                         });
    }

    // No QObject stands behind the rows' interfaces to take them along when it dies, so they are
    // deleted here by id.
    ~ListAccessibility() override {
        for (const QAccessible::Id id : std::as_const(_rows)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    [[nodiscard]] int childCount() const override { return list().model()->rowCount(); }

    // Registration hands the new interface to QAccessible, which finds it by id from then on. A
    // long list thus costs only the rows that are asked for, and asking again gives the same
    // object.
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        if (ListRowAccessibility* known = knownRow(index)) {
            return known;
        }
        auto* made = new ListRowAccessibility(list(), list().model()->index(index, 0));
        _rows.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const ListRowAccessibility*>(child);
        const int index = row ? row->row() : -1;
        // A row of another list can have the same number, so it must also be the very interface
        // kept here under it.
        return index >= 0 && knownRow(index) == row ? index : -1;
    }

    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = list().viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list().indexAt(at);
        // The first item's area includes the heading and the last one's the footing; a point there
        // is on no row.
        return index.isValid() && list().rowRect(index).contains(at) ? child(index.row()) : nullptr;
    }

    [[nodiscard]] QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list().currentIndex();
        return list().hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    [[nodiscard]] ListView& list() const { return *static_cast<ListView*>(widget()); }

    // The cast holds because only ids of row interfaces ever go into the hash.
    [[nodiscard]] ListRowAccessibility* knownRow(int row) const {
        const auto found = _rows.constFind(row);
        return found == _rows.cend()
                   ? nullptr
                   : static_cast<ListRowAccessibility*>(QAccessible::accessibleInterface(*found));
    }

    /// Rows that stay keep their interfaces, which a reader may hold, under their new places.
    void rekeyRows() {
        // With rows 0, 1 and 2 known and row 1 removed, 0 stays, the interface of 1 is deleted,
        // and that of 2 moves to 1. A new hash is filled because writing into the old one could
        // overwrite an id not yet visited.
        QHash<int, QAccessible::Id> kept;
        for (const QAccessible::Id id : std::as_const(_rows)) {
            auto* known = static_cast<ListRowAccessibility*>(QAccessible::accessibleInterface(id));
            if (known && known->row() >= 0 && !kept.contains(known->row())) {
                kept.insert(known->row(), id);
            } else {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
        _rows = std::move(kept);
    }

    mutable QHash<int, QAccessible::Id> _rows;
    // The connections end with this object, as the interface is no QObject itself. Declared last,
    // it is destroyed before the hash that their handlers use.
    QObject _context;
};

} // namespace

QString accessibleRowName(const QModelIndex& index) {
    // An empty accessible text counts as none, and the text on display stands in.
    const QString name = index.data(Qt::AccessibleTextRole).toString();
    return withoutDirectionalFormatting(name.isEmpty() ? index.data(Qt::DisplayRole).toString()
                                                       : name);
}

// The caller takes over the new interface; the list view's accessibility factory returns it to
// QAccessible.
QAccessibleInterface* listAccessibility(ListView& list) {
    return new ListAccessibility(list);
}

} // namespace orvel
