/*
 * Works out what a project's text export would contain and builds the controls that shape it.
 * refreshPlan asks for a base request, surveys it on a worker, narrows it to the chosen types and
 * passages, and then has the export service plan it. The changed signal goes out once the narrowed
 * request is ready and again when a control is used, while planned follows a finished plan.
 * Nothing is started by the constructor, so addTo has no controls to show until refreshPlan has
 * run and its survey has ended. A generation number ties each run to the latest settings.
 */
#include "screens/share/text_export_sheet_section.h"

#include "models/passages/pericope_order.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/surface.h"

#include <algorithm>

namespace orvel {
namespace {

// The base request uses both types whatever the user has chosen, so the survey can still find text
// of a type that is switched off and its segment stays available.
QSet<QString> bothTextTypes() {
    return {backTranslationTextType.toString(), transcriptionTextType.toString()};
}

/// The passages that have text, in canonical order, and the types of text there are.
struct TextSurvey {
    QList<Pericope> passages;
    QSet<QString> types;
};

// Runs on a worker thread, so it must keep to reading the request and touch nothing of the
// section.
TextSurvey surveyOf(const ProjectTextExportRequest& request) {
    TextSurvey survey{.passages = passagesWithText(request), .types = textTypesWithText(request)};
    // Stable, so passages that compare as equal keep the order in which the request gave them.
    std::ranges::stable_sort(survey.passages, [](const Pericope& a, const Pericope& b) {
        return comparePericopesCanonically(a, b) < 0;
    });
    return survey;
}

} // namespace

TextExportSheetSection::TextExportSheetSection(const Ui& ui, TextExportSectionDeps deps,
                                               QObject* parent)
    : QObject(parent), _ui(ui), _deps(std::move(deps)), _textTypes(bothTextTypes()) {}

bool TextExportSheetSection::hasActiveProject() const {
    return _deps.isProjectActive();
}

// Starts a new run and outdates any earlier one. The old plan is dropped at once, but the old
// _request stays until the new survey ends, so addTo can go on drawing controls in between.
void TextExportSheetSection::refreshPlan() {
    ProjectTextExportRequestPtr base = _deps.textRequest(bothTextTypes(), _format, _filesMode);
    _plan.reset();
    // Raised before the check for a missing request, so that a run still under way is outdated
    // even when no new one starts. If run 4 is surveying when this makes it 5, run 4 finds 4 != 5
    // on its return and stops.
    ++_planGeneration;
    if (!base) {
        _request.reset();
        return;
    }
    launch(surveyThenPlan(std::move(base), _planGeneration));
}

// The worker's lambda holds its own shared pointer to the request, which keeps it alive for as
// long as the survey reads it.
QCoro::Task<> TextExportSheetSection::surveyThenPlan(ProjectTextExportRequestPtr base,
                                                     int generation) {
    // Every take of every passage is looked at: thousands, in a project of a whole Bible. The
    // request cannot change, so the worker may read it while the section holds it.
    TextSurvey survey =
        co_await guarded(this, offThreadInBackground([base] { return surveyOf(*base); }));
    // Settings may have changed during the wait, so no member is written before this check.
    if (generation != _planGeneration) {
        co_return;
    }
    _passagesWithText = std::move(survey.passages);
    _typesWithText = std::move(survey.types);
    // Filled with all passages on the first survey only. An empty set is a real choice and differs
    // from no selection, so a user who unticks everything does not get everything back.
    if (!_selection) {
        _selection.emplace();
        for (const Pericope& passage : _passagesWithText) {
            _selection->insert(passage.id);
        }
    }
    auto request = std::make_shared<ProjectTextExportRequest>(*base);
    // The user's wish in _textTypes is left as it is, and only the request is narrowed by what the
    // project has.
    request->textTypes = exportedTextTypes(_textTypes, _typesWithText);
    request->selectedPassageIds = *_selection;
    // Stored before changed is emitted, so a listener that calls addTo draws from the new request.
    // The plan is not there yet, and the summary is filled in later.
    _request = request;
    emit changed();
    co_await plan(std::move(request), generation);
}

QCoro::Task<> TextExportSheetSection::plan(ProjectTextExportRequestPtr request, int generation) {
    const ProjectTextExportPlan plan = co_await guarded(this, _deps.textExports.plan(request));
    // Planning suspends as well, so the run may have been outdated since the check after the
    // survey.
    if (generation != _planGeneration) {
        co_return;
    }
    // Must be set before showSummary, which does nothing without a plan.
    _plan = plan;
    showSummary();
    emit planned();
}

// Called both when a plan arrives and when the card is built, because either can come first.
// Whichever comes second finds labels and plan in place and fills in the text.
void TextExportSheetSection::showSummary() {
    if (!_summary || !_warning || !_plan) {
        return;
    }
    const AppLocalizations& l10n = _ui.l10n();
    const auto& summary = _plan->summary;
    _summary->setText(
        _deps.ancientProject
            ? l10n.exportTextSummary(summary.passageCount, summary.chapterCount, summary.bookCount)
            : l10n.exportTextSummaryPassagesOnly(summary.passageCount));
    // With 2 conflicts and no skipped takes the line holds just the conflict text; the separator
    // appears when both counts are above zero. With neither, the joined text is empty.
    QStringList warnings;
    if (summary.conflictCount > 0) {
        warnings.append(l10n.exportTextConflictCount(summary.conflictCount));
    }
    if (summary.skippedTakeCount > 0) {
        warnings.append(l10n.exportTextSkippedCount(summary.skippedTakeCount));
    }
    _warning->setTextOrHide(warnings.join(u" · "_s));
}

QCoro::Task<> TextExportSheetSection::choosePassages() {
    // There is no selection before the first survey has ended, and so nothing to open the picker
    // with.
    if (!_deps.pickPassages || !_selection) {
        co_return;
    }
    const auto chosen = co_await guarded(this, _deps.pickPassages(*_selection, _passagesWithText));
    // Leaving the picker without a choice keeps the old selection, while an empty set that was
    // confirmed is stored like any other.
    if (!chosen) {
        co_return;
    }
    _selection = *chosen;
    refreshPlan();
    emit changed();
}

void TextExportSheetSection::addTo(FlexLayout& body) {
    const AppLocalizations& l10n = _ui.l10n();
    if (!_request) {
        // With an active project, what has text is still being worked out.
        if (!hasActiveProject()) {
            body.add(label(l10n.noActiveProject(), type::bodyMedium.muted()));
        }
        return;
    }
    if (_typesWithText.isEmpty()) {
        body.add(label(l10n.exportTextNoTypedText(), type::bodyMedium.muted()));
        return;
    }
    addTypeChoice(body, _typesWithText);
    // Other projects get no format controls, so their requests use _format and _filesMode as they
    // stand.
    if (_deps.ancientProject) {
        addFormatChoices(body);
    }
    addSummaryCard(body);
    showSummary();
}

void TextExportSheetSection::addTypeChoice(FlexLayout& body, const QSet<QString>& available) {
    const AppLocalizations& l10n = _ui.l10n();
    // The order must match the segments below, because a segment's index is used to look up its
    // type: 0 is back translation and 1 is transcription.
    const QString types[] = {backTranslationTextType.toString(), transcriptionTextType.toString()};
    auto* typeChoice = new SegmentedButton(
        {.segments = {{.text = l10n.backTranslationLabel(),
                       .enabled = available.contains(types[0])},
                      {.text = l10n.transcriptionLabel(), .enabled = available.contains(types[1])}},
         .multiple = true,
         .fullWidth = true});
    QSet<int> selected;
    for (int index = 0; index < 2; ++index) {
        // Read from the request instead of _textTypes, so the control shows what will be exported.
        if (_request->textTypes.contains(types[index])) {
            selected.insert(index);
        }
    }
    typeChoice->setSelection(selected);
    // Connected after setSelection, so that setting the initial state cannot run the handler and
    // start another plan. The array is captured by copy because the local one ends with this
    // method.
    connect(typeChoice, &ChoiceBar::changed, this, [this, typeChoice, types](int) {
        QSet<QString> chosen;
        for (const int index : typeChoice->selection()) {
            chosen.insert(types[index]);
        }
        // At least one type has to remain. _textTypes keeps its value, and changed lets a listener
        // redraw the control from the unchanged request.
        if (chosen.isEmpty()) {
            emit changed();
            return;
        }
        _textTypes = chosen;
        refreshPlan();
        emit changed();
    });
    body.add(typeChoice);
}

void TextExportSheetSection::addFormatChoices(FlexLayout& body) {
    const AppLocalizations& l10n = _ui.l10n();
    body.add(twoWayChoice(l10n.formatUsfm(), l10n.formatPlainText(),
                          _format == ProjectTextExportFormat::usfm, [this](bool usfm) {
                              _format = usfm ? ProjectTextExportFormat::usfm
                                             : ProjectTextExportFormat::plainText;
                          }));
    body.add(twoWayChoice(l10n.exportTextFilesOnePerBook(), l10n.exportTextFilesOneFile(),
                          _filesMode == ProjectTextFilesMode::onePerBook, [this](bool perBook) {
                              _filesMode = perBook ? ProjectTextFilesMode::onePerBook
                                                   : ProjectTextFilesMode::oneFile;
                          }));
}

// Turns a segment index into a bool for the caller: the first segment gives true. Picking plain
// text is index 1, so choose(false) sets plainText.
SegmentedButton* TextExportSheetSection::twoWayChoice(const QString& first, const QString& second,
                                                      bool firstChosen,
                                                      std::function<void(bool first)> choose) {
    return new SegmentedButton({.segments = {{.text = first}, {.text = second}},
                                .selected = firstChosen ? 0 : 1,
                                .fullWidth = true,
                                .onChanged = [this, choose = std::move(choose)](int index) {
                                    // Has to come before refreshPlan, which reads _format and
                                    // _filesMode when it asks for the request.
                                    choose(index == 0);
                                    refreshPlan();
                                    emit changed();
                                }});
}

void TextExportSheetSection::addSummaryCard(FlexLayout& body) {
    const AppLocalizations& l10n = _ui.l10n();
    auto* summary = label({}, type::bodyMedium.muted());
    auto* warning = label({}, type::bodyMedium.colored(colors::partialCoverage));
    // Hidden at first, so no empty line shows in the card while the plan is still being worked
    // out.
    warning->hide();
    _summary = summary;
    _warning = warning;
    auto* choose = new Button({.text = l10n.exportTextChoose(),
                               .icon = Icon::Checklist,
                               .kind = ButtonKind::Text,
                               .enabled = !_passagesWithText.isEmpty(),
                               .onTap = [this] { launch(choosePassages()); }});
    choose->setObjectName(u"share-text-choose"_s);
    body.add(
        card(row({.spacing = 12},
                 {new IconView({.icon = Icon::LibraryBooks, .color = colors::primary}),
                  expanded(column({.spacing = 2},
                                  {label(l10n.exportTextAllWithText(int(_passagesWithText.size())),
                                         type::bodyMedium.semiBold()),
                                   summary, warning})),
                  choose})));
}

} // namespace orvel
