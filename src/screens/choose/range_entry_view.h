#pragma once

#include "services/passages/passage_form.h"
#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class BookField;
class IconButton;
class TextField;

/// Where one range of verses is typed: a book and, once there is one, its chapters and verses.
class RangeEntryView : public QWidget {
    Q_OBJECT

public:
    explicit RangeEntryView(const Ui& ui);

    [[nodiscard]] RangeEntry entry() const;
    void setEntry(const RangeEntry& entry);
    void hideBookOptions();
    /// Where the next range starts.
    void focusBook();

signals:
    /// The user chose or cleared the book, or changed a number.
    void edited();
    void addRequested();

private:
    [[nodiscard]] TextField* numberField(const QString& label);
    void chooseBook(const QString& book);
    void toggleCrossChapter();
    void refresh();

    Ui _ui;
    QString _book;
    bool _crossesChapters = false;
    BookField* _bookField;
    TextField* _chapter;
    TextField* _startVerse;
    TextField* _endChapter;
    TextField* _endVerse;
    IconButton* _crossToggle;
    QWidget* _numbers = nullptr;
};

} // namespace orvel
