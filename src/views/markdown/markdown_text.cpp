#include "views/markdown/markdown_text.h"

#include "utils/async.h"
#include "views/kit/theme/text_style.h"
#include "views/markdown/math_objects.h"
#include "views/markdown/math_typesetter.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <set>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcMarkdownText, "orvel.markdown")

/// A document that loads no resource at all: no file, nothing from the network.
class ClosedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

QTextCharFormat pendingFormat(QTextCharFormat format) {
    format.setForeground(colors::onSurfaceVariant);
    return format;
}

QTextCharFormat codeFormat(QTextCharFormat format) {
    format.setFontFamilies(TextStyle{}.monospace().font().families());
    format.setFontFixedPitch(true);
    return format;
}

} // namespace

void readAnswerMarkdown(QTextDocument& document, const QString& source) {
    document.setMarkdown(source,
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub) |
                             QTextDocument::MarkdownNoHTML);
}

MarkdownText::MarkdownText(const Options& options)
    : OrvelSelectableRegion(options), _typesetter(MathTypesetter::forApplication()) {
    auto* document = new ClosedDocument(this);
    document->setDocumentMargin(0);
    // A document of its own starts in the application's font, not in the text style's.
    document->setDefaultFont(font());
    document->setDefaultTextOption(this->document()->defaultTextOption());
    document->setUndoRedoEnabled(false);
    setDocument(document);
    _objects = new MathObjects(*document);
    _objects->setColor(palette().color(QPalette::Text));
    if (!options.text.isEmpty()) {
        setMarkdown(options.text);
    } else {
        remeasure();
    }
}

MarkdownText::~MarkdownText() = default;

void MarkdownText::setMarkdown(const QString& markdown) {
    if (markdown == _markdown && !document()->isEmpty()) {
        return;
    }
    _markdown = markdown;
    ++_generation;
    auto [source, spans] = standInForFormulas(markdown);
    // As one change: the shown document lays its paragraph out again after each change, and the
    // reader makes one for every span, entity and cell, so that a reply of a few thousand would
    // hold the window for minutes.
    QTextCursor change(document());
    change.beginEditBlock();
    readAnswerMarkdown(*document(), source);
    flattenDeepLists();
    boldenHeadings();
    replaceImagesWithTheirText();
    placeFormulas(spans);
    change.endEditBlock();
    remeasure();
    launch(typesetFormulas(_generation));
}

QVariant MarkdownText::loadResource(int, const QUrl&) {
    return {};
}

void MarkdownText::flattenDeepLists() {
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid();) {
        QTextList* list = block.textList();
        if (!list || list->format().indent() <= mostListLevels) {
            block = block.next();
            continue;
        }
        const QTextBlock next = block.next();
        if (block.length() <= 1 && next.isValid() && next.textList()) {
            // An empty item that only holds the level below it goes, and that level takes its
            // place.
            cursor.setPosition(block.position());
            cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            block = cursor.block();
            continue;
        }
        QTextListFormat format = list->format();
        format.setIndent(mostListLevels);
        list->setFormat(format);
        block = block.next();
    }
}

void MarkdownText::boldenHeadings() {
    // Headings keep the body's size and read in bold.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) {
            QTextCursor cursor(block);
            cursor.select(QTextCursor::BlockUnderCursor);
            QTextCharFormat format;
            format.setProperty(QTextFormat::FontSizeAdjustment, 0);
            if (font().pixelSize() > 0) {
                format.setProperty(QTextFormat::FontPixelSize, font().pixelSize());
            } else {
                format.setFontPointSize(font().pointSizeF());
            }
            format.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(format);
        }
    }
}

