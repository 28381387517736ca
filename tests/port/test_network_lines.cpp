// Network lines: their names, the telnet stream of RFC 2217 byte by byte,
// and both kinds of line against a server of the test's own on 127.0.0.1.
#include "test_bytes.h"

#include "port/dispatching_comm_port.h"
#include "port/line_name.h"
#include "port/telnet_stream.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace brisco::port;

namespace {

// A client's offer: COM port control, binary transmission both ways.
const QByteArray kOpening = hex("FF FB 2C FF FD 00 FF FB 00");
// What ser2net opens a telnet(rfc2217) connection with, and the client's
// answer: suppress-go-ahead both ways, no echo, then 9600 baud, 8 data bits,
// no parity, one stop bit, no flow control.
const QByteArray kSer2netOpening = hex("FF FB 03 FF FD 03 FF FB 01 FF FE 01 FF FD 00 FF FB 00 "
                                       "FF FD 2C");
const QByteArray kAnswer = hex("FF FD 03 FF FB 03 FF FE 01 FF FA 2C 01 00 00 25 80 FF F0 "
                               "FF FA 2C 02 08 FF F0 FF FA 2C 03 01 FF F0 FF FA 2C 04 01 FF F0 "
                               "FF FA 2C 05 01 FF F0");

// A server at a free port of 127.0.0.1 that COM1 names, and its client.
struct Server {
    QTcpServer server;
    QTcpSocket* client = nullptr;

    explicit Server(const char* kind) {
        server.listen(QHostAddress::LocalHost, 0);
        qputenv("BRISCO_COM1",
                QByteArray(kind) + "://127.0.0.1:" + QByteArray::number(server.serverPort()));
    }
    bool accept() {
        return QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 5000) &&
               (client = server.nextPendingConnection());
    }
    // Once count bytes came, or what came in five seconds.
    QByteArray read(qsizetype count) {
        static_cast<void>(QTest::qWaitFor([&] { return client->bytesAvailable() >= count; }, 5000));
        return client->read(count);
    }
};

} // namespace

