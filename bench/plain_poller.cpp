// plain-poller PORT PERIOD_MS: what a plain Qt program that shows the meter would do, as
// the yardstick for Vexlo's running cost. It polls the meter as Vexlo does ("Z", and "I"
// every fifth poll) and shows forward and reflected power and SWR as three readouts and
// three bars of Vexlo's sizes, with stock widgets.

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Row {
    QLabel* readout;
    QProgressBar* bar;
};

Row makeRow(QWidget* window, int top, int maximum)
{
    auto* bar = new QProgressBar(window);
    bar->setGeometry(50, top, 324, 18);
    bar->setRange(0, maximum);
    bar->setTextVisible(false);
    auto* readout = new QLabel(window);
    readout->setGeometry(380, top, 72, 20);
    readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return {readout, bar};
}

// A power record: tag, five digits, mode letter, decimals digit.
double watts(const QByteArray& record)
{
    if (record.size() < 8)
        return 0;
    const int decimals = record[7] - '0';
    return record.mid(1, 5).toDouble() / std::pow(10.0, std::clamp(decimals, 0, 3));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: plain-poller PORT PERIOD_MS\n");
        return 2;
    }
    QWidget window;
    window.resize(470, 200);
    const Row forward = makeRow(&window, 85, 200);
    const Row reflected = makeRow(&window, 111, 200);
    const Row swr = makeRow(&window, 164, 1600);
    window.show();

    QSerialPort port(QString::fromLocal8Bit(argv[1]));
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "plain-poller: cannot open %s\n", argv[1]);
        return 1;
    }
    QByteArray received;
    QObject::connect(&port, &QSerialPort::readyRead, [&] {
        received += port.readAll();
        qsizetype start = 0;
        for (qsizetype end; (end = received.indexOf(';', start)) >= 0; start = end + 1) {
            const QByteArray record = received.mid(start, end - start);
            if (record.startsWith('F') || record.startsWith('R')) {
                const Row& row = record.startsWith('F') ? forward : reflected;
                const double w = watts(record);
                row.readout->setText(QString::number(w, 'f', 2));
                row.bar->setValue(int(std::min(w, 200.0)));
            } else if (record.startsWith('S')) {
                const double ratio = record.mid(1, 4).toDouble() / 100;
                swr.readout->setText(QString::number(ratio, 'f', 2) + QStringLiteral(":1"));
                swr.bar->setValue(int(std::min(ratio * 100, 1600.0)));
            }
        }
        received.remove(0, start);
        if (received.size() > 4096)
            received.clear();
    });

    int polls = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        port.write(++polls % 5 == 0 ? "I" : "Z");
    });
    timer.start(std::max(1, QByteArray(argv[2]).toInt()));
    return application.exec();
}
