#include "views/section_text/verse_text_term_chip_line.h"

#include "models/term_marks/passage_key_terms.h"
#include "models/term_marks/term_mark_edits.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/flow_layout.h"
#include "views/kit/theme/icon.h"
#include "views/term_marks/term_mark_geometry.h"
#include "views/term_marks/term_mark_strip.h"

#include <QPainter>

namespace orvel {

namespace {

constexpr int chipHeight = 28;
constexpr int targetSize = 44;
constexpr int sidePadding = 8;
constexpr int iconSide = 14;
constexpr int iconGap = 4;

struct ChipIcon {
    Icon icon = Icon::None;
    QColor color = colors::onSurfaceVariant;
};

struct ChipLook {
    Decoration box{
        .color = colors::surfaceContainerLowest, .radius = fullyRound, .border = colors::outline};
    QList<ChipIcon> icons;
    QString word;
    TextStyle wordStyle = type::bodySmall;
    /// Empty for a term that is spoken once.
    QString count;
    QString tooltip;
    QString spokenName;
};

void describeTerm(ChipLook& look, const ProjectKeyTerm& term, bool isTranscription,
                  const AppLocalizations& l10n) {
    const PassageTermOption option =
        passageTermOptionForVerseTextSheet(term, termPlaybackHint(term), isTranscription);
    if (!isBlank(option.chipText)) {
        look.word = shownTermWord(option.chipText);
    }
    look.wordStyle.isItalic = option.showsSourceWord;
    look.spokenName = passageTermSpokenWord(option, l10n);
    if (term.isTranslated()) {
        look.box = {.color = faded(colors::primary, 0.1), .radius = fullyRound};
        look.icons = {{Icon::CheckCircle, colors::primary}};
        look.tooltip = l10n.projectKeyTermsGroupTranslated();
    } else {
        look.icons = {{Icon::RadioButtonUnchecked, colors::outline}};
        look.tooltip = l10n.projectKeyTermsGroupUntranslated();
    }
    const bool isOnlyRecorded = term.translation.hasAudio() && !term.translation.hasText();
    if (look.word.isEmpty() || (isTranscription && isOnlyRecorded)) {
        look.icons.append({Icon::Mic});
    }
}

/// `term` is null when the glossary lacks it.
ChipLook lookOf(const VerseTextTermChipGroup& group, const ProjectKeyTerm* term,
                bool isTranscription, const AppLocalizations& l10n) {
    const TakeTermMark& first = group.marks.first();
    ChipLook look;
    look.word = look.spokenName = shownTermWord(first.sourceLabel);
    if (term) {
        describeTerm(look, *term, isTranscription, l10n);
    } else if (look.word.isEmpty()) {
        look.icons = {{Icon::Bookmark}};
        look.spokenName = termMarkFlagSemanticsLabel(first);
    }
    if (group.marks.size() > 1) {
        look.count = QString::number(group.marks.size());
        look.spokenName += u' ' + look.count;
    }
    // Labels and glossaries come from other installs too: an override in one must not turn the
    // count or the chips after it around.
    look.spokenName = printableName(look.spokenName);
    return look;
}

} // namespace

/// A small pill in the middle of a larger target.
class VerseTextTermChipLine::TermChip : public Pressable {
public:
    void setLook(ChipLook look) {
        _look = std::move(look);
        setText(trim(QString(_look.word + u' ' + _look.count)));
        setToolTip(_look.tooltip);
        setAccessibleName(_look.spokenName);
        // A section may name hundreds of terms, and the line's layout asks each chip for its size
        // several times a pass: the text is measured once here.
        _contentWidth = measuredContentWidth();
        updateGeometry();
        update();
    }

    [[nodiscard]] QSize sizeHint() const override {
        return {std::max(targetSize, _contentWidth + 2 * sidePadding), targetSize};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {targetSize, targetSize}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF pill = centeredIn(rect(), QSizeF(width(), chipHeight));
        drawBox(painter, pill, _look.box);
        drawInk(painter, pill, fullyRound, colors::onSurface);

        const QSizeF content(std::min(_contentWidth, width() - 2 * sidePadding), chipHeight);
        RowCursor cursor(centeredIn(pill, content).toRect(), layoutDirection());
        for (const auto& [icon, color] : std::as_const(_look.icons)) {
            drawIcon(painter, cursor.takeStart(iconSide, iconGap), icon, color, iconSide);
        }
        if (!_look.count.isEmpty()) {
            drawText(painter, cursor.takeEnd(textWidth(_look.count, countStyle), iconGap),
                     _look.count, countStyle);
        }
        if (!_look.word.isEmpty()) {
            drawText(painter, cursor.rest(), _look.word, _look.wordStyle);
        }
    }

private:
    static constexpr TextStyle countStyle = type::bodySmall.semiBold().muted();

    [[nodiscard]] int measuredContentWidth() const {
        const auto room = [](const QString& text, const TextStyle& style) {
            return text.isEmpty() ? 0 : textWidth(text, style) + iconGap;
        };
        return static_cast<int>(_look.icons.size()) * (iconSide + iconGap) +
               room(_look.word, _look.wordStyle) + room(_look.count, countStyle) - iconGap;
    }

    ChipLook _look;
    int _contentWidth = 0;
};

VerseTextTermChipLine::VerseTextTermChipLine(const Ui& ui)
    : _ui(ui), _flow(flow({.spacing = 6, .runSpacing = 0}, {})) {
    setLayout(_flow);
}

void VerseTextTermChipLine::setGroups(const QList<VerseTextTermChipGroup>& groups,
                                      const KeyTermMap& terms, bool isTranscription) {
    if (std::exchange(_groups, groups) != groups) {
        // A chip added to a shown line is shown on its own, and each such showing lays out the
        // whole line again: hundreds of chips would hold the window for seconds. Added to a hidden
        // line, they are all shown and laid out once, with it.
        hide();
        _flow->clear();
        _chips.clear();
        for (const VerseTextTermChipGroup& group : groups) {
            const TakeTermMark first = group.marks.first();
            auto* chip = new TermChip;
            chip->setObjectName(u"verse-text-term-chip-%1-%2"_s.arg(
                group.termId, QString::number(first.positionMs)));
            chip->setOnTap([this, group] { emit groupTapped(group); });
            chip->setOnMenu([this, first] { emit markHeld(first); });
            _flow->addWidget(chip);
            _chips.append(chip);
        }
    }
    for (qsizetype index = 0; index < groups.size(); ++index) {
        const VerseTextTermChipGroup& group = groups.at(index);
        _chips.at(index)->setLook(
            lookOf(group, terms.find(group.termId), isTranscription, _ui.l10n()));
    }
    setShown(*this, !groups.isEmpty());
}

} // namespace orvel
