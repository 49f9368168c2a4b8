#pragma once

#include "models/takes/translation_verse_marker.h"
#include "scripture/verse_chip_layout.h"
#include "views/kit/ui.h"

#include <QDeadlineTimer>
#include <QWidget>

namespace orvel {

class FadingChipRow;
class VerseChip;

struct VerseChipStripState {
    VerseChipLayout layout;
    QList<TranslationVerseMarker> markers;
    /// Where a pending range began; puts the strip in range mode.
    std::optional<int> rangeStartVerse;
    BookAbbreviations bookAbbreviations;
    /// The verse whose marker is armed for removal.
    std::optional<int> selectedVerse;
    /// Only announced: the host refuses what it must, and dims the strip.
    bool enabled = true;

    bool operator==(const VerseChipStripState&) const = default;
};

/// A chip for each verse of a passage, coloured by whether a marker covers it, and a trash target.
/// It decides nothing about the take. A chip is made only once the row scrolls or the keyboard
/// moves within reach of it, as a passage may hold thousands of verses.
class VerseChipStrip : public QWidget {
    Q_OBJECT

public:
    explicit VerseChipStrip(const Ui& ui);

    void setState(const VerseChipStripState& state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    /// A double tap counts once.
    void verseTapped(int verse);
    /// Also a right click and the menu key.
    void verseLongPressed(int verse);
    void rangeCancelled();
    void removeRequested(int verse);

private:
    /// What stands at one place of the row: a verse's chip, the break before one, or the chip that
    /// cancels a range, which ends the row.
    struct RowItem {
        enum class Kind { chip, breakBefore, cancel };
        Kind kind = Kind::chip;
        /// Of the verse in `_state.layout.verses`.
        qsizetype index = 0;
    };

    void createChips();
    [[nodiscard]] QWidget* makeItem(int item);
    [[nodiscard]] QWidget* makeChip(qsizetype index);
    /// The chip of the verse at `index`, made now where it was not yet.
    [[nodiscard]] VerseChip* chipAt(qsizetype index);
    void updateChips();
    void updateChip(qsizetype index, const std::optional<TranslationVerseMarker>& selected);
    void updateActions();
    void nameChip(VerseChip& chip, qsizetype index, const QString& notice);
    void updateCancelRange();
    /// Keeps the keyboard on the verse that a control going away was about.
    void holdFocus(const VerseChipStripState& before);
    /// The verses are one stop for Tab, at the one the keyboard last reached: a long passage would
    /// otherwise stand between the keyboard and the recorder's own controls. The arrows, Home and
    /// End move along them.
    void keepOneTabStop();
    void stepFocus(qsizetype from, int key);
    void tap(int verse);
    [[nodiscard]] std::optional<TranslationVerseMarker> selectedMarker() const;

    Ui _ui;
    VerseChipStripState _state;
    FadingChipRow* _row;
    QList<RowItem> _items;
    /// The item of each verse's chip in `_items`.
    QList<int> _chipItems;
    /// Null where a verse's chip is not made yet.
    QList<VerseChip*> _chips;
    VerseChip* _cancelRange = nullptr;
    VerseChip* _trash;
    qsizetype _tabStop = 0;
    std::optional<int> _lastTapVerse;
    QDeadlineTimer _tapGuard;
};

} // namespace orvel
