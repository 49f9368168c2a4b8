/*
 * Runs a Python script on the workbook and parses the JSON that it prints.
 */
#include "support/workbooks.h"

#include "support/test_environment.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace orvel::test {

Json readWorkbook(const QString& path) {
    QProcess process;
    // Only standard output is captured, so the script's error messages reach the test's log and
    // stay out of the JSON.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s}),
                  {dataPath(u"utils/read_workbook.py"_s), path});
    EXPECT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitCode(), 0);
    return parseJson(process.readAllStandardOutput());
}

} // namespace orvel::test
