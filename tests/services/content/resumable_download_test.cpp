/*
 * Drives whole downloads through a real HTTP client against a local TLS server whose answers are
 * scripted, then judges them by what is left on disk, by the requests the server saw and by the
 * progress reported. A transfer gathers its bytes in a partial file beside the destination, and
 * the two paths together tell its state: a partial file alone can be resumed, and a destination is
 * taken as finished. The fixture holds both paths, the client and a known body with its checksum,
 * and its helper starts a job and waits for it. Cases that need a full disk or a killed process
 * run the download in a child process, while the parent prepares its folder and, for the kills,
 * inspects it afterwards.
 */
#include "platform/network/http_client.h"
#include "services/content/resumable_download.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/child_test.h"
#include "support/network/nginx_server.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/platform/qt_texts.h"
#include "support/waiting.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <tuple>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

// A file that cannot be opened reads as empty, so an empty result does not tell a missing file
// from an empty one. Tests that care about the difference also ask QFile::exists.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first, since a test may write before any download has made them. The
// ASSERT ends this helper alone: the calling test is marked failed but runs on.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// Answers a range as a web server does.
ScriptedResponse servingRanges(const QByteArray& body, const ReceivedRequest& request) {
    const QByteArray range = request.header("range");
    if (range.startsWith("bytes=")) {
        // Reads the open-ended form alone: "bytes=500-" loses its first six characters and the
        // trailing dash, which leaves 500.
        const qint64 from = range.sliced(6).chopped(1).toLongLong();
        // A start equal to the size is refused too, because no byte is left to send. That is what
        // a client meets when it asks to go on from a partial file that is already whole.
        if (from >= body.size()) {
            return {.status = 416};
        }
        return {.status = 206, .body = body.sliced(from)};
    }
    return {.body = body};
}

// The paths, client and body that the tests share. GoogleTest builds a new fixture for each test,
// so no file or progress report passes from one test to another.
class ResumableDownloadTest : public testing::Test {
protected:
    // Starts one job for the fixture's destination and runs it to its end. Reports are appended to
    // _progress and not cleared between calls, so after several downloads back() belongs to the
    // latest one that reported. An expected size of 0 and an empty checksum stand for "not known".
    ResumableDownloadResult download(const QUrl& url, qint64 expectedSize, QString checksum,
                                     std::chrono::milliseconds idle = contentIdleTimeout) {
        return test::await(downloadResumableFile(
            _http, {.url = url.toString(),
                    .destination = _destination,
                    .expectedSize = expectedSize,
                    .checksum = std::move(checksum),
                    .onProgress = [this](qint64 done,
                                         qint64 total) { _progress.emplace_back(done, total); },
                    .idleTimeout = idle}));
    }

    // Declared first because the two paths below are computed from it while the fixture is built;
    // moving it under them would read a folder that does not exist yet.
    QTemporaryDir _folder;
    QString _destination = _folder.filePath(u"downloads/bundle.zip"_s);
    QString _part = _destination + u".part"_s;
    // The scripted servers' certificates come from the test authority, which the client has to be
    // told of before it accepts their TLS connections.
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    std::vector<std::pair<qint64, qint64>> _progress;
    // 700 * 1024 + 3 = 716803 bytes. The closing "end" differs from the filler, so a file that
    // lacks its tail or has it in the wrong place does not compare equal.
    const QByteArray _body = QByteArray(700 * 1024, 'z') + "end";
    // Prefixed and in capitals on purpose: the downloads that succeed with it show that both
    // spellings are understood.
    const QString _checksum = u"sha256:"_s + sha256Hex(_body).toUpper();
};

// The first answer breaks off, which leaves a partial file and a network error; the second call
// asks for the rest and joins the two pieces.
TEST_F(ResumableDownloadTest, ResumesACutTransferFromItsPartialFile) {
    ScriptedHttpsServer server([this](const ReceivedRequest&) {
        return ScriptedResponse{.body = _body, .cutAfter = 300 * 1024};
    });
    const QUrl url = server.url(u"/bundle.zip"_s);
    EXPECT_EQ(download(url, _body.size(), _checksum).error, CatalogDownloadError::network);
    EXPECT_FALSE(QFile::exists(_destination));
    // The server cuts at 307200 bytes, but how many of them reached the disk is not fixed. The
    // test therefore measures the file and expects the next range to begin at exactly that count.
    const qint64 kept = QFileInfo(_part).size();
    EXPECT_GT(kept, 0);
    EXPECT_EQ(contentOf(_part), _body.first(kept));

    server.setScript(
        [this](const ReceivedRequest& request) { return servingRanges(_body, request); });
    EXPECT_EQ(download(url, _body.size(), _checksum).path, _destination);
    EXPECT_EQ(server.requests().back().header("range"), "bytes=" + QByteArray::number(kept) + "-");
    // A range counts bytes of the body as it is sent. A compressed answer would number other bytes
    // than those already kept, and the pieces would not fit together.
    EXPECT_EQ(server.requests().back().header("accept-encoding"), "identity");
    EXPECT_EQ(contentOf(_destination), _body);
    EXPECT_FALSE(QFile::exists(_part));
    // Progress after a resume counts the kept bytes as well: the last report is 716803 of 716803,
    // not just the part fetched by the second call.
    EXPECT_EQ(_progress.back(), std::pair(qint64(_body.size()), qint64(_body.size())));
}

