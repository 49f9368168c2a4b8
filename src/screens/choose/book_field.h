#pragma once

#include "views/kit/lists/row_list_model.h"
#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class IconButton;
class ListView;
class TextField;

/// A field for one of the 66 books, which lists those that match while it is being filled in.
/// Books go in and out by their English names.
class BookField : public QWidget {
    Q_OBJECT

public:
    explicit BookField(const Ui& ui);

    /// Empty for none.
    void setBook(const QString& book);
    void hideOptions();

signals:
    /// The user took a book from the list or, with an empty name, cleared the field.
    void bookChosen(const QString& book);
    /// The user typed over the name of the chosen book.
    void bookDropped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// A book that matches what is typed, by its shown name.
    struct Option {
        QString title;

        [[nodiscard]] QString name() const { return title; }
        [[nodiscard]] bool isTappable() const { return true; }
        bool operator==(const Option&) const = default;
    };

    [[nodiscard]] QString displayName(const QString& book) const;
    void follow(const QString& text);
    void showOptions();
    void choose(const QString& book);

    Ui _ui;
    QString _book;
    QStringList _options;
    RowListModel<Option>* _optionNames;
    TextField* _field;
    IconButton* _clear;
    ListView* _list;
    QWidget* _listFrame;
};

} // namespace orvel
