#include "screens/brief/brief_version_screens.h"

#include "l10n/display_text.h"
#include "models/assist/brief_diff.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "utils/literals.h"
#include "views/brief/brief_sections.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"

#include <QDateTime>

namespace orvel {
namespace {

constexpr FlexOptions pageColumn{.padding = 16, .spacing = 16, .maxWidth = readingWidth};

const TextStyle removedStyle = type::bodyLarge.colored(colors::error).struckOut();
const TextStyle addedStyle = type::bodyLarge.colored(colors::primary);
const TextStyle unchangedStyle = type::bodyLarge.muted();

QWidget* diffBlock(const QString& label, const QList<BriefDiffRow>& rows,
                   const std::function<Label*(const BriefDiffRow&)>& show) {
    FlexLayout* lines = column({.spacing = 4}, {orvel::label(label, type::labelLarge.muted())});
    for (const BriefDiffRow& diffRow : rows) {
        lines->add(show(diffRow));
    }
    return boxed(lines);
}

QWidget* textDiff(const AppLocalizations& l10n, const QString& label, const QString& older,
                  const QString& newer) {
    return diffBlock(label, diffBriefText(older, newer), [&l10n](const BriefDiffRow& diffRow) {
        switch (diffRow.mark) {
        case BriefDiffMark::removed:
            return orvel::label(diffRow.text, removedStyle);
        case BriefDiffMark::unchanged:
            // Isolated, so that the full stop at the end of the team's words stays there when
            // the words around them run the other way.
            return orvel::label(diffRow.text.isEmpty()
                                    ? l10n.briefDiffEmptyUnchanged()
                                    : l10n.briefDiffValueUnchanged(isolated(diffRow.text)),
                                unchangedStyle);
        default:
            return orvel::label(diffRow.text.isEmpty() ? l10n.briefDiffRemoved() : diffRow.text,
                                addedStyle);
        }
    });
}

QWidget* listDiff(const AppLocalizations& l10n, const QString& label, const QStringList& older,
                  const QStringList& newer) {
    return diffBlock(label, diffBriefList(older, newer), [&l10n](const BriefDiffRow& diffRow) {
        switch (diffRow.mark) {
        case BriefDiffMark::added:
            return orvel::label(u"+ "_s + diffRow.text, addedStyle);
        case BriefDiffMark::removed:
            return orvel::label(u"\u2212 "_s + diffRow.text, removedStyle);
        case BriefDiffMark::reordered:
            return orvel::label(u"• "_s + diffRow.text, addedStyle);
        default:
            return orvel::label(l10n.briefDiffUnchanged(), unchangedStyle);
        }
    });
}

QWidget* versionRow(const ViewContext& app, const BriefVersion& version,
                    const std::optional<BriefVersion>& previous) {
    FlexLayout* texts =
        column({.spacing = 4},
               {label(app.l10n().briefVersionLabel(version.versionNumber), type::titleMedium),
                label(formatBriefVersionTime(version.createdAt), type::bodyMedium.muted())});
    if (!version.reason.isEmpty()) {
        texts->add(label(version.reason, type::bodyMedium));
    }
    auto* chevron = new IconView({.icon = Icon::ChevronRight});
    auto* row = new Tappable(
        {.decoration = cardDecoration,
         .onTap =
             [&app, version, previous] {
                 app.ui.pages.push(new BriefVersionDetailScreen(app, version, previous));
             }},
        orvel::row({.padding = 16, .spacing = 12}, {expanded(texts), chevron}));
    row->setAccessibleName(app.l10n().briefVersionLabel(version.versionNumber));
    return row;
}

} // namespace

QString formatBriefVersionTime(Timestamp createdAt) {
    const QDateTime local = createdAt.toDateTime().toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    const auto twoDigits = [](int value) { return u"%1"_s.arg(value, 2, 10, QChar(u'0')); };
    return QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-' +
           twoDigits(date.day()) + u' ' + twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

BriefVersionHistoryScreen::BriefVersionHistoryScreen(const ViewContext& app)
    : Page(app.ui),
      _app(app),
      _rows(column(pageColumn, {})),
      _content(new StateView(new ScrollColumn({}, {_rows}))) {
    body().add(expanded(_content));
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.briefVersionHistoryButton());
        refresh();
    });
}

