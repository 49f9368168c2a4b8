#pragma once

#include "models/guides/fia_records.h"
#include "views/kit/ui.h"
#include "views/understand/language_folds.h"

#include <QWidget>

#include <optional>

namespace orvel {

class FiaContentService;
class KeyedColumn;

/// A key term as a study guide lists it, with the installed entry of that name when there is one.
struct KeyTermPage {
    std::optional<FiaKeyTerm> enriched;
    QString name;

    bool operator==(const KeyTermPage&) const = default;
};

/// The key terms of the passages, per content language in the interface's order, each term once.
struct KeyTermLanguageGroup {
    QString language;
    QList<KeyTermPage> terms;
    /// The key terms of the language are installed.
    bool keyTermsInstalled = false;

    bool operator==(const KeyTermLanguageGroup&) const = default;
};

[[nodiscard]] QList<KeyTermLanguageGroup> keyTermGroups(const QList<FiaPericope>& pericopes,
                                                        const FiaContentService& guides,
                                                        const QString& uiLanguage);

/// What the user does on the key terms' chips, which the tab carries out.
class KeyTermSectionActions {
public:
    virtual ~KeyTermSectionActions() = default;

    /// All terms of the tapped chip's language, the chip's place, and whether the key terms of
    /// that language are installed.
    virtual void openKeyTerms(const QList<KeyTermPage>& terms, int index,
                              bool keyTermsInstalled) = 0;
};

/// The key terms of the chosen passage: per content language a header that folds, open at first,
/// over one chip per term. A term with an installed entry shows a tinted key.
class KeyTermSection : public QWidget {
    Q_OBJECT

public:
    KeyTermSection(const Ui& ui, const FiaContentService& guides, KeyTermSectionActions& actions,
                   QWidget* parent = nullptr);

    /// The guide passages that overlap the chosen passage. The chips change only where the terms
    /// or their installed entries did.
    void setPericopes(const QList<FiaPericope>& pericopes);
    void setUiLanguage(const QString& uiLanguage);

    [[nodiscard]] const QList<KeyTermLanguageGroup>& groups() const { return _groups; }
    [[nodiscard]] bool isEmpty() const { return _groups.isEmpty(); }
    [[nodiscard]] bool isCollapsed(const QString& language) const {
        return _folds.isCollapsed(language);
    }
    void setCollapsed(const QString& language, bool collapsed);

private:
    void regroup();
    void rebuild();
    void fillChips(QWidget& widget, const KeyTermLanguageGroup& group);

    Ui _ui;
    const FiaContentService& _guides;
    KeyTermSectionActions& _actions;
    QList<FiaPericope> _pericopes;
    QString _uiLanguage;
    QList<KeyTermLanguageGroup> _groups;
    LanguageFolds _folds;
    KeyedColumn* _rows;
};

} // namespace orvel
