#include "views/brief/brief_sections.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/content_views/rich_blocks.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/surface.h"
#include "views/kit/lists/listed_column.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <numeric>

namespace orvel {
namespace {

constexpr int bubbleRadius = 14;
constexpr double bubbleWidthShare = 0.8;
/// A message longer than this fills the share of the line that a bubble may take.
constexpr qsizetype huggedMessageLength = 400;
/// Turns made at a time however long they are, which fill more than a screen.
constexpr int fewestTurnsListed = 4;

/// The width of `text` on lines of its own, for a short one.
std::optional<int> naturalWidth(const QString& text, const TextStyle& style) {
    if (text.size() > huggedMessageLength) {
        return std::nullopt;
    }
    constexpr int unbounded = 1 << 20;
    return QFontMetrics(style.font())
               .boundingRect(QRect(0, 0, unbounded, unbounded), 0, text)
               .width() +
           1;
}

constexpr QChar leftToRightMark(0x200E);
constexpr QChar rightToLeftMark(0x200F);
constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popDirectionalIsolate(0x2069);
/// Of the prefix of a list line: a bullet or sign and a space.
constexpr qsizetype prefixLength = 2;

/// Whether `item` alone keeps a line of a paragraph in `direction` as it is: it holds letters of
/// that direction only, or for a left-to-right paragraph none at all, and nothing that sets
/// directions of its own.
bool readsAlone(const QString& item, Qt::LayoutDirection direction) {
    bool left = false;
    bool right = false;
    for (const QChar unit : item) {
        if (isDirectionalFormatting(unit)) {
            return false;
        }
        left |= unit.direction() == QChar::DirL;
        right |= unit.direction() == QChar::DirR || unit.direction() == QChar::DirAL;
    }
    return direction == Qt::RightToLeft ? right && !left : !right;
}

bool holdsAt(const QString& line, qsizetype at, QChar unit) {
    return at >= 0 && at < line.size() && line[at] == unit;
}

bool isIsolateStart(QChar unit) {
    const QChar::Direction direction = unit.direction();
    return direction == QChar::DirLRI || direction == QChar::DirRLI || direction == QChar::DirFSI;
}

/// Takes from `line`, a line of `briefListLine` or the part of one that was selected, the marks
/// that it added, and nothing that the item holds of its own.
void dropListLineMarks(QString& line) {
    // The leading mark stands only before a prefix and the isolate after it, as far as they were
    // selected.
    const bool leadsWithMark = line.startsWith(leftToRightMark) || line.startsWith(rightToLeftMark);
    if (leadsWithMark &&
        (line.size() <= prefixLength ||
         (line[prefixLength] == u' ' &&
          (line.size() == prefixLength + 1 || line[prefixLength + 1] == firstStrongIsolate)))) {
        line.remove(0, 1);
    }
    // The item's own isolates are closed within it, so where the line closes more than it opens,
    // the last is the end of the one added around the item; where it opens more, it was selected
    // from that one's start.
    qsizetype closedBeyondOpened = 0;
    for (const QChar unit : line) {
        if (unit == popDirectionalIsolate) {
            ++closedBeyondOpened;
        } else if (isIsolateStart(unit)) {
            --closedBeyondOpened;
        }
    }
    for (const qsizetype at : {prefixLength, prefixLength - 1, qsizetype(0)}) {
        if (closedBeyondOpened <= 0 && holdsAt(line, at, firstStrongIsolate) &&
            (at == 0 || line[at - 1] == u' ')) {
            line.remove(at, 1);
            ++closedBeyondOpened;
            break;
        }
    }
    if (closedBeyondOpened > 0 && line.endsWith(popDirectionalIsolate)) {
        line.chop(1);
    }
}

QString shownBriefText(const QString& text) {
    // A brief comes from the assistant or from a file: an override in it would turn its words
    // around as they show. What is kept and sent stays as it came.
    return withoutDirectionalFormatting(text);
}

QString listLine(const QString& prefix, const QString& item, Qt::LayoutDirection direction) {
    if (readsAlone(item, direction)) {
        return prefix + item;
    }
    const QChar mark = direction == Qt::RightToLeft ? rightToLeftMark : leftToRightMark;
    return mark + prefix + isolated(item);
}

/// The items as bulleted lines of one text, for an interface in `direction`.
QString bulletedLines(const QStringList& items, Qt::LayoutDirection direction) {
    QStringList lines;
    lines.reserve(items.size());
    for (const QString& item : items) {
        lines.append(listLine(u"• "_s, shownBriefText(item), direction));
    }
    return lines.join(u'\n');
}

/// Up to this many characters in all, a list's lines are made at once, for the page's first
/// picture to show them.
constexpr qsizetype mostListCharactersMadeInPlace = 20'000;

qsizetype charactersOf(const QStringList& items) {
    return std::accumulate(items.cbegin(), items.cend(), qsizetype(0),
                           [](qsizetype sum, const QString& item) { return sum + item.size(); });
}

QList<RichBlock> blocksOf(const QList<BriefTextRun>& runs) {
    QList<RichBlock> blocks;
    blocks.reserve(runs.size());
    for (const BriefTextRun& run : runs) {
        blocks.append({.spans = {{.text = run.text, .style = run.style}}});
    }
    // Flush with whatever stands above and below, as a label would be.
    if (!blocks.isEmpty()) {
        blocks.first().spaceAbove = 0;
        blocks.last().spaceBelow = 0;
    }
    return blocks;
}

} // namespace

QString briefListLine(const QString& prefix, const QString& item, Qt::LayoutDirection direction) {
    return listLine(prefix, item, direction);
}

bool briefListMadeApart(const QStringList& items) {
    return charactersOf(items) > mostListCharactersMadeInPlace;
}

QString withoutListLineMarks(QString copied) {
    QStringList lines = copied.split(u'\n');
    for (QString& line : lines) {
        dropListLineMarks(line);
    }
    return lines.join(u'\n');
}

RichBlockColumn* briefTextRuns(const QList<BriefTextRun>& runs,
                               std::function<QString(QString)> copyFilter) {
    auto* column = new RichBlockColumn;
    // The words keep their own direction, but stand on the column's side.
    column->setTextDirection(QGuiApplication::layoutDirection());
    column->setBlocks(blocksOf(runs));
    column->setCopyFilter(std::move(copyFilter));
    return column;
}

BriefTextSection::BriefTextSection(const QString& label, const QString& text) {
    setLayout(column({.spacing = 4},
                     {orvel::label(label, type::labelLarge.muted()),
                      briefTextRuns({{.text = shownBriefText(text), .style = type::bodyLarge}})}));
    setShown(*this, !text.isEmpty());
}

BriefListSection::BriefListSection(const QString& label, const QStringList& items)
    : _lines(briefTextRuns({}, withoutListLineMarks)) {
    setLayout(column({.spacing = 4}, {orvel::label(label, type::labelLarge.muted()), _lines}));
    setShown(*this, !items.isEmpty());
    // The bullets stand one under the other on the column's side, whatever the items' own
    // direction.
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    if (!briefListMadeApart(items)) {
        showLines(bulletedLines(items, direction));
    } else {
        launch(makeLines(items, direction));
    }
}

QCoro::Task<> BriefListSection::makeLines(QStringList items, Qt::LayoutDirection direction) {
    // Long work that the page does not wait on: on the pool, it would hold up the painting that
    // the window's thread hands there, until the last list of the page was made.
    QString lines =
        co_await guarded(this, offThreadInBackground([items = std::move(items), direction] {
                             return bulletedLines(items, direction);
                         }));
    showLines(std::move(lines));
}

void BriefListSection::showLines(QString lines) {
    // One block for all the items: a brief from a file may hold tens of thousands of them.
    _lines->setBlocks(blocksOf({{.text = std::move(lines), .style = type::bodyLarge}}));
}

void addBriefSections(FlexLayout& column, const TranslationBrief& brief,
                      const AppLocalizations& l10n) {
    column.add(new BriefListSection(l10n.briefSectionStakeholders(), brief.stakeholders));
    column.add(new BriefTextSection(l10n.briefSectionAudience(), brief.targetAudience));
    column.add(new BriefTextSection(l10n.briefSectionApproach(), brief.translationPhilosophy));
    column.add(new BriefTextSection(l10n.briefSectionStyle(), brief.styleRegister));
    column.add(new BriefListSection(l10n.briefSectionKeyTerms(), brief.keyTerms));
    column.add(
        new BriefListSection(l10n.briefSectionCulturalAdaptations(), brief.culturalAdaptations));
}

int turnsListedAtOnce(const QList<BriefTurn>& turns) {
    // A text longer than what is listed at once is laid out on a worker, and costs the window's
    // thread little.
    const qsizetype characters = std::accumulate(
        turns.cbegin(), turns.cend(), qsizetype(0), [](qsizetype sum, const BriefTurn& turn) {
            return sum + (turn.text.size() <= charactersListedAtOnce ? turn.text.size() : 0);
        });
    return rowsListedForCharacters(characters, turns.size(), fewestTurnsListed);
}

BriefTurnBubble::BriefTurnBubble(const BriefTurn& turn, const AppLocalizations& l10n,
                                 std::function<void()> speak, bool speaking)
    : _text(turn.text) {
    const bool isUser = turn.role == BriefTurnRole::user;
    RichBlockColumn* words =
        briefTextRuns({{.text = shownBriefText(turn.text), .style = type::bodyLarge}});
    // A short message keeps its bubble to its own width.
    if (const auto width = naturalWidth(turn.text, type::bodyLarge)) {
        words->setMaximumWidth(*width);
    }
    FlexLayout* content = column({.spacing = 4}, {words});
    if (speak) {
        _speaker = new IconButton(
            {.color = colors::onSurfaceVariant, .iconSize = 20, .onTap = std::move(speak)});
        setSpeaking(speaking, l10n);
        // A reader going from message to message hears which one each button reads.
        _speaker->setAccessibleDescription(firstShownLine(turn.text));
        content->add(aligned(Align::End, _speaker));
    }
    _bubble =
        new Surface({.color = isUser ? colors::primaryContainer : colors::surfaceContainerHighest,
                     .radius = bubbleRadius},
                    padded({14, 10}, content));
    setLayout(row({isUser ? spacer() : FlexItem(), _bubble, isUser ? FlexItem() : spacer()}));
}

void BriefTurnBubble::setSpeaking(bool speaking, const AppLocalizations& l10n) {
    if (_speaker) {
        _speaker->setIcon(speaking ? Icon::Stop : Icon::VolumeUp);
        _speaker->setTooltip(speaking ? l10n.briefStopTooltip() : l10n.briefReadAloudTooltip());
    }
}

void BriefTurnBubble::announceWhenShown() {
    makeArrivalAlert(*this, _text);
}

void BriefTurnBubble::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _bubble->setMaximumWidth(static_cast<int>(width() * bubbleWidthShare));
}

} // namespace orvel
