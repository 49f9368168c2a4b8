/*
 * Draws the language and book buttons and fills the sheets in which either is chosen. Both sheets
 * turn their choices into rows through optionRow and wrap what a tap does in closingThen, so the
 * sheet is told to close before the caller's callback runs. That callback is moved into one shared
 * function held by the rows' closures, because taps come after the opening function has returned.
 * What gets pinned above or below the list depends on the height the window leaves. The buttons
 * have no text until set is called.
 */
#include "screens/get_content/content_scope_pickers.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "l10n/locale_formats.h"
#include "utils/literals.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/ui.h"

#include <QPointer>
#include <QTimer>

namespace orvel {
namespace {

constexpr int pickerHeight = 56;
/// Room the sheet leaves above itself in a short window.
constexpr int sheetTopRoom = 48;
// Serves both as the sheet's own height limit and in contentScopeSheetMaxHeight. Were the two to
// differ, the pinning would be decided for a sheet of another height.
constexpr double sheetMostOfWindow = 0.75;
/// How often the book sheet looks again for the chosen book before it gives up.
constexpr int revealTries = 8;

/// What a sheet's options need of the sheet around them.
struct ScopeSheet {
    // Becomes null when the sheet is destroyed, so a closure that runs late can test it.
    QPointer<Sheet> sheet;
    QString scopeLabel;
    // Borrowed while the rows are built. The tap closures copy the sheet pointer out of this
    // struct and leave this one behind.
    const AppLocalizations* l10n = nullptr;
};

// An option with a count of 0 is muted but keeps its tap, so it can still be chosen. For the icon,
// selection outranks emptiness: a selected option without entries still gets the check in the
// primary colour.
ListRow* optionRow(const ScopeSheet& scope, const ContentScopeChoice& choice,
                   std::function<void()> onPick) {
    const bool empty = choice.count == 0;
    const QString countText = formatContentScopeCount(choice.count, *scope.l10n);
    TextStyle style = choice.selected ? type::bodyLarge.weighted(700) : type::bodyLarge;
    if (empty) {
        style = style.muted();
    }
    auto* row = new ListRow({
        .title = contentScopeCountText(choice.label, countText),
        .icon = choice.selected ? Icon::CheckCircle : Icon::RadioButtonUnchecked,
        .iconColor = choice.selected ? colors::primary
                                     : (empty ? faded(colors::onSurfaceVariant, 0.6)
                                              : colors::onSurfaceVariant),
        .titleStyle = style,
        .titleLines = 2,
        .padding = {24, 4},
        .selected = choice.selected,
        .onTap = std::move(onPick),
    });
    row->setMinimumHeight(pickerHeight);
    row->setObjectName(choice.key);
    // The spoken name also carries the scope label, which the visible title leaves out.
    row->setAccessibleName(scope.l10n->scopePickerCountSemantics(
        isolated(choice.label), isolated(countText), isolated(scope.scopeLabel)));
    return row;
}

/// Closes the sheet first, then picks.
std::function<void()> closingThen(const ScopeSheet& scope, std::function<void()> pick) {
    // Captures by value, since the tap outlives the caller's locals. The pick still runs when the
    // sheet is already gone.
    return [sheet = scope.sheet, pick = std::move(pick)] {
        if (sheet) {
            sheet->dismiss();
        }
        pick();
    };
}

// Expects a needle already trimmed and in lower case; an empty one matches every choice. A choice
// labelled "Deutsch" with the catalogue name "German" is found by "deu" as well as by "germ".
bool matches(const ContentScopeChoice& choice, const QString& needle) {
    return needle.isEmpty() || choice.label.toLower().contains(needle) ||
           (!choice.catalogueLanguageName.isEmpty() &&
            choice.catalogueLanguageName.toLower().contains(needle)) ||
           (!choice.code.isEmpty() && choice.code.toLower().contains(needle));
}

/// A language sheet's options, recent ones first, with what shows only those that match a search.
struct LanguageOptions {
    FlexLayout* column = nullptr;
    std::function<void(const QString&)> filter;
};

// Every option is made once: a search only shows and hides them, so that a keystroke in a
// catalogue of hundreds of languages makes no rows.
LanguageOptions languageOptions(const ScopeSheet& scope, const QList<ContentScopeChoice>& languages,
                                const std::function<void(const QString&)>& pick) {
    QList<ContentScopeChoice> ordered;
    // Two passes keep the given order within each group: A, B (recent), C, D (recent) becomes B,
    // D, A, C.
    for (const bool recent : {true, false}) {
        for (const ContentScopeChoice& choice : languages) {
            if (choice.recent == recent) {
                ordered.append(choice);
            }
        }
    }
    QWidget* recentHeading = nullptr;
    QList<QWidget*> children;
    if (!ordered.isEmpty() && ordered.first().recent) {
        recentHeading = boxed(
            padded({24, 12, 24, 4},
                   new Label({.text = scope.l10n->recentLanguages(), .style = type::titleSmall})));
        children.append(recentHeading);
    }
    // Kept apart from children, which may begin with the heading, so that a row and its choice
    // share one index in rows and ordered. The filter relies on that.
    QList<QWidget*> rows;
    for (const ContentScopeChoice& choice : std::as_const(ordered)) {
        rows.append(optionRow(scope, choice,
                              closingThen(scope, [pick, code = choice.code] { pick(code); })));
    }
    children.append(rows);
    // Qualified because the variable being declared already hides the function of the same name.
    auto* column = orvel::column();
    column->addAll(children);
    // The filter owns copies of the lists but not the widgets in them, so it must not be called
    // once the column's rows are destroyed.
    return {column, [ordered, rows, recentHeading](const QString& search) {
                const QString needle = search.trimmed().toLower();
                bool showsRecent = false;
                for (qsizetype at = 0; at < ordered.size(); ++at) {
                    const bool shown = matches(ordered.at(at), needle);
                    rows.at(at)->setVisible(shown);
                    showsRecent = showsRecent || (shown && ordered.at(at).recent);
                }
                // The heading goes when a search hides the last recent row, so that it does not
                // stand above languages that are not recent.
                if (recentHeading) {
                    recentHeading->setVisible(showsRecent);
                }
            }};
}

// The window is never so short that 48 pixels above a sheet of three quarters of it matter.
const SheetOptions scopeSheetOptions{
    .padding = {0, 0, 0, 8}, .spacing = 0, .maxHeight = sheetMostOfWindow};

/// The height that a sheet may take in the window that holds it.
int roomFor(const Sheet& sheet) {
    const QWidget* window = sheet.window();
    return contentScopeSheetMaxHeight(window ? window->height() : 0);
}

} // namespace

// Replaces one character at most, the space right after the leading digits. "1 Samuel" has one
// digit and a space at index 1, which is replaced; "Genesis", "12" and "3rd" come back unchanged.
QString scopePickerButtonText(const QString& label) {
    qsizetype digits = 0;
    // Compares with '0' to '9' directly, so digits of other scripts do not count as a leading
    // number.
    while (digits < label.size() && label.at(digits) >= u'0' && label.at(digits) <= u'9') {
        ++digits;
    }
    if (digits == 0 || digits >= label.size() || label.at(digits) != u' ') {
        return label;
    }
    QString text = label;
    text[digits] = QChar(0x00A0);
    return text;
}

QString formatContentScopeCount(qint64 count, const AppLocalizations& l10n) {
    return formatGroupedCount(count, l10n);
}

QString contentScopeCountText(const QString& label, const QString& countText) {
    return isolated(label) + u" · "_s + isolated(countText);
}

// The smaller of two limits: the window less 48, and three quarters of it. A window of 800 gives
// min(752, 600) = 600, one of 160 gives min(112, 120) = 112. The fixed room decides below a height
// of 192.
int contentScopeSheetMaxHeight(int windowHeight) {
    const int room = std::max(0, std::max(0, windowHeight) - sheetTopRoom);
    return std::min(room, static_cast<int>(windowHeight * sheetMostOfWindow));
}

ContentScopePickerRow::ContentScopePickerRow(std::function<void()> onLanguage,
                                             std::function<void()> onBook)
    : _language(makeButton(Icon::Language, std::move(onLanguage))),
      _book(makeButton(Icon::LibraryBooks, std::move(onBook))) {
    _language.surface->setObjectName(u"content-language-picker"_s);
    _book.surface->setObjectName(u"content-book-picker"_s);
    setLayout(row({.spacing = 12}, {expanded(_language.surface), expanded(_book.surface)}));
}

// Static, as the constructor calls it while the members are still being initialised. The label and
// the icon are returned beside the surface because set changes them later.
ContentScopePickerRow::Button ContentScopePickerRow::makeButton(Icon icon,
                                                                std::function<void()> onTap) {
    Button button;
    button.icon = new IconView({.icon = icon, .size = 22, .color = colors::primary});
    button.label = new Label({.style = type::labelLarge, .maxLines = 2});
    auto* content = row({.padding = {16, 8, 12, 8}, .spacing = 8},
                        {button.icon, expanded(button.label),
                         new IconView({.icon = Icon::ExpandMore, .size = 22})});
    button.surface = new Tappable(
        {.decoration = {.radius = fullyRound, .border = colors::outline, .borderWidth = 1},
         .minHeight = pickerHeight,
         .onTap = std::move(onTap)},
        content);
    return button;
}

void ContentScopePickerRow::focusLanguage() {
    _language.surface->setFocus(Qt::OtherFocusReason);
}

void ContentScopePickerRow::set(const QString& languageLabel, const QString& bookLabel,
                                bool isBookChosen, const AppLocalizations& l10n) {
    _language.label->setText(scopePickerButtonText(languageLabel));
    _language.surface->setTooltip(l10n.changeLanguageTooltip());
    // Takes the label as given, without the no-break space that is put in for the visible text.
    _language.surface->setAccessibleName(languageLabel);
    _book.label->setText(scopePickerButtonText(bookLabel));
    _book.icon->setIcon(isBookChosen ? Icon::MenuBook : Icon::LibraryBooks);
    _book.surface->setTooltip(l10n.changeBookTooltip());
    _book.surface->setAccessibleName(bookLabel);
}

// The option for all languages sits in the footer, outside the filtered column, so no search hides
// it.
void showContentLanguageSheet(const Ui& ui, const ContentScopeChoice& allLanguages,
                              const QList<ContentScopeChoice>& languages, const QString& scopeLabel,
                              std::function<void(std::optional<QString>)> pick) {
    Sheet& sheet = ui.sheets.open(scopeSheetOptions);
    // Its opener is named by the language chosen: a reader hears what the sheet is for.
    sheet.setAccessibleName(ui.l10n().changeLanguageTooltip());
    const ScopeSheet scope{&sheet, scopeLabel, &ui.l10n()};
    // Shared, so that the rows and the footer call one function instead of each holding a copy of
    // it.
    auto pickCode = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(pick));

