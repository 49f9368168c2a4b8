#include "views/markdown/markdown_text.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace orvel {

MarkdownText::MarkdownText(const Options& options) : OrvelSelectableRegion(options) {
    if (!options.text.isEmpty()) {
        setMarkdown(options.text);
    }
}

void MarkdownText::setMarkdown(const QString& markdown) {
    if (markdown == _markdown && !document()->isEmpty()) {
        return;
    }
    _markdown = markdown;
    document()->setMarkdown(markdown,
                            QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub) |
                                QTextDocument::MarkdownNoHTML);
    // Headings keep the body's size and read in bold.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) {
            QTextCursor cursor(block);
            cursor.select(QTextCursor::BlockUnderCursor);
            QTextCharFormat format;
            format.setFontPointSize(font().pointSizeF());
            format.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(format);
        }
    }
    remeasure();
}

} // namespace orvel
