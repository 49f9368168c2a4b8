#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/ui.h"

namespace orvel {

class IconButton;
class SectionTextEditor;
class TextField;
class VerseTextTermChipLine;

/// One section in the editor: its verse, its text, its key terms and its microphone.
class SectionRow : public Tappable {
    Q_OBJECT

public:
    SectionRow(const Ui& ui, SectionTextEditor& editor);

    /// A row stays with its verses while other sections come and go.
    void setIndex(int index) { _index = index; }
    void showText();
    /// Whether it is active, being heard or being dictated to.
    void showActivity();
    void focusField();
    [[nodiscard]] VerseTextTermChipLine& termChips() const { return *_termChips; }

signals:
    /// Enter was pressed in the field.
    void submitted(int index);

protected:
    [[nodiscard]] bool hitButton(const QPoint& position) const override {
        return rect().contains(position);
    }

private:
    class VerseBadge;

    Ui _ui;
    SectionTextEditor& _editor;
    int _index = 0;
    VerseBadge* _badge;
    TextField* _field;
    VerseTextTermChipLine* _termChips;
    IconButton* _microphone;
};

} // namespace orvel