    // A code becomes a filled optional, even if the string is empty, so it stays distinct from the
    // nullopt that the footer sends for all languages.
    const LanguageOptions options =
        languageOptions(scope, languages, [pickCode](const auto& code) { (*pickCode)(code); });
    auto* search = new TextField({.hint = ui.l10n().searchLanguages(),
                                  .icon = Icon::Search,
                                  .dense = true,
                                  .rounded = true,
                                  .clearable = true,
                                  .onChanged = options.filter});
    auto* footer = column({divider(), optionRow(scope, allLanguages, closingThen(scope, [pickCode] {
                                                    (*pickCode)(std::nullopt);
                                                }))});
    auto* searchBox = padded({24, 4, 24, 8}, search);

    // A short window keeps the search and the footer in the list, so that options still show.
    const int room = roomFor(sheet);
    // One option row and a pixel for the divider above it.
    const int footerHeight = pickerHeight + 1;
    // The search field, and the 4 above and 8 below it from its padding.
    const int searchHeight = 48 + 12;
    // The footer is pinned first and the search only if both fit with room to spare. A room of 600
    // pins both (57 + 60 = 117), one of 112 pins the footer alone, and one of 52 pins neither.
    const bool pinFooter = footerHeight < room;
    const bool pinSearch = pinFooter && footerHeight + searchHeight < room;
    if (pinSearch) {
        sheet.header().add(searchBox);
    } else {
        sheet.add(searchBox);
    }
    // Added after the search and before the footer, so that the order stays the same when those
    // two scroll along with the list.
    sheet.add(options.column);
    if (pinFooter) {
        sheet.footer().add(footer);
    } else {
        sheet.add(footer);
    }
}

