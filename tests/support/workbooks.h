#pragma once

#include "utils/json_fwd.h"

#include <QString>

namespace orvel::test {

/// The sheets of a workbook as openpyxl reads them: a list of {"name", "rows"}.
[[nodiscard]] Json readWorkbook(const QString& path);

} // namespace orvel::test