// A file proved wrong leaves nothing to resume from, unlike a network failure, where the partial
// file stays for the next call.
TEST_F(ResumableDownloadTest, InstallsNothingOfAWrongFile) {
    ScriptedHttpsServer server(
        [](const ReceivedRequest&) { return ScriptedResponse{.body = "not the bundle"}; });
    // With the size unknown, the checksum alone rejects the body.
    EXPECT_EQ(download(server.url(u"/b"_s), 0, _checksum).error, CatalogDownloadError::corrupt);
    // With no checksum, the size alone rejects it: 14 bytes arrive where 99 were expected, and the
    // answer was complete, so this counts as corrupt and not as a cut connection.
    EXPECT_EQ(download(server.url(u"/b"_s), 99, {}).error, CatalogDownloadError::corrupt);
    EXPECT_FALSE(QFile::exists(_destination));
    EXPECT_FALSE(QFile::exists(_part));
}

// Two limits end a body that runs on: the expected size where there is one, and maxBytes in any
// case. Both end as corrupt, with the partial file removed.
TEST_F(ResumableDownloadTest, ReadsNoFurtherThanTheExpectedSizeOrTheBound) {
    const QByteArray endless(32 << 20, 'x');
    // The server sends no length, so that only the download can stop the body.
    ScriptedHttpsServer server([&endless](const ReceivedRequest&) {
        return ScriptedResponse{.body = endless, .withoutLength = true};
    });
    // The third case carries the true checksum of all 32 MiB, so a download that read to the end
    // would succeed. The size bound has to stop it before the checksum is ever reached.
    const std::tuple<const char*, qint64, QString> cases[] = {
        {"an expected size", 1024, {}},
        {"no size", 0, {}},
        {"only a checksum, which the whole body has", 0, sha256Hex(endless)}};
    for (const auto& [name, expectedSize, checksum] : cases) {
        // The largest count is taken below, so reports of the case before must not remain.
        _progress.clear();
        // Built by hand because the fixture's helper does not set maxBytes, here 1 MiB.
        const ResumableDownloadResult result = test::await(downloadResumableFile(
            _http, {.url = server.url(u"/b"_s).toString(),
                    .destination = _destination,
                    .expectedSize = expectedSize,
                    .checksum = checksum,
                    .onProgress = [this](qint64 done,
                                         qint64 total) { _progress.emplace_back(done, total); },
                    .maxBytes = 1 << 20}));
        EXPECT_EQ(result.error, CatalogDownloadError::corrupt) << name;
        ASSERT_FALSE(_progress.empty()) << name;
        // Pairs compare by their first member first, so the largest pair holds the highest count
        // of bytes done.
        const qint64 read = std::ranges::max(_progress).first;
        // An eighth of 32 MiB is 4 MiB, four times the bound: room for bytes that were already
        // under way when the download stopped, yet far from the whole body.
        EXPECT_LT(read, endless.size() / 8) << name << ": a server that sends on fills the disk";
        EXPECT_FALSE(QFile::exists(_destination) || QFile::exists(_part)) << name;
    }
}

// Bytes that cannot be read back have not been proved wrong. The result is then unknown instead of
// corrupt, and whatever stands in the partial file's place is left alone.
TEST_F(ResumableDownloadTest, TellsAnUnreadablePartialFileFromACorruptOne) {
    ScriptedHttpsServer server(
        [this](const ReceivedRequest&) { return ScriptedResponse{.body = _body}; });
    // Once every byte is in, a folder takes the partial file's place: first with only a checksum
    // to test it, then with the size too.
    for (const qint64 expectedSize : {qint64(0), qint64(_body.size())}) {
        // Clears the folder that the round before put there, which would otherwise stand in the
        // way from the first byte.
        QDir(_part).removeRecursively();
        const ResumableDownloadResult result = test::await(downloadResumableFile(
            _http, {.url = server.url(u"/b"_s).toString(),
                    .destination = _destination,
                    .expectedSize = expectedSize,
                    .checksum = _checksum,
                    .onProgress = [this](qint64 done, qint64) {
                        // The full count may be reported more than once. Asking for a plain file
                        // makes the swap happen a single time, since a folder stands there
                        // afterwards.
                        if (done == _body.size() && QFileInfo(_part).isFile()) {
                            QFile::remove(_part);
                            QDir().mkpath(_part);
                        }
                    }}));
        EXPECT_EQ(result.error, CatalogDownloadError::unknown) << expectedSize;
        EXPECT_TRUE(QFileInfo(_part).isDir()) << expectedSize;
        EXPECT_FALSE(QFile::exists(_destination)) << expectedSize;
    }
}