void showContentBookSheet(const Ui& ui, const QList<ContentScopeChoice>& options,
                          const QString& scopeLabel,
                          std::function<void(const ContentScopeChoice&)> pick) {
    Sheet& sheet = ui.sheets.open(scopeSheetOptions);
    sheet.setAccessibleName(ui.l10n().changeBookTooltip());
    const ScopeSheet scope{&sheet, scopeLabel, &ui.l10n()};
    auto pickChoice =
        std::make_shared<std::function<void(const ContentScopeChoice&)>>(std::move(pick));
    // Captures by reference, which is fine only because it is called before this function returns.
    // The tap closure inside copies the choice and the shared callback.
    const auto rowFor = [&](const ContentScopeChoice& choice) {
        return optionRow(scope, choice,
                         closingThen(scope, [pickChoice, choice] { (*pickChoice)(choice); }));
    };

    QPointer<ListRow> selected;
    std::optional<ContentScopeChoice> allBooks;
    for (const ContentScopeChoice& choice : options) {
        // Held back for the footer wherever it stands in the list. As it never sets selected, the
        // sheet is not scrolled when all books is the current choice.
        if (choice.key == u"all-books"_s) {
            allBooks = choice;
            continue;
        }
        ListRow* row = rowFor(choice);
        sheet.add(row);
        if (choice.selected) {
            selected = row;
        }
    }
    if (allBooks) {
        auto* footer = column({divider(), rowFor(*allBooks)});
        if (pickerHeight + 1 < roomFor(sheet)) {
            sheet.footer().add(footer);
        } else {
            sheet.add(footer);
        }
    }
    if (!selected) {
        return;
    }
    // The chosen book is laid out only once the sheet is: look for it after each turn.
    auto tries = std::make_shared<int>(0);
    // The function holds a shared pointer to itself so that it can schedule another look. Emptying
    // it ends that cycle; the timer runs its own copy, so the code in progress is not destroyed by
    // it.
    auto reveal = std::make_shared<std::function<void()>>();
    *reveal = [sheet = QPointer<Sheet>(&sheet), selected, tries, reveal] {
        if (!sheet || !selected || !sheet->scroller()) {
            return;
        }
        // A height above zero is taken as the sign that the row has been laid out and has a
        // position to scroll to.
        if (selected->height() > 0) {
            sheet->scroller()->reveal(*selected, 0.0, std::chrono::milliseconds(0));
            *reveal = {};
            return;
        }
        // Counts looks, not seconds: the eighth look that finds no height is the last.
        if (++*tries < revealTries) {
            QTimer::singleShot(0, sheet, *reveal);
        } else {
            *reveal = {};
        }
    };
    // The sheet is the timer's context object, so the look is dropped if the sheet is destroyed
    // first.
    QTimer::singleShot(0, &sheet, *reveal);
}

} // namespace orvel
