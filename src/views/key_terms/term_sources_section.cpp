#include "views/key_terms/term_sources_section.h"

#include "l10n/app_localizations.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

namespace {

QStringList describe(const QList<TermSourcePointer>& sources, const AppLocalizations& l10n) {
    const TermSourceLabels labels{.articleName =
                                      [&l10n](const QString& code) {
                                          return articleFeedDisplayName(
                                              code, l10n.dictionaryType(),
                                              l10n.translationWordsType());
                                      },
                                  .article = l10n.projectKeyTermSourceArticle(),
                                  .delivery = l10n.projectKeyTermSourceDelivery(),
                                  .studyGuide = l10n.keyTermsType()};
    QStringList lines;
    for (const TermSourcePointer& source : sources) {
        if (!source.as<OpaqueTermSource>()) {
            lines.append(describeTermSource(source, labels));
        }
    }
    return lines;
}

} // namespace

TermSourcesSection::TermSourcesSection() : _column(column({.spacing = 8}, {})) {
    setLayout(_column);
}

void TermSourcesSection::setSources(const QList<TermSourcePointer>& sources,
                                    const AppLocalizations& l10n) {
    const QStringList lines = describe(sources, l10n);
    setShown(*this, !lines.isEmpty());
    if (std::exchange(_lines, lines) == lines) {
        return;
    }
    _column->clear();
    _column->add(sectionLabel(l10n.projectKeyTermSourcesSection()));
    for (const QString& line : lines) {
        _column->add(row(
            {.padding = {0, 4}, .spacing = 6},
            {iconView(Icon::ChevronRight, 16), expanded(label(line, type::bodyMedium.muted()))}));
    }
}

} // namespace orvel
