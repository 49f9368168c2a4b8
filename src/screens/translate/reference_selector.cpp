#include "screens/translate/reference_selector.h"

#include "l10n/display_text.h"
#include "utils/text.h"
#include "views/branding/logo.h"
#include "views/kit/controls/chip.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/layer_stack.h"

#include <QTimer>

#include <algorithm>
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
    _chosenKey = chosenKey;
    // The chips stay when only the choice moves, so that the keyboard stays on the one chosen.
    if (keys != _keys) {
        _keys = keys;
        makeChips(references);
    }
    showChosen();
}

void ReferenceSelector::makeChips(const QList<ReferenceAudio>& references) {
    const auto focused = std::ranges::find_if(
        _chips, [](const OfferedChip& offered) { return offered.chip->hasFocus(); });
    const QString focusedKey = focused == _chips.end() ? QString() : focused->key;
    _row->content().clear();
    _chips.clear();
    QList<QWidget*> made;
    for (const ReferenceAudio& reference : references) {
        // Names of takes and projects from other installs may hold anything.
        auto* chip = new Chip({.text = withReferencesIsolated(printableName(reference.chipLabel())),
                               .icon = iconForReference(reference),
                               .avatar = reference.isAssist() ? orvelIcon() : QIcon(),
                               .selected = reference.key() == _chosenKey,
                               .showsCheck = false,
                               .tooltip = withReferencesIsolated(printableName(reference.label)),
                               .onTap = [this, reference] { _onChoose(reference); }});
        chip->setMaximumWidth(chipMaximumWidth);
        chip->setObjectName("reference-chip");
        _chips.append({reference.key(), chip});
        made.append(chip);
    }
    _row->content().addAll(made);
    if (focusedKey.isEmpty() || _chips.isEmpty()) {
        return;
    }
    // A reference that went with the keyboard on it hands it to the chosen one, else the first.
    const auto keyed = [this](const QString& key) {
        return std::ranges::find(_chips, key, &OfferedChip::key);
    };
    auto heir = keyed(focusedKey);
    if (heir == _chips.end()) {
        heir = keyed(_chosenKey);
    }
    // New chips show on the next turn of the event loop, and only a shown one takes the focus.
    Chip* chip = (heir == _chips.end() ? _chips.front() : *heir).chip;
    QTimer::singleShot(0, chip, [chip] { LayerStack::focusOrKeep(*chip, Qt::OtherFocusReason); });
}

void ReferenceSelector::showChosen() {
    for (const OfferedChip& offered : _chips) {
        const bool isChosen = offered.key == _chosenKey;
        offered.chip->setSelected(isChosen);
        if (isChosen) {
            _row->reveal(*offered.chip);
        }
    }
}

} // namespace orvel