// The body of an answer that is not a success must not become the start of the file: a later
// resume would append real bytes to an error page. 304 is included because it too brings no file,
// though it is no error status.
TEST_F(ResumableDownloadTest, KeepsErrorBodiesOutOfThePartialFile) {
    for (const int status : {404, 500, 304}) {
        ScriptedHttpsServer server([status](const ReceivedRequest&) {
            return ScriptedResponse{.status = status, .body = "<html>no</html>"};
        });
        EXPECT_EQ(download(server.url(u"/b"_s), 0, _checksum).error, CatalogDownloadError::network)
            << status;
        EXPECT_FALSE(QFile::exists(_part)) << status;
    }
}

// The second half of each case shows that the failure leaves the way open: the next call fetches
// the whole body and installs it.
TEST_F(ResumableDownloadTest, TakesNoCutBodyAsWholeWhereNothingElseCanTellIt) {
    // Neither the catalogue's size nor its checksum is known: only the answer's own length can
    // tell a body that the connection cut from a whole one, and a later call takes the
    // destination as it stands.
    const struct {
        const char* name;
        ScriptedResponse cut;
    } cases[] = {
        {"a cut under a declared length", {.body = _body, .cutAfter = 300 * 1024}},
        {"a longer length declared than sent", {.body = _body.first(1000), .declaredLength = 5000}},
    };
    for (const auto& [name, cut] : cases) {
        // With neither size nor checksum an existing destination is accepted as it stands, so the
        // file installed by the case before would end this one without a request.
        QFile::remove(_destination);
        ScriptedHttpsServer server([&cut](const ReceivedRequest&) { return cut; });
        const ResumableDownloadResult result = download(server.url(u"/b"_s), 0, {});
        EXPECT_EQ(result.error, CatalogDownloadError::network) << name;
        EXPECT_FALSE(QFile::exists(_destination)) << name;

        server.setScript(
            [this](const ReceivedRequest&) { return ScriptedResponse{.body = _body}; });
        EXPECT_EQ(download(server.url(u"/b"_s), 0, {}).path, _destination) << name;
        // Nothing could prove a joined file right here, so the bytes of the cut attempt are not
        // built upon and the request asks for everything.
        EXPECT_FALSE(server.requests().back().headers.contains("range")) << name;
        EXPECT_EQ(contentOf(_destination), _body) << name;
    }
}

// The server sends 1000 bytes and then keeps the connection open in silence. The idle limit of 400
// ms ends the transfer, and the bytes already received stay on disk for a resume.
TEST_F(ResumableDownloadTest, KeepsWhatArrivedBeforeAStall) {
    ScriptedHttpsServer server([this](const ReceivedRequest&) {
        return ScriptedResponse{.body = _body, .cutAfter = 1000, .stallAtCut = true};
    });
    EXPECT_EQ(download(server.url(u"/b"_s), _body.size(), {}, std::chrono::milliseconds(400)).error,
              CatalogDownloadError::network);
    EXPECT_EQ(contentOf(_part), _body.first(1000));
}

// The emergency wipe empties the root while a transfer waits for its next bytes, or for the headers
// of a server that keeps them back: the transfer ends then, not at its next step or the idle limit,
// and nothing of it outlives the wipe.
TEST_F(ResumableDownloadTest, EndsAtOnceAndMakesNothingOnceTheWipeBegins) {
    // The two places where a transfer can be left waiting. They need different signs that it has
    // got there, which the wait below chooses between.
    const std::pair<const char*, ScriptedResponse> stalls[] = {
        {"after its first bytes", {.body = _body, .cutAfter = 1000, .stallAtCut = true}},
        {"before its headers", {.silent = true}},
    };
    for (const auto& [name, answer] : stalls) {
        SCOPED_TRACE(name);
        ScriptedHttpsServer server([&answer](const ReceivedRequest&) { return answer; });
        ResourceStorageState storage;
        // Called twice in a round, once before the wipe and once after it has begun. The job
        // points at the round's own storage state, so each started task is awaited before the
        // round ends.
        const auto start = [&] {
            return downloadResumableFile(_http, {.url = server.url(u"/b"_s).toString(),
                                                 .destination = _destination,
                                                 .expectedSize = _body.size(),
                                                 .idleTimeout = std::chrono::seconds(5),
                                                 .storage = &storage});
        };
        auto running = start();
        // The wipe must find the transfer already waiting. A silent server gives no bytes to look
        // for, so the arrival of the request is the sign; otherwise it is the 1000 bytes on disk.
        ASSERT_TRUE(test::waitUntil([&] {
            return answer.silent ? !server.requests().isEmpty() : QFileInfo(_part).size() == 1000;
        }));
        QElapsedTimer stopped;
        stopped.start();
        storage.setWipeStarted();
        EXPECT_EQ(test::await(std::move(running)).error, CatalogDownloadError::network);
        // Below one second, against an idle limit of five, so it was the wipe that ended the wait
        // and not the timeout.
        EXPECT_LT(stopped.elapsed(), 1'000);
        EXPECT_FALSE(QFile::exists(_part));
        EXPECT_FALSE(QFile::exists(_destination));

        // Takes the downloads folder away, so that the next call would have to make it anew. Its
        // absence afterwards shows that a download begun during the wipe creates not even a
        // folder.
        ASSERT_TRUE(QDir(QFileInfo(_destination).path()).removeRecursively());
        EXPECT_EQ(test::await(start()).error, CatalogDownloadError::network);
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(_destination).path())) << "begun during the wipe";
        server.dropConnections();
    }
}

