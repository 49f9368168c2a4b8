#pragma once

#include "models/articles/dictionary_entry.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/ui.h"
#include "views/understand/language_folds.h"

#include <QColor>
#include <QWidget>

namespace orvel {

class AppLocalizations;
class KeyedColumn;

/// The two kinds of installed articles that explain the words of a passage.
enum class ArticleKind { translationWords, dictionary };

[[nodiscard]] QColor articleAccent(ArticleKind kind);
[[nodiscard]] QString articleSectionTitle(const AppLocalizations& l10n, ArticleKind kind);
/// The fixed credit line under a section, the same in every interface language.
[[nodiscard]] QString articleCredit(const AppLocalizations& l10n, ArticleKind kind);

/// The licence sheet of a kind of articles, which its credit line opens, showing `notice`.
void showArticleLicense(const Ui& ui, ArticleKind kind, const QString& notice);

/// What the user does on a section of articles, which the tab carries out.
class ArticleSectionActions {
public:
    virtual ~ArticleSectionActions() = default;

    /// All articles of the tapped chip's language, and the chip's place among them.
    virtual void openArticles(ArticleKind kind, const QList<DictionaryEntry>& articles,
                              int index) = 0;
    virtual void openArticleLicense(ArticleKind kind) = 0;
};

/// One kind of articles about the chosen passage: per content language a header that folds, every
/// language folded at first, over one chip per article; and the credit line while a language is
/// open.
class ArticleSection : public QWidget {
    Q_OBJECT

public:
    ArticleSection(const Ui& ui, ArticleKind kind, ArticleSectionActions& actions,
                   QWidget* parent = nullptr);

    /// In the reader's order for the passage.
    void setArticles(const QList<DictionaryEntry>& articles);
    /// The interface language's locale code; its content language is listed first.
    void setUiLanguage(const QString& uiLanguage);

    [[nodiscard]] bool isEmpty() const { return _articles.isEmpty(); }
    /// The content languages in the order shown.
    [[nodiscard]] QStringList languages() const;
    [[nodiscard]] bool isCollapsed(const QString& language) const {
        return _folds.isCollapsed(language);
    }
    void setCollapsed(const QString& language, bool collapsed);
    [[nodiscard]] bool showsCredit() const;

private:
    void rebuild();
    [[nodiscard]] QWidget* makeRow(const LanguageRow& item);
    void fillRow(QWidget& widget, const LanguageRow& item);

    Ui _ui;
    ArticleKind _kind;
    ArticleSectionActions& _actions;
    QList<DictionaryEntry> _articles;
    QString _uiLanguage;
    LanguageFolds _folds{true};
    KeyedColumn* _rows;
};

} // namespace orvel
