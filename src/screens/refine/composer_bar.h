/*
 * Declares a widget that keeps no comment state of its own: it refers to a composer and a
 * selection, and a Refresher has it redrawn from them when they change.
 */
#pragma once

#include "views/kit/refresher.h"
#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class CommentComposer;
class ContextChip;
class IconButton;
class PendingImageStrip;
class PreviewRow;
class RecordingRow;
class RefinePlayer;
class RefineSelection;
class TextField;

/// The bar at the foot of the Refine tab in which a comment is written, recorded and sent.
class ComposerBar : public QWidget {
    Q_OBJECT

public:
    ComposerBar(const Ui& ui, CommentComposer& composer, RefineSelection& selection,
                RefinePlayer& player);

    void focusField();

protected:
    // Watches the text field's inner editor and takes only the Enter presses that send.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QWidget* createTextRow();
    void showMediaSheet();
    void submit();
    void refresh();
    void showRows();
    void refreshChips();

    Ui _ui;
    // Held by reference, as is the selection, so both must outlive the bar.
    CommentComposer& _composer;
    RefineSelection& _selection;
    ContextChip* _rangeChip;
    ContextChip* _quoteChip;
    ContextChip* _replyChip;
    PendingImageStrip* _images;
    RecordingRow* _recordingRow;
    PreviewRow* _previewRow;
    QWidget* _textRow = nullptr;
    IconButton* _add = nullptr;
    TextField* _field = nullptr;
    IconButton* _send = nullptr;
    IconButton* _record = nullptr;
    // Is built from _ui, so it must stay declared after it.
    Refresher _refresher{_ui, this, [this] { refresh(); }};
};

} // namespace orvel