class TestNetworkLines : public QObject {
    Q_OBJECT

private slots:
    void lineNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error"); // why it is not a network line
        const auto good = [](const char* name, LineKind kind, const char* host, int port) {
            QTest::newRow(name) << name << int(kind) << host << port << QString();
        };
        const auto bad = [](const char* name, const char* error) {
            QTest::newRow(name) << name << int(LineKind::Serial) << QString() << 0
                                << QString::fromUtf8(error);
        };
        good("/nonexistent/ttyUSB0", LineKind::Serial, "", 0);
        good("tcp://127.0.0.1:4001", LineKind::RawTcp, "127.0.0.1", 4001);
        good("RFC2217://site-pc.local:1", LineKind::Rfc2217, "site-pc.local", 1);
        good("rfc2217://[::1]:65535", LineKind::Rfc2217, "::1", 65535);
        good("tcp://cabinet_7:2001", LineKind::RawTcp, "cabinet_7", 2001);
        bad("tcp://host:0", "the port \"0\" is not a number from 1 to 65535");
        bad("tcp://host:65536", "the port \"65536\" is not a number from 1 to 65535");
        bad("tcp://host:+4001", "the port \"+4001\" is not a number from 1 to 65535");
        bad("tcp://host:4001/x", "the port \"4001/x\" is not a number from 1 to 65535");
        bad("tcp://host", "the port is missing");
        bad("rfc2217://[::1]", "the port is missing");
        bad("tcp://host:", "the port is missing");
        bad("tcp://:4001", "the host is missing");
        bad("tcp://", "the host is missing");
        bad("tcp://bad host:1", "\"bad host\" is not a host name or address");
        bad("tcp://-host:1", "\"-host\" is not a host name or address");
        bad("tcp://::1:4001", "\"::1\" is not a host name or address");
        bad("tcp://[1.2.3.4]:1", "\"1.2.3.4\" is not an IPv6 address");
        bad("udp://host:1", "the kind \"udp\" is unknown");
        bad("tcp://user:secret@host:1", "it holds a user name, which a line never takes");
    }
    void lineNames() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, error);
        const LineName line = parseLineName(name);
        QCOMPARE(int(line.kind), kind);
        QCOMPARE(line.host, host);
        QCOMPARE(int(line.port), port);
        if (error.isEmpty()) {
            QCOMPARE(line.error, QString());
        } else {
            QCOMPARE(line.error, QStringLiteral("\"%1\" is not a network line: %2. A network line "
                                                "is named tcp://HOST:PORT or rfc2217://HOST:PORT.")
                                     .arg(name, error));
        }
        if (line.kind != LineKind::Serial) {
            const LineName again =
                parseLineName(networkLineName(line.kind, host, QString::number(port)));
            QCOMPARE(again.host, host);
            QCOMPARE(int(again.kind), kind);
            QCOMPARE(again.port, line.port);
            return;
        }
        // Nothing is opened for a bad name, and only a bad name is told.
        qputenv("BRISCO_COM1", name.toUtf8());
        DispatchingCommPort opened;
        QVERIFY(!opened.open());
        QCOMPARE(opened.nameError(), line.error);
        QVERIFY(!opened.isNetworkLine());
    }

    // What the server sends: the controller's data that the client takes
    // from it, what the client answers, and whether it took COM port control.
    void telnetStreams_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ser2net's opening")
            << kSer2netOpening << QByteArray() << kAnswer << true << false;
        QTest::newRow("0xFF doubled") << hex("06 FF FF 0F FF FF FF FF 41")
                                      << hex("06 FF 0F FF FF 41") << QByteArray() << false << false;
        // An odd one out is a command (0x41, unknown).
        QTest::newRow("a flood of 0xFF")
            << QByteArray(1001, '\xFF') + 'A' << QByteArray(500, '\xFF') << QByteArray() << false
            << false;
        QTest::newRow("unknown options refused")
            << hex("FF FB 18 FF FD 1F FF FB FF FF FD FF 41") << hex("41")
            << hex("FF FE 18 FF FC 1F FF FE FF FF FC FF") << false << false;
        QTest::newRow("commands ignored")
            << hex("41 FF F1 42 FF F9 43 FF F2 44 FF F3 45") << hex("41 42 43 44 45")
            << QByteArray() << false << false;
        QTest::newRow("the server's confirmations left out")
            << hex("FF FA 2C 65 00 00 25 80 FF F0 FF FA 2C 6B FF FF 41 FF F0 42") << hex("42")
            << QByteArray() << false << false;
        QTest::newRow("a subnegotiation cut short by a command")
            << hex("FF FA 2C 65 00 FF FD 18 41") << hex("41") << hex("FF FC 18") << false << false;
        QTest::newRow("a subnegotiation cut short by another")
            << hex("FF FA 18 01 FF FA 2C 6B 00 FF F0 41") << hex("41") << QByteArray() << false
            << false;
        QTest::newRow("a subnegotiation far too long")
            << hex("FF FA 2C") + QByteArray(17000, 'x') + hex("FF F0 41 42") << hex("41 42")
            << QByteArray() << false << false;
        QTest::newRow("compression never agreed")
            << hex("FF FA 56 FF F0 41 42 43") << hex("41 42 43") << QByteArray() << false << false;
        QTest::newRow("COM port control refused")
            << hex("FF FE 2C 41") << hex("41") << QByteArray() << false << true;
    }
    void telnetStreams() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, answer);
        QFETCH(bool, configured);
        QFETCH(bool, refused);
        // Byte by byte, then in two pieces split at every position (of a
        // long input at every 251st).
        const qsizetype step = input.size() < 256 ? 1 : 251;
        for (qsizetype at = -1; at <= input.size(); at += at < 0 ? 1 : step) {
            QList<QByteArray> pieces{input.left(at), input.mid(at)};
            if (at < 0) {
                pieces.clear();
                for (const char byte : input) {
                    pieces << QByteArray(1, byte);
                }
            }
            TelnetStream stream;
            stream.start();
            QCOMPARE(hexOf(stream.takeOutgoing()), hexOf(kOpening));
            QByteArray received;
            for (const QByteArray& piece : std::as_const(pieces)) {
                received += stream.receive(piece);
            }
            QCOMPARE(hexOf(received), hexOf(data));
            QCOMPARE(hexOf(stream.takeOutgoing()), hexOf(answer));
            QCOMPARE(stream.configured(), configured);
            QCOMPARE(stream.refused(), refused);
        }
    }

    // Writes go out only once COM port control is agreed, 0xFF doubled; a
    // doubled 0xFF comes in single; the server's close is lost() once.
    void rfc2217Line() {
        Server server("rfc2217");
        DispatchingCommPort port;
        QSignalSpy lost(&port, &CommPort::lost);
        QVERIFY(port.open());
        QVERIFY(port.isNetworkLine());
        port.write(hex("05 01 0F 00 15"));
        QVERIFY(server.accept());
        QCOMPARE(hexOf(server.read(kOpening.size())), hexOf(kOpening));
        port.write(hex("05 01 0F 00 15"));
        server.client->write(kSer2netOpening);
        QCOMPARE(hexOf(server.read(kAnswer.size())), hexOf(kAnswer));
        port.write(hex("05 FF 0F"));
        QCOMPARE(hexOf(server.read(4)), "05 FF FF 0F");
        server.client->write(hex("06 FF FF 01"));
        QTRY_COMPARE(port.bytesWaiting(), 3);
        QCOMPARE(hexOf(port.readAll()), "06 FF 01");
        server.client->disconnectFromHost();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!port.isOpen());
        QCoreApplication::processEvents();
        QCOMPARE(lost.count(), 1);
    }

    // Opened and closed at once, as the port scan does, a line connects
    // nothing; open, it carries the bytes as they are.
    void rawLine() {
        Server server("tcp");
        DispatchingCommPort port;
        QSignalSpy lost(&port, &CommPort::lost);
        QVERIFY(port.open());
        port.close();
        QVERIFY(port.open());
        QVERIFY(server.accept());
        QVERIFY(!server.server.hasPendingConnections());
        QTRY_COMPARE(server.client->state(), QAbstractSocket::ConnectedState);
        QCoreApplication::processEvents();
        port.write(hex("05 FF 0F 00 13"));
        QCOMPARE(hexOf(server.read(5)), "05 FF 0F 00 13");
        server.client->write(hex("06 FF FF 00"));
        QTRY_COMPARE(port.bytesWaiting(), 4);
        QCOMPARE(hexOf(port.readAll()), "06 FF FF 00");
        server.client->abort();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!port.isOpen());
    }

    // Open at once, then lost: nobody listens, or the server never takes COM
    // port control (within the connection's five seconds).
    void neverConnected_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("listening");
        QTest::newRow("refused") << QByteArray("tcp") << false;
        QTest::newRow("silent RFC 2217 server") << QByteArray("rfc2217") << true;
    }
    void neverConnected() {
        QFETCH(QByteArray, kind);
        QFETCH(bool, listening);
        Server server(kind);
        if (!listening) {
            server.server.close();
        }
        DispatchingCommPort port;
        QSignalSpy lost(&port, &CommPort::lost);
        QVERIFY(port.open());
        QVERIFY(port.isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, NetworkCommPort::kConnectMilliseconds + 2000);
        QVERIFY(!port.isOpen());
        QVERIFY(!listening || server.accept());
    }
};

QTEST_GUILESS_MAIN(TestNetworkLines)
#include "test_network_lines.moc"
