#pragma once

#include "views/kit/theme/icon_names.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

class AppLocalizations;
class IconView;
class Label;
class Tappable;
struct Ui;

/// One option of the language or book sheet.
struct ContentScopeChoice {
    /// "all-languages", "language:" and a code, "all-books", or "book:" and a number.
    QString key;
    QString label;
    /// The entries the option would show.
    int count = 0;
    bool recent = false;
    bool selected = false;
    QString code;
    /// The name that the catalogue gives the language.
    QString catalogueLanguageName;
};

/// "1 Samuel" with a no-break space after the digits, so that it never breaks there.
[[nodiscard]] QString scopePickerButtonText(const QString& label);
/// With the interface language's grouping, and the digits 0 to 9.
[[nodiscard]] QString formatContentScopeCount(qint64 count, const AppLocalizations& l10n);
/// "Label · 12", each part isolated, so that a name written right to left keeps the count aside.
[[nodiscard]] QString contentScopeCountText(const QString& label, const QString& countText);
/// The most that a picker sheet may take of a window this tall.
[[nodiscard]] int contentScopeSheetMaxHeight(int windowHeight);

/// The language and book buttons, side by side and equally wide.
class ContentScopePickerRow : public QWidget {
    Q_OBJECT

public:
    ContentScopePickerRow(std::function<void()> onLanguage, std::function<void()> onBook);

    void set(const QString& languageLabel, const QString& bookLabel, bool isBookChosen,
             const AppLocalizations& l10n);
    void focusLanguage();

private:
    struct Button {
        Tappable* surface = nullptr;
        IconView* icon = nullptr;
        Label* label = nullptr;
    };

    static Button makeButton(Icon icon, std::function<void()> onTap);

    Button _language;
    Button _book;
};

/// Opens the sheet of languages, with recent ones first and a search among them. `pick` gets a
/// code, or none for all languages, after the sheet has closed.
void showContentLanguageSheet(const Ui& ui, const ContentScopeChoice& allLanguages,
                              const QList<ContentScopeChoice>& languages, const QString& scopeLabel,
                              std::function<void(std::optional<QString>)> pick);

/// Opens the sheet of books, scrolled to the chosen one. `pick` gets the option chosen.
void showContentBookSheet(const Ui& ui, const QList<ContentScopeChoice>& options,
                          const QString& scopeLabel,
                          std::function<void(const ContentScopeChoice&)> pick);

} // namespace orvel
