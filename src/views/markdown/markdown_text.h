#pragma once

#include "views/kit/controls/selectable_region.h"

namespace orvel {

/// An assistant's reply: Markdown read without raw HTML and without loading images, headings in
/// bold, mathematics ($…$, $$…$$, \(…\), \[…\]) typeset. The user can select and copy it; it is as
/// tall as its text.
class MarkdownText : public OrvelSelectableRegion {
    Q_OBJECT

public:
    explicit MarkdownText(const Options& options = {});

    void setMarkdown(const QString& markdown);
    [[nodiscard]] const QString& markdown() const { return _markdown; }

private:
    QString _markdown;
};

} // namespace orvel