// The server's request count runs on through the whole test, so each step shows whether it went to
// the network.
TEST_F(ResumableDownloadTest, UsesWhatIsAlreadyOnDisk) {
    ScriptedHttpsServer server(
        [this](const ReceivedRequest& request) { return servingRanges(_body, request); });
    const QUrl url = server.url(u"/b"_s);

    // A finished destination is kept without a request.
    write(_destination, _body);
    EXPECT_EQ(download(url, _body.size(), _checksum).path, _destination);
    EXPECT_TRUE(server.requests().isEmpty());
    // Nothing was transferred, so the report is a plain 1 of 1 and not a count of bytes.
    EXPECT_EQ(_progress.back(), std::pair(qint64(1), qint64(1)));

    // A wrong one is fetched again.
    write(_destination, "stale");
    // The size is passed as unknown, so it is the checksum that finds "stale" wrong. The count of
    // 1 below is the first request of this test.
    EXPECT_EQ(download(url, 0, _checksum).path, _destination);
    EXPECT_EQ(contentOf(_destination), _body);
    EXPECT_EQ(server.requests().size(), 1);

    // A whole partial file is only verified and renamed.
    QFile::remove(_destination);
    write(_part, _body);
    EXPECT_EQ(download(url, _body.size(), _checksum).path, _destination);
    // Still the one request from before: a partial file of exactly the expected 716803 bytes
    // leaves nothing to ask for.
    EXPECT_EQ(server.requests().size(), 1);

    // One that could never be verified is started afresh.
    QFile::remove(_destination);
    // With neither size nor checksum the three bytes cannot be trusted to belong to this file. Had
    // they been kept, the result would begin with "abc".
    write(_part, "abc");
    EXPECT_EQ(download(url, 0, {}).path, _destination);
    EXPECT_FALSE(server.requests().back().headers.contains("range"));
    EXPECT_EQ(contentOf(_destination), _body);
}

// A server may answer a range with the whole file. The partial file then has to be begun again:
// appending would give 500 + 716803 bytes.
TEST_F(ResumableDownloadTest, StartsAgainWhenTheServerIgnoresTheRange) {
    ScriptedHttpsServer server(
        [this](const ReceivedRequest&) { return ScriptedResponse{.body = _body}; });
    write(_part, _body.first(500));
    EXPECT_EQ(download(server.url(u"/b"_s), _body.size(), _checksum).path, _destination);
    EXPECT_EQ(server.requests()[0].header("range"), "bytes=500-");
    EXPECT_EQ(contentOf(_destination), _body);
}

