#include "providers/packaged_data/sensitive_asset_service.h"
#include "support/waiting.h"
#include "utils/child_process.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

int packData(const QStringList& arguments) {
    const QString program = QCoreApplication::applicationDirPath() + u"/pack_data"_s;
    return test::await(runProcess(program, arguments)).exitCode;
}

TEST(PackData, TurnsSectionHeadingsIntoAListThatTheApplicationReads) {
    const QTemporaryDir root;
    const QString usfm = root.filePath(u"bible.usfm"_s);
    const QString list = root.filePath(u"bsb_pericopes.json"_s);
    writeFileDurably(usfm, R"(\id JHN
\c 1 \s1 The \nd Lord\nd* comes\f + \ft A note\f* near
\s2 Lesser \r (Genesis 1) \p \v 1 a \v 2 b \c 2 \v 1-3 c
\s Second \p \v 4 d \v 6 e
\id TOB \c 1 \s Outside \v 1 f
\id RUT \c 1 \v 1 g \v 2 h)");

    EXPECT_EQ(packData({u"pack"_s, root.path(), usfm}), 1);
    ASSERT_EQ(packData({u"passages"_s, u"bsb"_s, list, usfm}), 0);
    ASSERT_EQ(packData({u"pack"_s, root.path(), list}), 0);

    SensitiveAssetService service(root.path());
    EXPECT_EQ(parseJson(test::await(service.loadString(u"assets/bsb_pericopes.json"_s))),
              parseJson(R"([
        {"id": "bsb-08001001-08001002", "book": "Ruth", "reference": "1:1–2",
         "title": "", "indexReference": "08001001-08001002"},
        {"id": "bsb-43001001-43002003", "book": "John", "reference": "1:1–2:3",
         "title": "The Lord comes near", "indexReference": "43001001-43002003"},
        {"id": "bsb-43002004-43002006", "book": "John", "reference": "2:4–6",
         "title": "Second", "indexReference": "43002004-43002006"}])"));
}

} // namespace
} // namespace orvel
