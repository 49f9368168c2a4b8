#include "screens/translate/reference_selector.h"

#include "views/branding/logo.h"
#include "views/kit/controls/chip.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"

#include <array>

namespace orvel {
namespace {

constexpr std::array stepIcons = {Icon::Hearing,   Icon::Landscape, Icon::Visibility,
                                  Icon::Lightbulb, Icon::Key,       Icon::RecordVoiceOver};

/// Chips of a compact strip: long titles are cut rather than pushing the others away.
constexpr int chipMaximumWidth = 240;

} // namespace

Icon iconForReference(const ReferenceAudio& reference) {
    if (reference.isScripture()) {
        return Icon::MenuBook;
    }
    if (reference.isSource()) {
        return Icon::Star;
    }
    if (reference.isOtn() || reference.isTranslationNotes()) {
        return Icon::StickyNote2;
    }
    if (reference.isFiaStep()) {
        const int step = reference.fiaStepIndex();
        return step >= 0 && step < int(stepIcons.size()) ? stepIcons[step] : Icon::Hearing;
    }
    if (reference.type == ReferenceKind::recording) {
        return Icon::Mic;
    }
    return Icon::Hearing;
}

ReferenceSelector::ReferenceSelector(std::function<void(const ReferenceAudio&)> onChoose)
    : _onChoose(std::move(onChoose)),
      _row(new FadingChipRow({}, {.padding = {8, 4}, .spacing = 4})) {
    setFixedHeight(height);
    setLayout(column({expanded(_row)}));
}

void ReferenceSelector::setReferences(const QList<ReferenceAudio>& references,
                                      const std::optional<ReferenceAudio>& chosen) {
    QStringList keys;
    for (const ReferenceAudio& reference : references) {
        keys.append(reference.key() + u'\n' + reference.chipLabel());
    }
    const QString chosenKey = chosen ? chosen->key() : QString();
    if (keys == _keys && chosenKey == _chosenKey) {
        return;
    }
    _keys = keys;
    _chosenKey = chosenKey;
    FlexLayout& chips = _row->content();
    chips.clear();
    QWidget* selected = nullptr;
    QList<QWidget*> made;
    for (const ReferenceAudio& reference : references) {
        const bool isChosen = reference.key() == chosenKey;
        auto* chip = new Chip({.text = reference.chipLabel(),
                               .icon = iconForReference(reference),
                               .avatar = reference.isAssist() ? orvelIcon() : QIcon(),
                               .selected = isChosen,
                               .showsCheck = false,
                               .tooltip = reference.label,
                               .onTap = [this, reference] { _onChoose(reference); }});
        chip->setMaximumWidth(chipMaximumWidth);
        chip->setObjectName("reference-chip");
        made.append(chip);
        if (isChosen) {
            selected = chip;
        }
    }
    chips.addAll(made);
    if (selected) {
        _row->reveal(*selected);
    }
}

} // namespace orvel