void MarkdownText::replaceImagesWithTheirText() {
    struct Image {
        int position;
        int length;
        QTextCharFormat format;
    };
    std::vector<Image> images;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isImageFormat()) {
                images.push_back({fragment.fragment().position(), fragment.fragment().length(),
                                  fragment.fragment().charFormat()});
            }
        }
    }
    // From the end, so that the positions before stay as they are.
    for (auto image = images.rbegin(); image != images.rend(); ++image) {
        const QString text = image->format.stringProperty(QTextFormat::ImageAltText);
        QTextCharFormat plain = image->format;
        plain.setObjectType(QTextFormat::NoObject);
        for (const int property :
             {QTextFormat::ImageName, QTextFormat::ImageAltText, QTextFormat::ImageTitle,
              QTextFormat::ImageWidth, QTextFormat::ImageHeight, QTextFormat::ImageQuality}) {
            plain.clearProperty(property);
        }
        QTextCursor cursor(document());
        cursor.setPosition(image->position);
        cursor.setPosition(image->position + image->length, QTextCursor::KeepAnchor);
        cursor.insertText(text, plain);
    }
}

void MarkdownText::placeFormulas(const std::vector<MathSpan>& spans) {
    _objects->clear();
    _formulas.clear();
    int from = 0;
    for (std::size_t index = 0; index < spans.size(); ++index) {
        const MathSpan& span = spans[index];
        Formula formula{.source = _markdown.sliced(span.start, span.length),
                        .tex = span.tex,
                        .layout = span.layout};
        QTextCursor place = document()->find(QString(formulaStandIn(index)), from);
        if (place.isNull()) {
            // Where the reader kept no text, such as in a link's address, there is none to show.
            _formulas.push_back(std::move(formula));
            continue;
        }
        if (span.layout == MathLayout::Display) {
            place = standAlone(place);
        }
        formula.format = place.charFormat();
        formula.start = place.selectionStart();
        formula.length = 1;
        _formulas.push_back(std::move(formula));
        if (auto outcome = _typesetter.known(span.tex, span.layout)) {
            show(index, *outcome);
        } else {
            replaceFormula(index, _formulas[index].source, pendingFormat(_formulas[index].format));
            _formulas[index].pending = true;
        }
        from = _formulas[index].start + _formulas[index].length;
    }
}

QTextCursor MarkdownText::standAlone(QTextCursor place) {
    // A block split off inside a list item would become an item of its own, with a bullet: it
    // stays in the item's text instead.
    const auto leaveList = [](QTextCursor& cursor) {
        if (QTextList* list = cursor.block().textList()) {
            const int indent = list->format().indent();
            list->remove(cursor.block());
            QTextBlockFormat format = cursor.blockFormat();
            format.setIndent(indent);
            cursor.setBlockFormat(format);
        }
    };
    // The spaces that stood between the formula and the text around it go with the line break.
    int start = place.selectionStart();
    QTextCursor split(document());
    split.setPosition(start);
    while (!split.atBlockStart() && document()->characterAt(split.position() - 1).isSpace()) {
        split.deletePreviousChar();
        --start;
    }
    if (!split.atBlockStart()) {
        split.insertBlock();
        leaveList(split);
        ++start;
    }
    const int end = start + 1;
    split.setPosition(end);
    while (!split.atBlockEnd() && document()->characterAt(end).isSpace()) {
        split.deleteChar();
    }
    if (!split.atBlockEnd()) {
        split.insertBlock();
        leaveList(split);
    }
    place.setPosition(start);
    place.setPosition(end, QTextCursor::KeepAnchor);
    QTextBlockFormat centred = place.blockFormat();
    centred.setAlignment(Qt::AlignHCenter);
    place.setBlockFormat(centred);
    return place;
}

void MarkdownText::show(std::size_t index, const MathOutcome& outcome) {
    Formula& formula = _formulas[index];
    formula.pending = false;
    if (!outcome.graphic) {
        replaceFormula(index, formula.source, codeFormat(formula.format));
        return;
    }
    const QFont font = formula.format.font().resolve(document()->defaultFont());
    if (const auto image = _objects->add(*outcome.graphic, formula.source, font)) {
        replaceFormula(index, QString(QChar::ObjectReplacementCharacter), *image);
    } else {
        replaceFormula(index, formula.source, codeFormat(formula.format));
    }
}

void MarkdownText::replaceFormula(std::size_t index, const QString& text,
                                  const QTextCharFormat& format) {
    Formula& formula = _formulas[index];
    QTextCursor cursor(document());
    cursor.setPosition(formula.start);
    cursor.setPosition(formula.start + formula.length, QTextCursor::KeepAnchor);
    cursor.insertText(text, format);
    const int change = int(text.size()) - formula.length;
    formula.length = int(text.size());
    for (std::size_t later = index + 1; later < _formulas.size(); ++later) {
        if (_formulas[later].length > 0) {
            _formulas[later].start += change;
        }
    }
}

