// The serial devices behind COM1 to COM3; network lines: their names, the
// telnet stream of RFC 2217 byte by byte, and both kinds of line against a
// server of the test's own on 127.0.0.1.
#include "test_bytes.h"

#include "port/dispatching_comm_port.h"
#include "port/port_names.h"
#include "port/telnet_stream.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace brisco::port;

namespace {

// The client's offer: COM port control, binary transmission both ways.
const QByteArray kOpening = hex("FF FB 2C FF FD 00 FF FB 00");
// ser2net's opening, and the answer: suppress-go-ahead both ways, no echo,
// then 9600 baud, 8 data bits, no parity, one stop bit, no flow control.
const QByteArray kSer2net = hex("FF FB 03 FF FD 03 FF FB 01 FF FE 01 FF FD 00 FF FB 00 FF FD 2C");
const QByteArray kAnswer = hex("FF FD 03 FF FB 03 FF FE 01 FF FA 2C 01 00 00 25 80 FF F0 "
                               "FF FA 2C 02 08 FF F0 FF FA 2C 03 01 FF F0 FF FA 2C 04 01 FF F0 "
                               "FF FA 2C 05 01 FF F0");

// COM1 named to a server at a free port of 127.0.0.1; the server's client.
struct Line {
    QTcpServer server;
    QTcpSocket* client = nullptr;
    DispatchingCommPort port;
    QSignalSpy lost{&port, &CommPort::lost};

    explicit Line(const QByteArray& kind) {
        server.listen(QHostAddress::LocalHost, 0);
        qputenv("BRISCO_COM1", kind + "://127.0.0.1:" + QByteArray::number(server.serverPort()));
    }
    bool accept() {
        return QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 5000) &&
               (client = server.nextPendingConnection());
    }
    // The next count bytes to the server, or what came of them in 5 s.
    QString read(qsizetype count) {
        static_cast<void>(QTest::qWaitFor([&] { return client->bytesAvailable() >= count; }, 5000));
        return hexOf(client->read(count));
    }
};

} // namespace

class TestNetworkLines : public QObject {
    Q_OBJECT

private slots:
    // USB adapters first, numbers by value, each device once; COM<n> is the
    // n-th of them unless a device is named.
    void serialDeviceOrder() {
        const QStringList ordered =
            orderSerialDevices({"/dev/ttyS1", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyS0",
                                "/dev/ttyUSB2", "/dev/ttyS0"});
        QCOMPARE(ordered, (QStringList{"/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyUSB10",
                                       "/dev/ttyS0", "/dev/ttyS1"}));
        QCOMPARE(devicePathFor(5, {}, ordered), "/dev/ttyS1");
        QCOMPARE(devicePathFor(6, {}, ordered), QString());
        QCOMPARE(devicePathFor(3, "/dev/pts/7", ordered), "/dev/pts/7");
    }

