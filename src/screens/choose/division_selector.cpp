/*
 * Shows the offered divisions as segments with a line about the chosen one, and supplies the
 * divisions' names to other code. refresh() takes the offer from the catalog's facts and rebuilds
 * the segments from it; a tap only tells the chooser. _divisions and the segments must keep the
 * same order, since an index leads from a tap to its division and from the current division to its
 * segment. hasDivisions() and hasDescription() answer for the last refresh, so that has to come
 * first.
 */
#include "screens/choose/division_selector.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "screens/choose/choose_context.h"
#include "services/passages/passage_chooser.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/projects/bundle_type_icon.h"

namespace orvel {
namespace {

// A project with a bundle type lends that type's icon and colour, another project only its own
// colour on the circle. With no project the circle's colour is left unset.
Choice projectSegment(const Project* project, const AppLocalizations& l10n) {
    Choice segment{.text = l10n.divisionProject(), .icon = Icon::Circle};
    if (project && project->bundleType) {
        segment.icon = bundleTypeIcon(*project->bundleType);
        segment.color = colorOf(*project->bundleType);
    } else if (project) {
        segment.color = project->color();
    }
    return segment;
}

Choice segmentOf(DivisionType division, const Project* project, const AppLocalizations& l10n) {
    switch (division) {
    case DivisionType::fia:
        return {.text = l10n.divisionFia(), .icon = Icon::Hearing};
    case DivisionType::bsb:
        return {.text = l10n.divisionBsb(), .icon = Icon::MenuBook};
    case DivisionType::chapter:
        return {.text = l10n.divisionChapter(),
                .icon = Icon::FormatListNumbered,
                .accessibleName = l10n.chapterLabel()};
    case DivisionType::ewe:
        return {.text = l10n.divisionEwe(), .icon = Icon::Public};
    case DivisionType::custom:
        return {.text = l10n.divisionMine(), .icon = Icon::Bookmark};
    case DivisionType::project:
        return projectSegment(project, l10n);
    case DivisionType::recent:
        return {.text = l10n.divisionRecent(), .icon = Icon::History};
    // Has no segment of its own and gets the empty Choice below. As there is no default case, a
    // compiler that checks switches over enums can point here when a division is added.
    case DivisionType::imported:
        break;
    }
    return {};
}

} // namespace

// Only the words are used, so no project is needed for icon or colour. The chapter division has a
// separate accessible name and gives chapterLabel(); fia has none and gives its segment text,
// divisionFia().
QString divisionName(DivisionType division, const AppLocalizations& l10n) {
    const Choice segment = segmentOf(division, nullptr, l10n);
    return segment.accessibleName.isEmpty() ? segment.text : segment.accessibleName;
}

namespace {

QString descriptionOf(DivisionType division, bool isCollection, const AppLocalizations& l10n) {
    switch (division) {
    case DivisionType::fia:
        return l10n.fiaAttribution();
    case DivisionType::bsb:
        return l10n.bsbAttribution();
    case DivisionType::chapter:
        return l10n.chapterDescription();
    case DivisionType::ewe:
        return l10n.eweAttribution();
    case DivisionType::custom:
        return l10n.customDescription();
    case DivisionType::project:
        return isCollection ? l10n.collectionRecordingsDescription() : l10n.projectDescription();
    // These two have no description. The empty text makes hasDescription() false, which hides the
    // line under the segments.
    case DivisionType::recent:
    case DivisionType::imported:
        break;
    }
    return {};
}

} // namespace

DivisionSelector::DivisionSelector(const ChooseContext& app, PassageChooser& chooser)
    : _app(app),
      _chooser(chooser),
      _segments(new SegmentedButton(
          {.showsCheck = false,
           .onChanged = [this](int index) { _chooser.chooseDivision(_divisions.at(index)); }})),
      _description(label({}, type::bodySmall.colored(colors::outline), 1)),
      _descriptionLine(
          boxed(row({.spacing = 6, .justify = Align::Center},
                    {iconView(Icon::InfoOutlined, 14, colors::outline), _description}))) {
    setLayout(column({.padding = {16, 12, 16, 0}, .spacing = 8},
                     {aligned(Align::Center, _segments), _descriptionLine}));
}

void DivisionSelector::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    // Set before the rest: a tap looks up its index here, and hasDescription() at the end depends
    // on it too.
    _divisions = offeredDivisions(_chooser.catalog().facts());
    QList<Choice> segments;
    for (const DivisionType division : std::as_const(_divisions)) {
        Choice segment = segmentOf(division, _app.state.projects().activeProject(), l10n);
        // In a narrow window a segment keeps only its icon.
        segment.tooltip = segment.text;
        segments.append(segment);
    }
    _segments->setChoices(segments);
    // Nothing else on the tab heads the divisions: a reader hears them as its choices.
    _segments->setAccessibleName(l10n.navChoose());
    // A current division that is not on offer gives -1, which is the index of no segment.
    _segments->setSelected(static_cast<int>(_divisions.indexOf(_chooser.division())));
    _description->setText(
        descriptionOf(_chooser.division(), _app.state.collections().isViewingCollection(), l10n));
    _descriptionLine->setVisible(hasDescription());
}

// Judged by the text and not by whether the line is visible, so the answer still holds while the
// screen hides the whole selector in a low window.
bool DivisionSelector::hasDescription() const {
    return hasDivisions() && !_description->text().isEmpty();
}

} // namespace orvel
