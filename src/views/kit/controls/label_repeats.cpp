#include "views/kit/controls/label_repeats.h"

#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/overlays/layer.h"

#include <QAccessible>
#include <QTextBoundaryFinder>

namespace orvel {

namespace {

/// The layer that holds `label`, unless a control holds it first: a text of a control is the
/// control's own.
const Layer* layerHeadedBy(const Label& label) {
    for (const QWidget* part = label.parentWidget(); part; part = part->parentWidget()) {
        if (qobject_cast<const Pressable*>(part)) {
            return nullptr;
        }
        if (const auto* layer = qobject_cast<const Layer*>(part)) {
            return layer;
        }
    }
    return nullptr;
}

} // namespace

bool saysAsWords(const QString& text, const QString& words) {
    if (words.isEmpty()) {
        return false;
    }
    // Word bounds as the script has them: in a script written without spaces, as Chinese, each
    // character may start a word, while the digits of "15" stay one.
    QTextBoundaryFinder bounds(QTextBoundaryFinder::Word, text);
    for (qsizetype at = text.indexOf(words); at >= 0; at = text.indexOf(words, at + 1)) {
        bounds.setPosition(at);
        const bool starts = bounds.isAtBoundary();
        bounds.setPosition(at + words.size());
        if (starts && bounds.isAtBoundary()) {
            return true;
        }
    }
    return false;
}

bool repeatsItsLayer(const Label& label, const QString& name) {
    const Layer* layer = layerHeadedBy(label);
    QAccessibleInterface* node =
        layer ? QAccessible::queryAccessibleInterface(const_cast<Layer*>(layer)) : nullptr;
    if (!node || node->text(QAccessible::Name) != name) {
        return false;
    }
    for (const Label* text : layer->findChildren<Label*>()) {
        if (!text->text().isEmpty() && text->isVisibleTo(layer) && layerHeadedBy(*text) == layer) {
            return text == &label;
        }
    }
    return false;
}

bool repeatsItsControl(const Label& label, const QString& name) {
    for (const QWidget* part = label.parentWidget(); part; part = part->parentWidget()) {
        if (qobject_cast<const Layer*>(part)) {
            return false;
        }
        if (qobject_cast<const Pressable*>(part)) {
            QAccessibleInterface* control =
                QAccessible::queryAccessibleInterface(const_cast<QWidget*>(part));
            if (!control || control->role() == QAccessible::Grouping ||
                control->role() == QAccessible::Graphic) {
                return false;
            }
            return saysAsWords(control->text(QAccessible::Name) + u'\n' +
                                   control->text(QAccessible::Description),
                               name);
        }
    }
    return false;
}

} // namespace orvel
