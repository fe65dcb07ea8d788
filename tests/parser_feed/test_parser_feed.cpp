// The feed the fuzzer and the parser benchmark use: it must reach the real meter window
// the way the serial path does, the link-up burst and its nested parses included, and
// the fuzzer's seed inputs must run clean in every build (the sanitizer build included).

#include "parserfeed/ParserFeed.h"

#include "core/Windows.h"
#include "core/globals.h"
#include "meter_window/MeterWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

class ParserFeedTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { feed = std::make_unique<ParserFeed>(0); }
    void cleanupTestCase() { feed.reset(); }

    void recordsReachTheWindowWhateverTheReadSize_data()
    {
        QTest::addColumn<qsizetype>("readSize");
        QTest::newRow("one byte") << qsizetype(1);
        QTest::newRow("split records") << qsizetype(7);
        QTest::newRow("one read") << qsizetype(4096);
    }
    void recordsReachTheWindowWhateverTheReadSize()
    {
        QFETCH(qsizetype, readSize);
        feed->reset(true);
        feed->feed("F10000P2;R04000P3;S0149;F09800P2;R03900P3;S0148;I0310011;", readSize);
        QCOMPARE(feed->window()->FWDwatts->text(), QStringLiteral("98.00"));
        QCOMPARE(feed->window()->REFwatts->text(), QStringLiteral("3.900"));
        QCOMPARE(feed->window()->SWRtext->text(), QStringLiteral("1.48:1"));
        QVERIFY(globals::m_vexlodata.isEmpty());
    }

    // The first ";" after the link was down runs the burst; what arrives during its
    // pauses is parsed nested, as the serial path delivers it.
    void aLinkThatWasDownComesUpAndTheBurstTakesTheRecordsBehindIt()
    {
        feed->reset(false);
        // The version record also asks an open setup window for its status line: a way to
        // see when it was parsed.
        bool versionParsedInBurst = false;
        globals::mOpen = true;
        windows::hooks().setupStatusLabel = [&]() -> QLabel* {
            versionParsedInBurst = globals::m_initializing;
            return nullptr;
        };
        feed->feed(";V1.03;P0;MP;NP;4S;7S;+01001;-01000;L1;A0;F10000P2;R04000P3;S0149;", 6);
        windows::hooks().setupStatusLabel = {};
        QVERIFY(versionParsedInBurst);
        QVERIFY(globals::m_Connected);
        QVERIFY(!globals::m_initializing);
        QCOMPARE(feed->window()->StatusText->text(), QStringLiteral("Connected to Vexlo v1.03"));
        QCOMPARE(feed->window()->FWDwatts->text(), QStringLiteral("100.00"));
    }

    void anAlarmIsAnsweredAtOnceAndTheRecordsGoOn()
    {
        feed->reset(true);
        feed->feed("A!;", 64);
        QVERIFY(globals::m_Alarm); // the answer goes to a meter that is not there
        feed->feed("C;F10000P2;", 64);
        QVERIFY(!globals::m_Alarm);
        QCOMPARE(feed->window()->FWDwatts->text(), QStringLiteral("100.00"));
    }

    // The seed corpus, run exactly as the fuzzer runs it.
    void theFuzzerSeedsRunClean_data()
    {
        QTest::addColumn<QByteArray>("input");
        const QDir corpus(QStringLiteral(FUZZ_CORPUS));
        const QStringList seeds = corpus.entryList(QDir::Files);
        QVERIFY(!seeds.isEmpty());
        for (const QString& name : seeds) {
            QFile file(corpus.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable(name)) << file.readAll();
        }
    }
    void theFuzzerSeedsRunClean()
    {
        QFETCH(QByteArray, input);
        QVERIFY(!input.isEmpty());
        feed->feedFuzzInput(input);
        QVERIFY(globals::m_vexlodata.size() <= 4096);
    }

private:
    std::unique_ptr<ParserFeed> feed;
};

QTEST_MAIN(ParserFeedTest)
#include "test_parser_feed.moc"