// A partial answer names its own first byte, and that, not the range asked for, decides where its
// bytes belong. The cases start it at the kept length, at zero and elsewhere, with the header
// spelt in several ways.
TEST_F(ResumableDownloadTest, TakesAPartialAnswerFromWhereItsRangeSaysItStarts) {
    const qint64 kept = 500;
    // Gives, for "bytes " and 500, the value "bytes 500-716802/716803": the last position is
    // inclusive, hence one less than the size. The unit carries its own white space so that the
    // cases can vary it.
    const auto rangeOf = [this](const QByteArray& unit, qint64 first) {
        return unit + QByteArray::number(first) + '-' + QByteArray::number(_body.size() - 1) + '/' +
               QByteArray::number(_body.size());
    };
    // The loop below unpacks these members by position, so their order here and the names there
    // must change together.
    const struct {
        const char* name;
        QByteArray unit;
        qint64 first;
        qint64 expectedSize;
        bool installs;
        bool wholeWithoutRange = false;
    } cases[] = {
        {"where it was asked to", "bytes ", kept, _body.size(), true},
        // Such an answer is the whole file, whatever its status says.
        {"at the start, with the size known", "bytes ", 0, _body.size(), true},
        {"at the start, with only the checksum known", "bytes ", 0, 0, true},
        // The unit's name is read whatever its case, and whatever space follows it.
        {"at the start, in capitals", "BYTES ", 0, _body.size(), true},
        {"at the start, after a tab", "Bytes\t", 0, 0, true},
        {"where it was asked to, after two spaces", "bytes  ", kept, _body.size(), true},
        // Elsewhere it fits nowhere: what was kept stays for the next attempt.
        {"elsewhere", "bytes ", 300, _body.size(), false},
        {"elsewhere, in capitals", "Bytes ", 300, _body.size(), false},
        // The file is asked for whole once, or such a server would end every attempt alike.
        {"before, then whole when asked without a range", "bytes ", 300, _body.size(), true, true},
        {"after, then whole when asked without a range", "bytes ", 700, 0, true, true},
    };
    for (const auto& [name, unit, first, expectedSize, installs, wholeWithoutRange] : cases) {
        QFile::remove(_destination);
        write(_part, _body.first(kept));
        // The script follows the case: it sends a partial answer from the chosen start whatever
        // was asked, except that a case marked wholeWithoutRange gets the plain file once the
        // range is dropped.
        ScriptedHttpsServer server([this, &unit, first, &rangeOf,
                                    plain = wholeWithoutRange](const ReceivedRequest& request) {
            if (plain && !request.headers.contains("range")) {
                return ScriptedResponse{.body = _body};
            }
            // Header and body agree: a start of 300 comes with the 716503 bytes from there on.
            // Appended to the 500 kept bytes they would repeat 200, and from 700 they would leave
            // a gap of 200.
            return ScriptedResponse{.status = 206,
                                    .body = _body.sliced(first),
                                    .headers = {{"Content-Range", rangeOf(unit, first)}}};
        });
        const ResumableDownloadResult result =
            download(server.url(u"/b"_s), expectedSize, _checksum);
        if (installs) {
            EXPECT_EQ(result.path, _destination) << name;
            // Compared by digest, so a mismatch prints two short strings instead of two bodies of
            // 700 KB.
            EXPECT_EQ(sha256Hex(contentOf(_destination)), sha256Hex(_body)) << name;
            EXPECT_FALSE(QFile::exists(_part)) << name;
        } else {
            EXPECT_EQ(result.error, CatalogDownloadError::network) << name;
            EXPECT_FALSE(QFile::exists(_destination)) << name;
            EXPECT_TRUE(contentOf(_part) == _body.first(kept)) << name;
        }
    }
}

// Opening a symbolic link for writing changes the file it points to. The link must therefore be
// replaced by a file of the download's own, and its target left as it was.
TEST_F(ResumableDownloadTest, WritesNothingThroughALinkInThePartialFilesPlace) {
    ScriptedHttpsServer server(
        [this](const ReceivedRequest& request) { return servingRanges(_body, request); });
    // A folder that came with the content, on a card, may hold such a link to the user's files.
    const QString mine = _folder.filePath(u"mine.txt"_s);
    // Two targets, since a check by length alone would miss one: 12 bytes look like a partial file
    // to go on from, and an empty one looks like a fresh start.
    for (const QByteArray& own : {QByteArray("my own words"), QByteArray()}) {
        write(mine, own);
        QFile::remove(_destination);
        // Removes what stands at the path itself; for a link that is the link and not its target.
        QFile::remove(_part);
        QDir().mkpath(QFileInfo(_part).path());
        ASSERT_TRUE(QFile::link(mine, _part));
        EXPECT_EQ(download(server.url(u"/b"_s), _body.size(), _checksum).path, _destination);
        EXPECT_EQ(sha256Hex(contentOf(_destination)), sha256Hex(_body));
        EXPECT_EQ(contentOf(mine), own);
        // A range here would mean that the length of the linked file had been taken for bytes
        // already downloaded.
        EXPECT_FALSE(server.requests().back().headers.contains("range"));
    }
}

// The range has to be sent again to the address a redirect leads to, and a redirect from https to
// http ends the download.
TEST_F(ResumableDownloadTest, ResumesThroughARedirectButNotToAPlainAddress) {
    ScriptedHttpsServer server([this](const ReceivedRequest& request) {
        if (request.path == "/moved") {
            return ScriptedResponse{.status = 302, .headers = {{"Location", "/bundle.zip"}}};
        }
        if (request.path == "/plain") {
            return ScriptedResponse{.status = 302,
                                    .headers = {{"Location", "http://127.0.0.1:9/bundle.zip"}}};
        }
        return servingRanges(_body, request);
    });
    write(_part, _body.first(500));
    EXPECT_EQ(download(server.url(u"/plain"_s), _body.size(), _checksum).error,
              CatalogDownloadError::network);
    // A refused redirect costs nothing already kept: the same 500 bytes serve the next call, which
    // goes on from them.
    EXPECT_EQ(contentOf(_part), _body.first(500));

    EXPECT_EQ(download(server.url(u"/moved"_s), _body.size(), _checksum).path, _destination);
    EXPECT_EQ(server.requests().back().path, "/bundle.zip");
    EXPECT_EQ(server.requests().back().header("range"), "bytes=500-");
    EXPECT_EQ(contentOf(_destination), _body);
}