void BriefVersionHistoryScreen::refresh() {
    const QList<BriefVersion> versions = _app.state.assist().activeBriefVersions();
    _rows->clear();
    if (versions.isEmpty()) {
        _content->showEmpty({.message = _app.l10n().briefNoVersions()});
        return;
    }
    for (qsizetype index = versions.size() - 1; index >= 0; --index) {
        const std::optional<BriefVersion> previous =
            index > 0 ? std::optional(versions[index - 1]) : std::nullopt;
        _rows->add(versionRow(_app, versions[index], previous));
    }
    _content->showContent();
}

BriefVersionDetailScreen::BriefVersionDetailScreen(const ViewContext& app, BriefVersion version,
                                                   std::optional<BriefVersion> previous)
    : Page(app.ui) {
    FlexLayout* content = column(pageColumn, {});
    body().add(expanded(new ScrollColumn({}, {content})));
    app.ui.onLanguage(this, [this, &app, content, version = std::move(version),
                             previous = std::move(previous)](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.briefVersionLabel(version.versionNumber));
        content->clear();
        content->add(label(l10n.briefVersionMeta(formatBriefVersionTime(version.createdAt),
                                                 version.brief.completenessScore),
                           type::bodyMedium.muted()));
        if (!version.reason.isEmpty()) {
            content->add(label(version.reason, type::bodyLarge));
        }
        addBriefSections(*content, version.brief, l10n);
        if (previous) {
            content->add(aligned(
                Align::Start,
                new Button({.text = l10n.briefCompareWithVersion(previous->versionNumber),
                            .icon = Icon::CompareArrows,
                            .kind = ButtonKind::Outlined,
                            .onTap = [&app, older = *previous, version] {
                                app.ui.pages.push(new BriefVersionDiffScreen(app, older, version));
                            }})));
        }
        if (!version.history.isEmpty()) {
            content->add(
                aligned(Align::Start, new Button({.text = l10n.briefViewInterview(),
                                                  .icon = Icon::History,
                                                  .kind = ButtonKind::Outlined,
                                                  .onTap = [&app, version] {
                                                      app.ui.pages.push(
                                                          new BriefTranscriptScreen(app, version));
                                                  }})));
        }
    });
}

BriefVersionDiffScreen::BriefVersionDiffScreen(const ViewContext& app, const BriefVersion& older,
                                               const BriefVersion& newer)
    : Page(app.ui) {
    FlexLayout* blocks = column(pageColumn, {});
    body().add(expanded(new ScrollColumn({}, {blocks})));
    app.ui.onLanguage(this, [this, blocks, from = older.brief, to = newer.brief,
                             olderNumber = older.versionNumber,
                             newerNumber = newer.versionNumber](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.briefDiffTitle(olderNumber, newerNumber));
        blocks->clear();
        blocks->add(
            listDiff(l10n, l10n.briefSectionStakeholders(), from.stakeholders, to.stakeholders));
        blocks->add(
            textDiff(l10n, l10n.briefSectionAudience(), from.targetAudience, to.targetAudience));
        blocks->add(textDiff(l10n, l10n.briefSectionApproach(), from.translationPhilosophy,
                             to.translationPhilosophy));
        blocks->add(textDiff(l10n, l10n.briefSectionStyle(), from.styleRegister, to.styleRegister));
        blocks->add(listDiff(l10n, l10n.briefSectionKeyTerms(), from.keyTerms, to.keyTerms));
        blocks->add(listDiff(l10n, l10n.briefSectionCulturalAdaptations(), from.culturalAdaptations,
                             to.culturalAdaptations));
    });
}

BriefTranscriptScreen::BriefTranscriptScreen(const ViewContext& app, const BriefVersion& version)
    : Page(app.ui) {
    FlexLayout* turns = column({.padding = 16, .spacing = 12, .maxWidth = readingWidth}, {});
    body().add(expanded(new ScrollColumn({}, {turns})));
    app.ui.onLanguage(this, [this, turns, version](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.briefVersionInterviewTitle(version.versionNumber));
        turns->clear();
        for (const BriefTurn& turn : version.history) {
            turns->add(new BriefTurnBubble(turn, l10n));
        }
    });
}

} // namespace orvel
