#pragma once

#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"

class QLineEdit;
class QTextEdit;

namespace orvel {

class IconView;
class Label;

struct TextFieldOptions {
    QString text;
    /// Rests inside the empty field, and moves up into the outline.
    QString label;
    QString hint;
    /// What readers call a field without a label, in place of its hint, which they then give as
    /// its description.
    QString name;
    QColor hintColor = colors::outline;
    /// A line under the field.
    QString helper;
    /// At the start.
    Icon icon = Icon::None;
    QColor iconColor = colors::onSurfaceVariant;
    int iconSize = 22;
    /// With more than one line at most, Enter starts a line and Ctrl+Enter submits. The field
    /// grows with its text between the two; a `maxLines` of 0 is no limit.
    int minLines = 1;
    int maxLines = 1;
    /// Enter submits all the same, and Shift+Enter starts a line.
    bool enterSubmits = false;
    /// For a code or key of one unbroken token: its lines fill to the edge, where breaking at
    /// words would leave its first piece alone on a line of its own after a hyphen.
    bool breaksAnywhere = false;
    /// In UTF-16 units. 0 is a limit far beyond what is typed, which keeps a pasted blob from
    /// holding the window.
    int maxLength = 0;
    TextStyle style = type::bodyLarge;
    /// For a field of one line.
    bool centered = false;
    /// Of the outline's corners.
    double radius = 8;
    /// 48 high instead of 56.
    bool dense = false;
    /// A filled, fully round field without an outline, as for searching and chatting.
    bool rounded = false;
    /// In place of the outline. Its border, if it has one, shows the focus and an error.
    std::optional<Decoration> box;
    /// Shows a `SearchClearButton` while it holds text.
    bool clearable = false;
    bool obscured = false;
    bool readOnly = false;
    bool autofocus = false;
    /// On changes by the user, not by `setText`.
    std::function<void(const QString&)> onChanged;
    /// Without it, Enter presses the primary action of the sheet.
    Callback onSubmit;
};

/// The size at which a field's label rests inside it: the size it is given, or smaller, down to
/// the size it has once raised, so that it fits `room` rather than be cut.
[[nodiscard]] double restingLabelSize(const QString& label, int room);

/// An outlined field for plain text on one line or several.
class TextField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)

public:
    using Options = TextFieldOptions;

    explicit TextField(Options options = {});
    ~TextField() override;

    [[nodiscard]] QString text() const;
    /// Puts the cursor at the end. The same text again changes nothing.
    void setText(const QString& text);
    void selectAll();

    /// In UTF-16 units; equal when nothing is selected.
    struct Selection {
        int start = 0;
        int end = 0;
    };
    [[nodiscard]] Selection selection() const;
    void setSelection(Selection selection);

    void setLabel(const QString& label);
    void setHint(const QString& hint);
    void setName(const QString& name);
    void setHelper(const QString& helper);
    /// Replaces the helper and turns the field red; an empty text ends that.
    void setError(const QString& error);
    void setIcon(Icon icon);
    void setReadOnly(bool readOnly);
    void setObscured(bool obscured);
    /// For content that has a direction of its own.
    void setTextDirection(Qt::LayoutDirection direction);
    /// Adds a button inside the field, at the end.
    void addTrailing(QWidget* button);

    /// The editor inside, for validators and event filters. One of the two is null.
    [[nodiscard]] QLineEdit* lineEdit() const { return _line; }
    [[nodiscard]] QTextEdit* textEdit() const { return _area; }

    [[nodiscard]] QSize sizeHint() const override;

signals:
    /// Any change.
    void textChanged(const QString& text);
    /// A change by the user.
    void edited(const QString& text);
    void focusChanged(bool focused);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void createEditor();
    void handleTextChange();
    void updateLook();
    void fitLines();
    void showWholeLines();
    [[nodiscard]] bool handleKey(QKeyEvent& event);
    void alignToReadingDirection();
    void drawOutline(QPainter& painter, const QRectF& labelRect) const;

    Options _options;
    QString _error;
    QLineEdit* _line = nullptr;
    QTextEdit* _area = nullptr;
    QWidget* _editor = nullptr;
    QWidget* _frame = nullptr;
    FlexLayout* _frameRow = nullptr;
    IconView* _icon = nullptr;
    QWidget* _clear = nullptr;
    Label* _note = nullptr;
    /// Takes the note's place for an error that came while the focus was elsewhere: a line made
    /// an alert only for such errors, so that readers hear it as it shows.
    Label* _arrivedError = nullptr;
    bool _errorArrived = false;
    /// The interface language the error was set in.
    QString _errorLanguage;
    /// Enter was pressed in the field, and nothing typed since.
    bool _submitted = false;
    Tween _labelRise{this};
    /// The resting label's size for the width it was measured at, since every paint asks for it.
    struct RestingLabel {
        QString label;
        int room = -1;
        double size = 0;
    };
    mutable RestingLabel _restingLabel;
    /// Whether the limit is the options' own rather than the one of every field.
    bool _hasOwnLimit;
    bool _settingText = false;
    /// The line's text as the last change left it.
    QString _lineText;
};

/// The button inside a search field that empties it. The field keeps the focus.
class SearchClearButton : public IconButton {
    Q_OBJECT

public:
    explicit SearchClearButton(Callback onClear);
};

/// A rounded, clearable field with a search icon.
[[nodiscard]] TextField* searchField(const QString& hint,
                                     std::function<void(const QString&)> onChanged);

} // namespace orvel