// A refused range can mean that the partial file is already whole or that it does not fit the
// server's file. The checksum tells which.
TEST_F(ResumableDownloadTest, AnswersARefusedRange) {
    // A complete partial file whose size is unknown, checked by its checksum.
    ScriptedHttpsServer refusing(
        [](const ReceivedRequest&) { return ScriptedResponse{.status = 416}; });
    write(_part, _body);
    EXPECT_EQ(download(refusing.url(u"/b"_s), 0, _checksum).path, _destination);

    // Anything else is asked for once more from the start, and then given up.
    QFile::remove(_destination);
    write(_part, _body.first(10));
    EXPECT_EQ(download(refusing.url(u"/b"_s), _body.size(), _checksum).error,
              CatalogDownloadError::network);
    // One request belongs to the first download and two to the second: "bytes=10-", then one
    // without a range. A further refusal ends it, so a server that always refuses cannot keep the
    // download asking.
    EXPECT_EQ(refusing.requests().size(), 3);
    EXPECT_FALSE(refusing.requests()[2].headers.contains("range"));
}

// The same three kinds of answer as the scripts give, but from nginx, so the header forms and
// status codes are those of a server that was not written for these tests.
TEST_F(ResumableDownloadTest, ResumesFromARealWebServer) {
    test::NginxServer nginx;
    write(nginx.folder() + u"/bundle.zip"_s, _body);
    write(nginx.folder() + u"/whole/bundle.zip"_s, _body);
    const struct {
        QString path;
        qint64 kept;
    } cases[] = {
        // A range, a range that the server answers with the whole file, and a partial file that
        // is already whole, whose range the server refuses.
        {u"/bundle.zip"_s, 4096},
        {u"/whole/bundle.zip"_s, 4096},
        {u"/bundle.zip"_s, _body.size()},
    };
    for (const auto& [path, kept] : cases) {
        QFile::remove(_destination);
        write(_part, _body.first(kept));
        // The size is passed as unknown. For the third case this forces a request from byte 716803
        // on, since the download cannot tell by itself that the file is whole.
        EXPECT_EQ(download(nginx.url(path), 0, _checksum).path, _destination) << path.toStdString();
        EXPECT_EQ(sha256Hex(contentOf(_destination)), sha256Hex(_body)) << path.toStdString();
    }
    QFile::remove(_destination);
    EXPECT_EQ(download(nginx.url(u"/nothing.zip"_s), 0, _checksum).error,
              CatalogDownloadError::network);
    EXPECT_FALSE(QFile::exists(_part));
}

// The pure helpers of the download, tested without a server: reading checksums, sorting file
// system failures and naming audio packs.
TEST(DownloadRules, ReadChecksumsAndFileSystemFailures) {
    const QString digest(64, u'a');
    // The prefix is dropped and the digits come back in lower case. One digit short of 64, or a
    // letter outside a to f, gives no value.
    EXPECT_EQ(parseSha256Hex(u"sha256:"_s + digest.toUpper()), digest);
    EXPECT_EQ(parseSha256Hex(digest), digest);
    EXPECT_FALSE(parseSha256Hex(digest.first(63)));
    EXPECT_FALSE(parseSha256Hex(QString(64, u'g')));

    // Codes 112 and 28 decide by themselves, whatever the message. With another code, or none, the
    // words of the message decide, in capitals or not; with neither, the failure is unknown.
    const std::pair<FileSystemFailure, CatalogDownloadError> failures[] = {
        {{112, u"whatever"_s}, CatalogDownloadError::diskFull},
        {{28, {}}, CatalogDownloadError::diskFull},
        {{5, u"Out Of Disk space"_s}, CatalogDownloadError::diskFull},
        {{5, u"Permission denied"_s}, CatalogDownloadError::unknown},
        {{std::nullopt, u"No space left on device"_s}, CatalogDownloadError::diskFull},
        {{std::nullopt, {}}, CatalogDownloadError::unknown},
    };
    for (const auto& [failure, kind] : failures) {
        EXPECT_EQ(classifyFileSystemException(failure), kind) << failure.message.toStdString();
    }

    // The slash of the identifier becomes a space, so the name stays a single path component.
    const QString name = audioPackDestFileName(u"a/b"_s, u"https://x/pack.zip"_s);
    EXPECT_TRUE(name.startsWith(u"audiopack-a b-"));
    EXPECT_TRUE(name.endsWith(u".orvel"));
    // Between the last dash and the six characters of ".orvel" stand 16 hex digits of the
    // address's hash. Hex digits hold no dash, so the last dash is the right one even if the
    // identifier has some.
    EXPECT_EQ(name.sliced(name.lastIndexOf(u'-') + 1).chopped(6),
              sha256Hex(QStringView(u"https://x/pack.zip")).first(16));
}

constexpr const char* fullDiskVariable = "ORVEL_FULL_DISK_RESUMABLE_DOWNLOAD";
/// Less than the body below.
constexpr int fullDiskMegabytes = 2;

