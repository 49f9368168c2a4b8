#pragma once

#include <QSet>
#include <QString>

namespace orvel {

class StoreCore;

/// The passages that were exported or imported in this run; each carries the later of the two
/// marks. Changes notify `Topic::passageMarks`.
class PassageMarks {
public:
    explicit PassageMarks(StoreCore& core) : _core(core) {}

    [[nodiscard]] bool isExported(const QString& pericopeId) const {
        return _exported.contains(pericopeId);
    }
    [[nodiscard]] bool isNewlyImported(const QString& pericopeId) const {
        return _newlyImported.contains(pericopeId);
    }

    void markPericopesAsExported(const QSet<QString>& pericopeIds);
    void markPericopesAsNewlyImported(const QSet<QString>& pericopeIds);

private:
    StoreCore& _core;
    QSet<QString> _exported;
    QSet<QString> _newlyImported;
};

} // namespace orvel
