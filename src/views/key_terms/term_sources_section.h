#pragma once

#include "models/key_terms/term_source_pointer.h"

#include <QWidget>

namespace orvel {

class AppLocalizations;
class FlexLayout;

/// The resources that a term came from, under a heading. Hidden when it has none to name.
class TermSourcesSection final : public QWidget {
public:
    TermSourcesSection();

    void setSources(const QList<TermSourcePointer>& sources, const AppLocalizations& l10n);

private:
    FlexLayout* _column;
    QStringList _lines;
};

} // namespace orvel