/// In the child, whose folder is a small disk: the download fills it, in every language that Qt
/// words the failure in.
TEST(FullDiskDownload, DISABLED_FillsTheSmallDisk) {
    // GoogleTest leaves out tests whose names begin with DISABLED_ in a normal run; the test below
    // starts this one by name on a disk of the right size.
    ORVEL_CHILD_TEST_VALUE(disk, fullDiskVariable);
    // 3 MiB cannot fit on the 2 MB disk, so the write fails partway whatever else the disk holds.
    const QByteArray body(3 << 20, 'b');
    ScriptedHttpsServer server(
        [&body](const ReceivedRequest&) { return ScriptedResponse{.body = body}; });
    HttpClient http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    const QString destination = disk + u"/downloads/bundle.zip"_s;
    for (const QString& language : {u"en"_s, u"fr"_s, u"ar"_s}) {
        SCOPED_TRACE(language.toStdString());
        // Lives for one round, so each language is in force just while its download runs and
        // fails.
        const test::QtTextsIn texts(language);
        const ResumableDownloadResult result =
            test::await(downloadResumableFile(http, {.url = server.url(u"/bundle.zip"_s).toString(),
                                                     .destination = destination,
                                                     .expectedSize = body.size()}));
        EXPECT_EQ(result.error, CatalogDownloadError::diskFull);
        EXPECT_GT(QFileInfo(destination + u".part"_s).size(), 0) << "what arrived stays";
        EXPECT_FALSE(QFile::exists(destination));
        // Frees the disk for the next language, which would otherwise start with no room and with
        // another round's bytes to resume.
        QFile::remove(destination + u".part"_s);
    }

    // Once room is made, the next call goes on from what the first one kept, and the whole
    // arrives.
    const QByteArray pack = QByteArray(1 << 20, 'p') + QByteArray(1 << 20, 'q');
    ScriptedHttpsServer ranges(
        [&pack](const ReceivedRequest& request) { return servingRanges(pack, request); });
    // The 1 MiB filler leaves too little room for the 2 MiB pack, and removing it later makes that
    // room. The halves of the pack differ, so bytes joined at a wrong place would show.
    write(disk + u"/filler"_s, QByteArray(1 << 20, 'f'));
    const ResumableDownload job{.url = ranges.url(u"/pack.zip"_s).toString(),
                                .destination = destination,
                                .expectedSize = pack.size(),
                                .checksum = sha256Hex(pack)};
    EXPECT_EQ(test::await(downloadResumableFile(http, job)).error, CatalogDownloadError::diskFull);
    const qint64 kept = QFileInfo(destination + u".part"_s).size();
    ASSERT_GT(kept, 0);
    // A partial file as long as the pack would need no second request, and the range checked below
    // would not be sent.
    ASSERT_LT(kept, pack.size());
    QFile::remove(disk + u"/filler"_s);
    EXPECT_EQ(test::await(downloadResumableFile(http, job)).path, destination);
    EXPECT_EQ(ranges.requests().last().header("Range"), "bytes=" + QByteArray::number(kept) + '-');
    EXPECT_EQ(contentOf(destination), pack);
}

// Runs the disabled test above in a child process whose folder is a small disk; the download's own
// checks are made there.
TEST(FullDiskDownload, SaysTheDiskIsFullInTheLanguageOfTheWindow) {
    const QTemporaryDir disk;
    test::runChildTestOnSmallDisk(u"FullDiskDownload.DISABLED_FillsTheSmallDisk"_s,
                                  fullDiskVariable, disk.path(), disk.path(), fullDiskMegabytes);
}

constexpr const char* killedDownloadVariable = "ORVEL_KILLED_RESUMABLE_DOWNLOAD";

/// What the child is to fetch: the address, the expected size and the checksum, one a line, in
/// "job" of its folder, and the authority that the server's certificate comes from, whose
/// certificate lies beside it; it downloads to "bundle.zip" there.
QString jobPath(const QString& folder) {
    return folder + u"/job"_s;
}

QString authorityPath(const QString& folder) {
    return folder + u"/authority.pem"_s;
}

QString destinationIn(const QString& folder) {
    return folder + u"/downloads/bundle.zip"_s;
}

/// In the child: one download, which the test below kills.
TEST(KilledDownload, ChildDownloads) {
    ORVEL_CHILD_TEST_VALUE(folder, killedDownloadVariable);
    // Empty parts are kept by split, so a job without a checksum, such as "address, 0, nothing",
    // still gives three entries.
    const QStringList job = QString::fromUtf8(contentOf(jobPath(folder))).split(u'\n');
    ASSERT_EQ(job.size(), 3);
    // The parent's authority signed the server's certificate, so this process takes that
    // certificate from the file the parent wrote.
    HttpClient http{{.extraAuthorities = {QSslCertificate(contentOf(authorityPath(folder)))}}};
    const ResumableDownloadResult result =
        test::await(downloadResumableFile(http, {.url = job[0],
                                                 .destination = destinationIn(folder),
                                                 .expectedSize = job[1].toLongLong(),
                                                 .checksum = job[2]}));
    // Reached when the child is left to finish. The parent judges a run by the files it leaves.
    EXPECT_EQ(result.path, destinationIn(folder));
}

