// How each host goes through a passage's files: on to the next at an end, and what comes while
// the engine holds its answer to a load or a resume.

#include "services/reference_playback/passage_hosts.h"
#include "utils/async.h"
#include "utils/promise.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

TYPED_TEST(PassageHostTest, AFilePlayedToItsEndGoesOnToTheNextAndTheLastEndsThePassage) {
    const ScripturePassage mark = this->passage();
    this->host.open(mark);
    this->run(this->host.play());
    this->device().complete();
    this->settle();
    EXPECT_EQ(this->host.segment(), 1);
    EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    EXPECT_TRUE(this->host.ownsPlayback());
    this->device().complete();
    this->settle();
    EXPECT_EQ(this->host.state(), PlayerState::stopped);
    EXPECT_EQ(this->host.position(), 0ms);
    EXPECT_FALSE(this->host.ownsPlayback());
}

TYPED_TEST(PassageHostTest, OfTwoSeeksUnderWayTheLaterOneIsHeardAndShown) {
    const ScripturePassage mark = this->passage();
    this->host.open(mark);
    this->run(this->host.play());
    ASSERT_EQ(this->host.state(), PlayerState::playing);
    Promise<> hold = this->device().stall();
    launch(this->host.seek(6000ms)); // Into the second file, whose load waits on the engine.
    this->settle();
    launch(this->host.seek(5000ms));
    this->settle();
    hold.resolve();
    this->settle();
    EXPECT_EQ(this->host.position(), 5000ms);
    EXPECT_EQ(this->host.segment(), 1);
    EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
    EXPECT_EQ(this->device().position(), 1000ms);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
}

TYPED_TEST(PassageHostTest, AStopOrPauseWhileAFileLoadsKeepsItSilent) {
    using Comes = typename TestFixture::Comes;
    struct Case {
        /// The seeks under way when it comes; each overtakes the one before.
        QList<milliseconds> seeks;
        Comes comes;
    };
    const Case cases[] = {{{6000ms}, Comes::stop},
                          {{6000ms}, Comes::tap},
                          {{6000ms}, Comes::anotherPlayer},
                          {{6000ms, 5000ms}, Comes::tap},
                          {{6000ms, 5000ms}, Comes::anotherPlayer}};
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.seeks.size() << " seeks, then " << int(row.comes));
        const ScripturePassage mark = this->passage();
        this->host.open(mark);
        this->run(this->host.play());
        this->device().advanceTo(1000ms);
        this->settle();
        Promise<> hold = this->device().stall();
        for (const milliseconds seek : row.seeks) {
            launch(this->host.seek(seek)); // Into the second file, whose load waits on the engine.
            this->settle();
        }
        this->letCome(row.comes);
        hold.resolve();
        this->settle();
        EXPECT_NE(this->device().state(), PlayerState::playing);
        if (row.comes == Comes::stop) {
            EXPECT_NE(this->host.state(), PlayerState::playing);
            EXPECT_EQ(this->host.position(), 0ms);
            continue;
        }
        // Paused, the card shows where the last seek sent it, and no overtaken one.
        EXPECT_EQ(this->host.state(), PlayerState::paused);
        EXPECT_EQ(this->host.position(), row.seeks.last());
        if (row.comes == Comes::anotherPlayer) {
            EXPECT_TRUE(this->owns(this->anotherPlayersId)) << "the card took playback back";
        }

        // Played again, the card goes on from where it shows.
        this->run(this->host.play());
        EXPECT_EQ(this->host.state(), PlayerState::playing);
        EXPECT_EQ(this->device().state(), PlayerState::playing);
        EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
        EXPECT_EQ(this->device().position(), row.seeks.last() - 4000ms);
        this->run(this->host.stop());
    }
}

TYPED_TEST(PassageHostTest, AnotherPlayerWhileTheFirstFileLoadsIsNotTalkedOver) {
    const QString otherPlayer = u"take:other"_s;
    this->host.open(this->passage());
    this->run(this->host.play()); // So that the engine is there to hold.
    // The other player claims before the start has gone as far as the engine, when the card has
    // nothing playing to pause yet, and once the start waits on the engine.
    for (const bool reachedTheEngine : {false, true}) {
        this->run(this->host.stop());
        this->claimWhilePlayIsHeld(otherPlayer, reachedTheEngine);
        EXPECT_NE(this->device().state(), PlayerState::playing) << reachedTheEngine;
        EXPECT_NE(this->host.state(), PlayerState::playing) << reachedTheEngine;
        EXPECT_TRUE(this->owns(otherPlayer)) << reachedTheEngine;
    }
}