bool MarkdownText::showsSource(std::size_t index) const {
    // The text may have been set as plain text since.
    const Formula& formula = _formulas[index];
    QTextCursor range(document());
    range.setPosition(std::min(formula.start, document()->characterCount() - 1));
    range.setPosition(std::min(formula.start + formula.length, document()->characterCount() - 1),
                      QTextCursor::KeepAnchor);
    return range.selectedText() ==
           QString(formula.source).replace(u'\n', QChar::ParagraphSeparator);
}

QCoro::Task<> MarkdownText::typesetFormulas(quint64 generation) {
    // One request for each formula that the reply repeats: its drawing goes to every place.
    std::set<std::pair<QString, MathLayout>> asked;
    for (std::size_t index = 0; index < _formulas.size(); ++index) {
        if (generation != _generation) {
            co_return;
        }
        const Formula& formula = _formulas[index];
        // Another reply may have had the formula typeset meanwhile, which `typeset` then gives.
        if (!formula.pending || !asked.insert({formula.tex, formula.layout}).second) {
            continue;
        }
        if (_objects->isFull()) {
            // The rest show as their source: typeset, they would only hold up the formulas of
            // other replies.
            showSourcesFrom(index);
            co_return;
        }
        // One at a time, so that the ones shown before tell whether there is room for more.
        try {
            co_await typesetFormula(index, generation);
        } catch (const std::exception& error) {
            qCWarning(lcMarkdownText) << "A formula could not be typeset:" << error.what();
        }
    }
}

void MarkdownText::showSourcesFrom(std::size_t first) {
    QTextCursor change(document());
    change.beginEditBlock();
    for (std::size_t index = first; index < _formulas.size(); ++index) {
        if (_formulas[index].pending && showsSource(index)) {
            _formulas[index].pending = false;
            replaceFormula(index, _formulas[index].source, codeFormat(_formulas[index].format));
        }
    }
    change.endEditBlock();
    remeasure();
}

QCoro::Task<> MarkdownText::typesetFormula(std::size_t index, quint64 generation) {
    const QString tex = _formulas[index].tex;
    const MathLayout layout = _formulas[index].layout;
    const MathOutcome outcome = co_await guarded(this, _typesetter.typeset(tex, layout));
    if (generation != _generation) {
        co_return;
    }
    // As one change, as the reply was taken: each would lay the paragraph out again.
    QTextCursor change(document());
    change.beginEditBlock();
    bool shown = false;
    for (std::size_t each = index; each < _formulas.size(); ++each) {
        const Formula& formula = _formulas[each];
        if (formula.length > 0 && formula.tex == tex && formula.layout == layout &&
            showsSource(each)) {
            show(each, outcome);
            shown = true;
        }
    }
    change.endEditBlock();
    if (shown) {
        remeasure();
    }
}

QMimeData* MarkdownText::createMimeDataFromSelection() const {
    QMimeData* data = OrvelSelectableRegion::createMimeDataFromSelection();
    const QTextCursor selection = textCursor();
    QStringList sources;
    for (int position = selection.selectionStart(); position < selection.selectionEnd();
         ++position) {
        if (document()->characterAt(position) == QChar::ObjectReplacementCharacter) {
            QTextCursor at(document());
            at.setPosition(position + 1);
            sources.append(MathObjects::sourceOf(at.charFormat()).value_or(QString()));
        }
    }
    if (sources.isEmpty()) {
        return data;
    }
    QString text = data->text();
    qsizetype from = 0;
    for (const QString& source : sources) {
        from = text.indexOf(QChar::ObjectReplacementCharacter, from);
        if (from < 0) {
            break;
        }
        text.replace(from, 1, source);
        from += source.size();
    }
    data->setText(text);
    return data;
}

void MarkdownText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        _objects->setColor(palette().color(QPalette::Text));
        viewport()->update();
    }
    OrvelSelectableRegion::changeEvent(event);
}

} // namespace orvel