// The final name must appear with the whole content or not at all, at whatever moment the process
// dies. Twelve rounds for each case kill a child, look at both files, and let another child finish
// the work.
TEST(KilledDownload, LeavesNothingHalfWrittenUnderTheFinalNameWhereverItIsKilled) {
    test::NginxServer nginx;
    QRandomGenerator random(QRandomGenerator::global()->generate());
    QByteArray body(48 << 20, Qt::Uninitialized);
    // fillRange counts 32-bit words, hence 48 MiB / 4 = 12582912. Random content makes a hole, a
    // repeat or a shifted piece visible, which a uniform filler would hide.
    random.fillRange(reinterpret_cast<quint32*>(body.data()), body.size() / 4);
    write(nginx.folder() + u"/bundle.zip"_s, body);
    const struct {
        const char* name;
        qint64 expectedSize;
        QString checksum;
    } cases[] = {
        {"size and checksum known", body.size(), sha256Hex(body)},
        {"neither known", 0, {}},
    };
    for (const auto& [name, expectedSize, checksum] : cases) {
        const QTemporaryDir folder;
        write(jobPath(folder.path()), (nginx.url(u"/bundle.zip"_s).toString() + u'\n' +
                                       QString::number(expectedSize) + u'\n' + checksum)
                                          .toUtf8());
        write(authorityPath(folder.path()), test::TestAuthority::shared().certificate().toPem());
        const QString destination = destinationIn(folder.path());
        const QString part = destination + partialDownloadSuffix.toString();
        // Kills at a random moment of the span, or once the body has begun to arrive.
        enum class Kill { never, within, inTheBody };
        // Runs one child to its end, killed or not, and returns how long it ran in microseconds.
        // The span argument matters to Kill::within alone.
        const auto runChild = [&folder, &part](Kill kill, std::chrono::microseconds within,
                                               QRandomGenerator& random) {
            const auto child = test::startChildTest(u"KilledDownload.ChildDownloads"_s,
                                                    killedDownloadVariable, folder.path());
            QElapsedTimer ran;
            ran.start();
            if (kill == Kill::within) {
                test::killWithin(*child, within, random);
            } else if (kill == Kill::inTheBody) {
                // The second condition ends the wait if the child stops before any byte is seen;
                // without it a failed child would hold the test until the wait times out.
                EXPECT_TRUE(test::waitUntil([&] {
                    return QFileInfo(part).size() > 0 || child->state() != QProcess::Running;
                }));
                child->kill();
            }
            // Waits without a limit, so the files are not looked at while the child may still
            // write them.
            child->waitForFinished(-1);
            return std::chrono::microseconds(ran.nsecsElapsed() / 1000);
        };
        // One whole download tells how long one takes here, process start included.
        const auto span = runChild(Kill::never, {}, random);
        // Stops here if an undisturbed download fails, since the span and the rounds that rest on
        // it would then mean nothing.
        ASSERT_EQ(sha256Hex(contentOf(destination)), sha256Hex(body)) << name;
        int cut = 0;
        int midBody = 0;
        for (int round = 0; round < 12; ++round) {
            QFile::remove(destination);
            QFile::remove(part);
            // A busy machine may stretch one download and not the next, and a kill timed by the
            // span then falls after the end: every other kill waits for the body.
            const Kill kill = round % 2 == 0 ? Kill::within : Kill::inTheBody;
            runChild(kill, span, random);
            if (!QFile::exists(destination)) {
                ++cut;
            } else {
                // A kill in the body must leave no final file. A timed kill may fall after the
                // end, and then the file has to be whole.
                EXPECT_NE(kill, Kill::inTheBody) << name << ": round " << round;
                EXPECT_EQ(sha256Hex(contentOf(destination)), sha256Hex(body))
                    << name << ": round " << round;
            }
            const QByteArray kept = contentOf(part);
            // What was kept must be an exact beginning of the body, or a resume would build on
            // wrong bytes. A missing partial file reads as empty and passes.
            EXPECT_TRUE(body.startsWith(kept)) << name << ": round " << round;
            midBody += kept.isEmpty() ? 0 : 1;
            // The next call ends what the kill cut short, from wherever it was left.
            runChild(Kill::never, {}, random);
            // Holds for each state a kill can leave: nothing, a partial file, or a destination
            // that was already finished.
            EXPECT_EQ(sha256Hex(contentOf(destination)), sha256Hex(body))
                << name << ": round " << round;
            EXPECT_FALSE(QFile::exists(part)) << name << ": round " << round;
            if (HasFailure()) {
                break;
            }
        }
        // Half of the 12 rounds wait for the body, which gives the 6; timed kills that happen to
        // fall there come on top.
        EXPECT_GE(midBody, 6) << name << ": every other kill must fall inside the body";
        std::printf("%s: %d of 12 downloads cut, %d of them in the body; one whole download takes "
                    "%lld ms\n",
                    name, cut, midBody, qint64(span.count() / 1000));
    }
}

} // namespace
} // namespace orvel