    void lineNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line"); // "kind host port", or why it is no network line
        const auto row = [](const char* name, const char* line) {
            QTest::newRow(name) << name << line;
        };
        row("/nonexistent/ttyUSB0", "0  0");
        row("tcp://cabinet_7.site:1", "1 cabinet_7.site 1");
        row("RFC2217://[::1]:65535", "2 ::1 65535");
        row("tcp://host:0", "the port \"0\" is not a number from 1 to 65535");
        row("tcp://host:65536", "the port \"65536\" is not a number from 1 to 65535");
        row("tcp://host:+401", "the port \"+401\" is not a number from 1 to 65535");
        row("tcp://host", "the port is missing");
        row("tcp://:4001", "the host is missing");
        row("tcp://-bad host:1", "\"-bad host\" is not a host name or address");
        row("tcp://[1.2.3.4]:1", "\"1.2.3.4\" is not an IPv6 address");
        row("udp://host:1", "the kind \"udp\" is unknown");
        row("tcp://user:secret@host:1", "it holds a user name, which a line never takes");
    }
    void lineNames() {
        QFETCH(QString, name);
        QFETCH(QString, line);
        const LineName parsed = parseLineName(name);
        const QString error = QStringLiteral("\"%1\" is not a network line: %2. A network line is "
                                             "named tcp://HOST:PORT or rfc2217://HOST:PORT.");
        QCOMPARE(
            parsed.error.isEmpty()
                ? QStringLiteral("%1 %2 %3").arg(int(parsed.kind)).arg(parsed.host).arg(parsed.port)
                : parsed.error,
            line[0].isDigit() ? line : error.arg(name, line));
        // A bad name is told, and nothing is opened for it.
        if (parsed.kind == LineKind::Serial) {
            qputenv("BRISCO_COM1", name.toUtf8());
            DispatchingCommPort port;
            QVERIFY(!port.open() && !port.isNetworkLine());
            QCOMPARE(port.nameError(), parsed.error);
        } else if (parsed.error.isEmpty()) { // named again as the Ports dialog names it
            const QString named =
                networkLineName(parsed.kind, parsed.host, QString::number(parsed.port));
            QCOMPARE(parseLineName(named).host, parsed.host);
        }
    }

    // From the server: the controller's data among it, what the client
    // answers, and whether it took COM port control (1) or was refused it (2).
    void telnetStreams_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("control");
        const auto row = [](const char* name, const QByteArray& input, const QByteArray& data,
                            const QByteArray& answer = {}, int control = 0) {
            QTest::newRow(name) << input << data << answer << control;
        };
        row("ser2net's opening", kSer2net, {}, kAnswer, 1);
        row("0xFF doubled; commands ignored",
            hex("06 FF FF 0F FF F1 FF FF FF FF FF F9 41 FF F2 42"), hex("06 FF 0F FF FF 41 42"));
        // The odd one out makes a command of 'A'.
        row("a flood of 0xFF", QByteArray(1001, '\xFF') + 'A', QByteArray(500, '\xFF'));
        // 0xFF and SB as option bytes are options, not commands.
        row("other options refused", hex("FF FB 18 FF FD 1F FF FB FF FA 41 FF FD FF 42"),
            hex("FA 41 42"), hex("FF FE 18 FF FC 1F FF FE FF FF FC FF"));
        row("subnegotiations left out, cut short by a command or another",
            hex("FF FA 2C 65 00 00 25 80 FF F0 FF FA 2C 6B FF FF 41 FF F0 42 "
                "FF FA 2C 65 00 FF FD 18 43 FF FA 18 01 FF FA 2C 6B 00 FF F0 44"),
            hex("42 43 44"), hex("FF FC 18"));
        row("a subnegotiation far too long",
            hex("FF FA 2C") + QByteArray(17000, 'x') + hex("FF F0 41"), hex("41"));
        row("compression never agreed", hex("FF FA 56 FF F0 41 42"), hex("41 42"));
        row("COM port control refused", hex("FF FE 2C 41"), hex("41"), {}, 2);
    }
    void telnetStreams() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, answer);
        QFETCH(int, control);
        // Split in two at every position (of a long input at every 251st),
        // and byte by byte (at == -1).
        for (qsizetype at = -1; at <= input.size(); at += at < 0 || input.size() < 256 ? 1 : 251) {
            TelnetStream stream;
            stream.start();
            QCOMPARE(hexOf(stream.takeOutgoing()), hexOf(kOpening));
            QByteArray received = at < 0 ? QByteArray() : stream.receive(input.left(at));
            for (qsizetype i = at < 0 ? 0 : at; i < input.size(); i += at < 0 ? 1 : input.size()) {
                received += stream.receive(input.mid(i, at < 0 ? 1 : -1));
            }
            QCOMPARE(hexOf(received), hexOf(data));
            QCOMPARE(hexOf(stream.takeOutgoing()), hexOf(answer));
            QCOMPARE(int(stream.configured()) + 2 * int(stream.refused()), control);
        }
    }

    // Nothing goes out before COM port control is agreed, then 0xFF doubled;
    // a doubled 0xFF comes in single; the server's close is lost() once.
    void rfc2217Line() {
        Line line("rfc2217");
        QVERIFY(line.port.open() && line.port.isNetworkLine());
        line.port.write(hex("05 01 0F 00 15"));
        QVERIFY(line.accept());
        QCOMPARE(line.read(kOpening.size()), hexOf(kOpening));
        line.client->write(kSer2net.chopped(3));
        QCOMPARE(line.read(9), hexOf(kAnswer.first(9)));
        line.port.write(hex("05 01 0F 00 15"));
        line.client->write(kSer2net.last(3));
        QCOMPARE(line.read(kAnswer.size() - 9), hexOf(kAnswer.sliced(9)));
        line.port.write(hex("05 FF 0F"));
        QCOMPARE(line.read(4), "05 FF FF 0F");
        line.client->write(hex("06 FF FF 01"));
        QTRY_COMPARE(line.port.bytesWaiting(), 3);
        QCOMPARE(hexOf(line.port.readAll()), "06 FF 01");
        line.client->disconnectFromHost();
        QTRY_COMPARE(line.lost.count(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!line.port.isOpen() && line.lost.count() == 1);
    }

    // Opened and closed at once, as the port scan does, a line connects
    // nothing; open, it carries the bytes as they are; lost and opened again,
    // it has nothing of the old connection to read.
    void rawLine() {
        Line line("tcp");
        QVERIFY(line.port.open());
        line.port.close();
        QVERIFY(line.port.open() && line.accept());
        QTRY_COMPARE(line.client->state(), QAbstractSocket::ConnectedState);
        QCoreApplication::processEvents();
        line.port.write(hex("05 FF 0F 00 13"));
        QCOMPARE(line.read(5), "05 FF 0F 00 13");
        line.client->write(hex("06 FF FF 00"));
        QTRY_COMPARE(line.port.bytesWaiting(), 4);
        QCOMPARE(hexOf(line.port.readAll()), "06 FF FF 00");
        line.client->write(hex("06"));
        QTRY_COMPARE(line.port.bytesWaiting(), 1);
        line.client->abort();
        QTRY_VERIFY(line.lost.count() == 1 && !line.port.isOpen());
        QVERIFY(line.port.open());
        QCOMPARE(line.port.bytesWaiting(), 0);
    }

    // A server that refuses COM port control is given up at once.
    void comPortControlRefused() {
        Line line("rfc2217");
        QVERIFY(line.port.open() && line.accept());
        line.client->write(hex("FF FE 2C"));
        QTRY_COMPARE_WITH_TIMEOUT(line.lost.count(), 1, NetworkCommPort::kConnectMilliseconds / 2);
    }

    // Open at once, then lost: nobody listens, or the server never takes COM
    // port control within the five seconds of a connection.
    void neverConnected() {
        for (const char* kind : {"tcp", "rfc2217"}) {
            Line line(kind);
            if (QByteArray(kind) == "tcp") {
                line.server.close();
            }
            QVERIFY(line.port.open() && line.port.isOpen());
            QTRY_COMPARE_WITH_TIMEOUT(line.lost.count(), 1,
                                      NetworkCommPort::kConnectMilliseconds + 2000);
            QVERIFY(!line.port.isOpen());
        }
    }
};

QTEST_GUILESS_MAIN(TestNetworkLines)
#include "test_network_lines.moc"
