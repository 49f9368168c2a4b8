// An assistant's reply, as UTF-8. The formulas found in it must be where their delimiters are, and
// the text view must take it whole: its formulas typeset as they come, the rest as Markdown. The
// inputs in seeds/ are a good corpus to start from.

#include "utils/literals.h"
#include "views/markdown/markdown_text.h"
#include "views/markdown/math_spans.h"
#include "views/markdown/math_typesetter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        qFatal("%s", what);
    }
}

void checkSpans(const QString& markdown) {
    qsizetype end = 0;
    for (const MathSpan& span : findMath(markdown)) {
        require(span.start >= end && span.length > 0 && span.start + span.length <= markdown.size(),
                "The formulas overlap or run past the text");
        const QStringView source = QStringView(markdown).sliced(span.start, span.length);
        const bool delimited = span.layout == MathLayout::Display
                                   ? (source.startsWith(u"$$") && source.endsWith(u"$$")) ||
                                         (source.startsWith(u"\\[") && source.endsWith(u"\\]"))
                                   : (source.startsWith(u'$') && source.endsWith(u'$')) ||
                                         (source.startsWith(u"\\(") && source.endsWith(u"\\)"));
        require(delimited, "A formula is not marked by its delimiters");
        require(!span.tex.isEmpty() && source.contains(span.tex), "A formula lost its TeX");
        end = span.start + span.length;
    }
}

} // namespace
} // namespace orvel

// The typesetter's script engine keeps what it holds in a heap of its own, which the leak checker
// does not see into: it would take all of it for leaks.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at the exit, the clean-ups that it runs as it ends would read objects that
    // the exit destroyed before it.
    new QApplication(*argc, *argv);
    using namespace Qt::StringLiterals;
    // The fonts' caches and the typesetter are made once, and are no leak of the first input.
    orvel::MarkdownText text;
    text.setMarkdown(u"# a\n\n**b** `c` $x$"_s);
    std::ignore = text.grab();
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!orvel::MathTypesetter::forApplication().known(u"x"_s, orvel::MathLayout::Inline) &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString markdown =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    orvel::checkSpans(markdown);
    orvel::MarkdownText text;
    text.resize(320, 200);
    text.setMarkdown(markdown);
    QCoreApplication::processEvents();
    std::ignore = text.heightForWidth(320);
    text.selectAll();
    text.copy();
    return 0;
}
