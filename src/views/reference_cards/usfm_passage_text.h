#pragma once

#include "models/passages/scripture_passage.h"
#include "views/kit/ui.h"
#include "views/scripture_text/scripture_selection_controller.h"

#include <QWidget>

namespace orvel {

class UsfmWidget;

/// A passage in its paragraphs, whose words the reader selects and copies while it does not play,
/// and whose playing verse is highlighted while it does. Text restricted to the application copies
/// only a short span.
class UsfmPassageText : public QWidget {
    Q_OBJECT

public:
    explicit UsfmPassageText(const Ui& ui);
    ~UsfmPassageText() override;

    void setPassage(const ScripturePassage& passage, bool appOnly, Qt::LayoutDirection direction);
    /// While active, taps select nothing and the verse at `activeVerse` of `markers` is
    /// highlighted; -1 highlights none.
    void setPlayback(bool active, int activeVerse, const QList<VerseMarker>& markers);

    /// The reader has chosen a range of words.
    [[nodiscard]] bool hasUserSelection() const { return _userHasSelection; }
    [[nodiscard]] const ScriptureSelectionController& selection() const { return _selection; }
    /// Where the text of a verse of `markers` begins, as a part of the whole text; none when it is
    /// not found.
    [[nodiscard]] std::optional<double> verseFraction(int index,
                                                      const QList<VerseMarker>& markers) const;

    /// The copy and select-all menu, at `anchor` or at a point of it.
    void showSelectionMenu(QWidget* anchor, std::optional<QPoint> position = {});
    void copySelection();
    void selectAll();

signals:
    void userSelectionChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void onWordTap(ScriptureWordId word);
    void onSelectionChanged();
    [[nodiscard]] std::optional<std::pair<ScriptureWordId, ScriptureWordId>> fullRange() const;

    Ui _ui;
    ScriptureSelectionController _selection;
    UsfmWidget* _view;
    ScripturePassage _passage;
    QList<UsfmLine> _lines;
    bool _appOnly = false;
    bool _active = false;
    bool _userHasSelection = false;
    std::optional<ScriptureWordId> _anchor;
    /// The highlight is being set, which is no choice of the reader's.
    bool _highlighting = false;
};

} // namespace orvel
