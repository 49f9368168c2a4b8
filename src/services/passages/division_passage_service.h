#pragma once

#include "models/passages/division_type.h"
#include "models/passages/pericope.h"
#include "utils/promise.h"

#include <QObject>

#include <map>

namespace orvel {

class SensitiveAssetService;

/// The passages of the divisions that come with the program: the packaged FIA, BSB and EWE lists
/// and the chapters. Each is prepared on a worker, once for each language.
class DivisionPassageService : public QObject {
public:
    explicit DivisionPassageService(SensitiveAssetService& assets) : _assets(assets) {}

    /// In display order. Empty for a list that is not packaged or cannot be read, and for the
    /// divisions that come from a project's own work.
    [[nodiscard]] QCoro::Task<QList<Pericope>> load(DivisionType division, const QString& language);
    /// Starts making a list that a later `load` then finds made, or on its way.
    void prepare(DivisionType division, const QString& language);

private:
    using List = Promise<QList<Pericope>>;

    QCoro::Task<> fill(List list, DivisionType division, QString language);
    /// Empty when the file is missing or damaged.
    QCoro::Task<QString> read(QString name);

    SensitiveAssetService& _assets;
    std::map<std::pair<DivisionType, QString>, List> _lists;
};

} // namespace orvel
