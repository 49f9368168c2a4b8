#pragma once

#include "utils/task.h"
#include "views/kit/controls/selectable_region.h"
#include "views/markdown/math_spans.h"

#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

namespace orvel {

class MathObjects;
class MathTypesetter;

/// A list nested deeper stands at this level: one nested thousands of times would push its words
/// out of the reply, and the empty items that hold its deeper levels would make it thousands of
/// lines tall.
inline constexpr int mostListLevels = 6;

/// Reads `source` into `document` as an answer is read: GitHub's dialect, without raw HTML. A
/// document of its own may be read so on a worker.
void readAnswerMarkdown(QTextDocument& document, const QString& source);

/// An assistant's reply: Markdown read without raw HTML and without loading images, headings in
/// bold, mathematics ($…$, $$…$$, \(…\), \[…\]) typeset. The user can select and copy it; it is as
/// tall as its text.
class MarkdownText : public OrvelSelectableRegion {
    Q_OBJECT

public:
    explicit MarkdownText(const Options& options = {});
    ~MarkdownText() override;

    void setMarkdown(const QString& markdown);
    [[nodiscard]] const QString& markdown() const { return _markdown; }

    /// Loads nothing: the text's only pictures are its formulas, which it draws itself.
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    /// Formulas copy as their source.
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    void changeEvent(QEvent* event) override;

private:
    struct Formula {
        QString source;
        QString tex;
        MathLayout layout;
        /// Of the text around it.
        QTextCharFormat format;
        /// What stands for it in the document now: its source while it is typeset, then its
        /// drawing.
        int start = 0;
        int length = 0;
        /// Shown as its source until its drawing or error comes.
        bool pending = false;
    };

    /// Lists nested deeper than `mostListLevels` stand at that level.
    void flattenDeepLists();
    void boldenHeadings();
    void replaceImagesWithTheirText();
    void placeFormulas(const std::vector<MathSpan>& spans);
    /// Puts a displayed formula centred on a line of its own.
    [[nodiscard]] QTextCursor standAlone(QTextCursor place);
    void show(std::size_t index, const MathOutcome& outcome);
    void replaceFormula(std::size_t index, const QString& text, const QTextCharFormat& format);
    [[nodiscard]] bool showsSource(std::size_t index) const;
    /// Typesets the reply's formulas in order while there is room to draw them.
    [[nodiscard]] QCoro::Task<> typesetFormulas(quint64 generation);
    /// Shows the formulas from `first` on that wait to be typeset as their source, as code.
    void showSourcesFrom(std::size_t first);
    [[nodiscard]] QCoro::Task<> typesetFormula(std::size_t index, quint64 generation);

    MathTypesetter& _typesetter;
    MathObjects* _objects;
    QString _markdown;
    quint64 _generation = 0;
    std::vector<Formula> _formulas;
};

} // namespace orvel
