#pragma once

#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/icon_names.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvel {

class SectionHeader;

/// One row of a study section that folds per content language: a language's header, the label of
/// a group of items, an item, the credit line, or what stands for the rows not listed yet.
struct LanguageRow {
    enum class Kind { header, label, item, credit, tail };

    Kind kind = Kind::item;
    QString key;
    QString language;
    bool collapsed = false;
    /// Of a label or an item: the place of its group among those listed, and its own in it.
    int group = 0;
    int item = 0;
    /// Of a tail: the height of the rows that it stands for.
    int height = 0;
};

/// The folds of a study section that shows one header per content language, which the user sets
/// and which last as long as the section, and the shape that such a section's rows take: each
/// language's header, then, while it is open, its own rows, and the credit line after them all
/// while any language is open. The order of the languages is the section's own.
class LanguageFolds {
public:
    /// With `foldedAtFirst`, a language that the user has not opened yet is folded.
    explicit LanguageFolds(bool foldedAtFirst = false) : _foldedAtFirst(foldedAtFirst) {}

    [[nodiscard]] bool isCollapsed(const QString& language) const {
        return _collapsed.value(language, _foldedAtFirst);
    }
    void setCollapsed(const QString& language, bool collapsed) { _collapsed[language] = collapsed; }

    /// `addItems` appends an open language's own rows.
    [[nodiscard]] QList<LanguageRow>
    rows(const QStringList& languages,
         const std::function<void(const QString& language, QList<LanguageRow>& rows)>& addItems)
        const;

    /// The header of `language`, whose tap flips its fold and then runs `onToggled`.
    [[nodiscard]] SectionHeader* makeHeader(const QString& language, bool collapsed, Icon icon,
                                            QColor accent, std::function<void()> onToggled,
                                            Padding padding = {16, 4});
    /// The section's title, followed by the language's own name when several languages show.
    static void updateHeader(SectionHeader& header, const QString& title, const QString& language,
                             bool severalLanguages, bool collapsed);

private:
    bool _foldedAtFirst;
    QHash<QString, bool> _collapsed;
};

/// The distinct values of `items`' languages, in order of first appearance.
template <typename Items, typename LanguageOf>
[[nodiscard]] QStringList languagesInFirstAppearance(const Items& items, LanguageOf languageOf) {
    QStringList languages;
    for (const auto& item : items) {
        const QString& language = std::invoke(languageOf, item);
        if (!languages.contains(language)) {
            languages.append(language);
        }
    }
    return languages;
}

/// Keeps the first `listed` of `rows` and puts in place of the others one tail row, as tall as
/// `heightOf` makes them together.
void endInTail(QList<LanguageRow>& rows, qsizetype listed,
               const std::function<int(const LanguageRow&)>& heightOf);

} // namespace orvel
