#pragma once

#include "models/passages/pericope.h"
#include "utils/task.h"
#include "views/kit/overlays/page.h"

#include <QSet>

namespace orvel {

class OrvelAppState;
class PassageMultiSelectList;

/// Chooses which of the passages with text a text export takes, with a search field. Its check
/// mark gives the choice; leaving it any other way gives nothing.
class TextExportPassagePicker : public Page {
    Q_OBJECT

public:
    TextExportPassagePicker(const Ui& ui, const OrvelAppState& state, QSet<QString> selected,
                            QList<Pericope> passages);

    /// None when the user leaves without the check mark.
    [[nodiscard]] static QCoro::Task<std::optional<QSet<QString>>>
    choose(Ui ui, const OrvelAppState& state, QSet<QString> selected, QList<Pericope> passages);

private:
    void refresh();

    const OrvelAppState& _state;
    QSet<QString> _selected;
    QList<Pericope> _passages;
    QString _query;
    PassageMultiSelectList* _list;
};

} // namespace orvel
