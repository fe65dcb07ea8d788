// A SERVER's one client slot when clients come and go quickly.

#include "RelayFixture.h"

#include <QTcpSocket>

class RelayClientsTest : public QObject {
    Q_OBJECT
private slots:
    // What a client sends before it leaves must not hide its leaving: the end of its
    // stream waits behind those bytes, unread, when the next client arrives.
    void aClientThatLeftAtOnceDoesNotCostTheNextOneItsConnection_data()
    {
        QTest::addColumn<QByteArray>("sentBeforeLeaving");
        // Bytes the meter ignores, should they reach it.
        QTest::newRow("closes at once") << QByteArray();
        QTest::newRow("sends a byte, then closes") << QByteArray("x");
        QTest::newRow("sends many bytes, then closes") << QByteArray(16 * 1024, 'x');
    }

    void aClientThatLeftAtOnceDoesNotCostTheNextOneItsConnection()
    {
        QFETCH(QByteArray, sentBeforeLeaving);
        Relay r;
        QVERIFY(r.startServer());

        constexpr int rounds = 25;
        int served = 0;
        QStringList failures;
        for (int round = 0; round < rounds; ++round) {
            QTcpSocket leaving;
            leaving.connectToHost(QHostAddress::LocalHost, r.port);
            QVERIFY(leaving.waitForConnected(3000));
            if (!sentBeforeLeaving.isEmpty()) {
                leaving.write(sentBeforeLeaving);
                QVERIFY(leaving.waitForBytesWritten(3000));
            }
            leaving.close();

            // No gap: the next client is on its way while the first one's leaving is unread.
            QTcpSocket next;
            bool lost = false;
            connect(&next, &QTcpSocket::disconnected, [&] { lost = true; });
            connect(&next, &QTcpSocket::errorOccurred, [&] { lost = true; });
            next.connectToHost(QHostAddress::LocalHost, r.port);
            // The SERVER probes for its new client; the meter's answer is relayed to it.
            (void)QTest::qWaitFor([&] { return lost || next.bytesAvailable() > 0; }, 5000);
            if (!lost && next.bytesAvailable() > 0)
                ++served;
            else
                failures << QString::number(round) + (lost ? QStringLiteral(" reset") : QStringLiteral(" silent"));
            next.close();
            // Its leaving is taken in before the next round.
            QVERIFY(r.server->waitForState("listening", "1", 5000));
        }
        QVERIFY2(served == rounds, qPrintable(QStringLiteral("rounds lost: ") + failures.join(u", ")));
    }

    void aSecondClientIsTurnedAwayWhileTheFirstStays()
    {
        Relay r;
        QVERIFY(r.startServer());

        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, r.port);
        QVERIFY(first.waitForConnected(3000));
        QVERIFY(r.server->waitForState("client", "1"));
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, r.port);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QAbstractSocket::UnconnectedState, 5000);
        QCOMPARE(first.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(r.server->state("client"), QStringLiteral("1"));
    }
};

QTEST_MAIN(RelayClientsTest)
#include "test_relay_clients.moc"