TYPED_TEST(PassageHostTest, AnotherPlayerWhileAPausedCardResumesIsNotTalkedOver) {
    const QString otherPlayer = u"take:other"_s;
    const ScripturePassage mark = this->passage();
    this->host.open(mark);
    this->run(this->host.play());
    this->device().advanceTo(11'000ms); // A second into the passage.
    this->settle();
    // The other player claims before the engine has said that it plays again, and once it has
    // while its answer to the resume is still held.
    for (const bool engineSaidSo : {false, true}) {
        SCOPED_TRACE(engineSaidSo);
        if (this->host.state() == PlayerState::playing) {
            this->run(this->host.play());
        }
        ASSERT_EQ(this->host.state(), PlayerState::paused);
        ASSERT_EQ(this->device().state(), PlayerState::paused);
        this->claimWhilePlayIsHeld(otherPlayer, engineSaidSo);
        EXPECT_NE(this->device().state(), PlayerState::playing);
        EXPECT_EQ(this->host.state(), PlayerState::paused);
        EXPECT_EQ(this->host.position(), 1000ms);
        EXPECT_TRUE(this->owns(otherPlayer)) << "the card took playback back";

        // Played again, the card goes on from where it was paused.
        this->run(this->host.play());
        EXPECT_EQ(this->host.state(), PlayerState::playing);
        EXPECT_EQ(this->device().state(), PlayerState::playing);
        EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[0].audioUrl));
        EXPECT_EQ(this->device().position(), 11'000ms);
    }
}

TYPED_TEST(PassageHostTest, WhatComesWhileAPausedCardResumesLandsAsItShows) {
    using Comes = typename TestFixture::Comes;
    struct Case {
        Comes comes;
        /// It comes once the engine has said that it plays again, else before.
        bool engineSaidSo;
        PlayerState shown;
        milliseconds position;
    };
    const Case cases[] = {
        {Comes::tap, false, PlayerState::playing, 1000ms},
        {Comes::tap, true, PlayerState::paused, 1000ms},
        {Comes::stop, false, PlayerState::stopped, 0ms},
        {Comes::stop, true, PlayerState::stopped, 0ms},
        // A seek takes the state that the card showed as it came, into the second file.
        {Comes::seekIntoTheSecondFile, false, PlayerState::paused, 6000ms},
        {Comes::seekIntoTheSecondFile, true, PlayerState::playing, 6000ms},
    };
    const ScripturePassage mark = this->passage();
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(row.comes) << ", the engine said so " << row.engineSaidSo);
        this->host.open(mark);
        this->run(this->host.play());
        this->device().advanceTo(11'000ms);
        this->settle();
        this->run(this->host.play());
        ASSERT_EQ(this->host.state(), PlayerState::paused);
        Promise<> hold = this->device().stall();
        launch(this->host.play());
        if (row.engineSaidSo) {
            this->settle();
        }
        this->letCome(row.comes);
        hold.resolve();
        this->settle();
        EXPECT_EQ(this->host.state(), row.shown);
        EXPECT_EQ(this->host.position(), row.position);
        EXPECT_EQ(this->device().state() == PlayerState::playing,
                  row.shown == PlayerState::playing);
        if (row.comes == Comes::stop) {
            EXPECT_FALSE(this->host.ownsPlayback());
        }
        if (row.comes == Comes::seekIntoTheSecondFile) {
            EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
            EXPECT_EQ(this->device().position(), 2000ms);
        }
        this->run(this->host.stop());
    }
}

TYPED_TEST(PassageHostTest, PausedAndPlayedAgainWhileAFileLoadsItPlaysFromWhereTheLoadWent) {
    const ScripturePassage mark = this->passage();
    this->host.open(mark);
    this->run(this->host.play());
    this->device().advanceTo(11'000ms);
    this->settle();
    Promise<> hold = this->device().stall();
    this->letCome(TestFixture::Comes::seekIntoTheSecondFile);
    this->letCome(TestFixture::Comes::tap);
    ASSERT_EQ(this->host.state(), PlayerState::paused);
    this->letCome(TestFixture::Comes::tap);
    hold.resolve();
    this->settle();
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    EXPECT_EQ(this->host.position(), 6000ms);
    EXPECT_EQ(this->device().state(), PlayerState::playing);
    EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
    EXPECT_EQ(this->device().position(), 2000ms);
    EXPECT_TRUE(this->host.ownsPlayback());
}

} // namespace
} // namespace orvel::test
