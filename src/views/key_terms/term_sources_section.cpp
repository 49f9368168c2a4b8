#include "views/key_terms/term_sources_section.h"

#include "l10n/app_localizations.h"
#include "utils/async.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "views/key_terms/shown_text.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/lists/listed_column.h"

#include <QPointer>

#include <algorithm>
#include <numeric>

namespace orvel {

namespace {

constexpr int rowHeight = 48;
constexpr int rowSpacing = 8;

TermSourceLabels labelsFor(const AppLocalizations& l10n) {
    return {.articleName =
                [&l10n](const QString& code) {
                    return articleFeedDisplayName(code, l10n.dictionaryType(),
                                                  l10n.translationWordsType());
                },
            .article = l10n.projectKeyTermSourceArticle(),
            .delivery = l10n.projectKeyTermSourceDelivery(),
            .studyGuide = l10n.keyTermsType()};
}

} // namespace

TermSourcesSection::TermSourcesSection(TermSourceOpener* opener)
    : _opener(opener),
      _heading(sectionLabel({})),
      _rows(new ListedColumn([this] { listRows(); }, {.spacing = rowSpacing})) {
    setLayout(column({.spacing = rowSpacing}, {_heading, _rows}));
}

void TermSourcesSection::setSources(const QList<TermSourcePointer>& sources,
                                    const AppLocalizations& l10n) {
    const TermSourceLabels labels = labelsFor(l10n);
    QList<Line> lines;
    for (const TermSourcePointer& source : sources) {
        if (source.as<OpaqueTermSource>()) {
            continue;
        }
        Line line{.text = shownText(describeTermSource(source, labels), shownWordLength),
                  .source = source,
                  .canOpen = _opener && _opener->canOpen(source).value_or(false)};
        // Terms folded together from one glossary, or from several, each keep their imported
        // source, and those rows would all read "Imported terms" and open nothing: one says it.
        const bool repeated =
            source.as<DeliveryTermSource>() && std::ranges::any_of(lines, [&](const Line& other) {
                return other.source.as<DeliveryTermSource>() && other.text == line.text;
            });
        if (!repeated) {
            lines.append(std::move(line));
        }
    }
    setShown(*this, !lines.isEmpty());
    _heading->setText(l10n.projectKeyTermSourcesSection());
    if (std::exchange(_lines, lines) != lines) {
        listRows();
    }
    // The readers load when a source is first listed; until then, a source counts as openable.
    if (_opener && !_lines.isEmpty() && !std::exchange(_readersAsked, true)) {
        launch(recheckOnceLoaded());
    }
}

QCoro::Task<> TermSourcesSection::recheckOnceLoaded() {
    QPointer<TermSourcesSection> self(this);
    try {
        co_await _opener->loadReaders();
    } catch (const std::exception&) {
        // A reader that could not load leaves its sources openable, to explain themselves.
        co_return;
    }
    if (self) {
        recheck();
    }
}

void TermSourcesSection::recheck() {
    QList<Line> lines = _lines;
    for (Line& line : lines) {
        line.canOpen = _opener->canOpen(line.source).value_or(false);
    }
    if (std::exchange(_lines, lines) != lines) {
        listRows();
    }
}

void TermSourcesSection::listRows() {
    // A line that stays as it was keeps its row, and with it the keyboard's place.
    QList<qsizetype> places(_lines.size());
    std::iota(places.begin(), places.end(), 0);
    _rows->syncListed(
        places,
        [this](qsizetype place) {
            const Line& line = _lines.at(place);
            return u"%1 %2 "_s.arg(place).arg(line.canOpen) +
                   QString::fromStdString(line.source.toJson().dump());
        },
        [this](qsizetype place) { return makeRow(_lines.at(place)); }, [](QWidget&, qsizetype) {});
}

QWidget* TermSourcesSection::makeRow(const Line& line) {
    const TextStyle style = line.canOpen ? type::bodyMedium : type::bodyMedium.muted();
    FlexLayout* content =
        row({.spacing = 6}, {iconView(Icon::ChevronRight, 16,
                                      line.canOpen ? colors::onSurface : colors::onSurfaceVariant),
                             expanded(label(line.text, style))});
    QWidget* place = nullptr;
    if (line.canOpen) {
        const TermSourcePointer source = line.source;
        place = new Tappable(
            {.decoration = {.radius = 8}, .onTap = [this, source] { launch(open(source)); }},
            content);
        place->setAccessibleName(line.text);
    } else {
        place = boxed(content);
    }
    place->setMinimumHeight(rowHeight);
    return boxed(padded({0, 2}, place));
}

QCoro::Task<> TermSourcesSection::open(TermSourcePointer source) {
    QPointer<TermSourcesSection> self(this);
    co_await _opener->openOrExplain(std::move(source), this);
    if (!self) {
        co_return;
    }
    // What is installed may have changed while the entry was open. Rows that stay as they were
    // are kept, and with them the keyboard's place.
    recheck();
}

} // namespace orvel
