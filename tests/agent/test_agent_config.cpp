// The agent's configuration: what a file and --line give, and every kind of
// mistake refused with the file, line and key named.
#include "agent/agent_config.h"

#include <QTest>

using namespace brisco::agent;

namespace {

QString addressesOf(const std::vector<std::uint8_t>& addresses) {
    QStringList all;
    for (const std::uint8_t address : addresses) {
        all << QString::number(address);
    }
    return all.join(u',');
}

} // namespace

class TestAgentConfig : public QObject {
    Q_OBJECT

private slots:
    void addresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("addresses"); // "-" when refused
        QTest::newRow("list") << "7,1,3"
                              << "1,3,7";
        QTest::newRow("range") << "1-20"
                               << "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20";
        QTest::newRow("mixed, twice") << " 18-20 , 3,19"
                                      << "3,18,19,20";
        QTest::newRow("one") << "20"
                             << "20";
        QTest::newRow("scan") << "scan" << addressesOf(*parseAddresses("1-20"));
        QTest::newRow("0") << "0-3"
                           << "-";
        QTest::newRow("21") << "19-21"
                            << "-";
        QTest::newRow("backwards") << "5-3"
                                   << "-";
        QTest::newRow("two dashes") << "1-3-5"
                                    << "-";
        QTest::newRow("empty item") << "1,,3"
                                    << "-";
        QTest::newRow("not a number") << "x"
                                      << "-";
        QTest::newRow("negative") << "-1"
                                  << "-";
    }
    void addresses() {
        QFETCH(QString, text);
        QFETCH(QString, addresses);
        const auto parsed = parseAddresses(text);
        QCOMPARE(parsed ? addressesOf(*parsed) : QStringLiteral("-"), addresses);
    }

    void goodFile() {
        AgentConfig config;
        QString error;
        QVERIFY2(readConfigText("# site\n[agent]\nlisten = [::1]:9999\nlisten-any = yes\n"
                                "retention-days = 30\nrecords = /srv/r\n\n[line a]\n"
                                "device = /dev/ttyUSB0\naddresses = 1,3\n; two\n[line b-2]\n"
                                "addresses = scan\ndevice = tcp://host:4001\n",
                                "agent.conf", &config, &error),
                 qPrintable(error));
        QCOMPARE(config.listen, "[::1]:9999");
        QVERIFY(config.listenAny);
        QCOMPARE(config.retentionDays, 30);
        QCOMPARE(config.records, "/srv/r");
        QCOMPARE(config.lines.size(), 2u);
        QCOMPARE(config.lines[1].name, "b-2");
        QCOMPARE(config.lines[1].device, "tcp://host:4001");
        QCOMPARE(addressesOf(config.lines[0].addresses), "1,3");
        QVERIFY(!config.lines[0].scan);
        QVERIFY(config.lines[1].scan);
        QVERIFY(checkLines(config, &error));
    }

    void badFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown key") << QByteArray("[agent]\n\nlisten = x\nport = 9\n")
                                     << "f:4: port: unknown setting of [agent]";
        QTest::newRow("unknown line key") << QByteArray("[line a]\ndevice = d\nbaud = 9600\n")
                                          << "f:3: baud: unknown setting of a line";
        QTest::newRow("bad range")
            << QByteArray("[line a]\ndevice = d\naddresses = 1-21\n")
            << "f:3: addresses: \"1-21\" is not 1..20 as a list (1,3,7), a range (1-20) or scan";
        QTest::newRow("no addresses") << QByteArray("[line a]\ndevice = d\n[agent]\n")
                                      << "f:1: line a needs a device and its addresses";
        QTest::newRow("no device at the end") << QByteArray("[agent]\n[line a]\naddresses = 1\n")
                                              << "f:2: line a needs a device and its addresses";
        QTest::newRow("twice in a section") << QByteArray("[line a]\ndevice = d\ndevice = e\n")
                                            << "f:3: device: given twice in "
                                               "one section";
        QTest::newRow("before a section")
            << QByteArray("listen = x\n") << "f:1: listen: a setting before any section";
        QTest::newRow("unknown section") << QByteArray("[lines]\n")
                                         << "f:1: unknown section "
                                            "[lines]";
        QTest::newRow("bad line name")
            << QByteArray("[line a/b]\n")
            << "f:1: \"a/b\" is not a line name (letters, digits, . _ -)";
        QTest::newRow("no equals")
            << QByteArray("[agent]\nlisten\n") << "f:2: \"listen\" is not key = value";
        QTest::newRow("unclosed") << QByteArray("[agent\n")
                                  << "f:1: a section without its "
                                     "closing ]";
        QTest::newRow("days 0") << QByteArray("[agent]\nretention-days = 0\n")
                                << "f:2: retention-days: \"0\" is not a number of days, 1..36500";
        QTest::newRow("days too many") << QByteArray("[agent]\nretention-days = 36501\n")
                                       << "f:2: retention-days: \"36501\" is not a number of "
                                          "days, 1..36500";
        QTest::newRow("yes or no") << QByteArray("[agent]\nlisten-any = maybe\n")
                                   << "f:2: listen-any: \"maybe\" is neither yes nor no";
    }
    void badFile() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        AgentConfig config;
        QString told;
        QVERIFY(!readConfigText(text, "f", &config, &told));
        QCOMPARE(told, error);
    }

    void lines_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("result"); // name|device|addresses, or the error
        QTest::newRow("named") << QStringList{"cab=/dev/ttyUSB0@1-3"} << "cab|/dev/ttyUSB0|1,2,3";
        QTest::newRow("named after the device")
            << QStringList{"/dev/serial/by-id/usb-FTDI_x-if00@7"}
            << "usb-FTDI_x-if00|/dev/serial/by-id/usb-FTDI_x-if00|7";
        QTest::newRow("network") << QStringList{"rfc2217://10.0.0.5:4001@scan"}
                                 << "10.0.0.5-4001|rfc2217://10.0.0.5:4001|" +
                                        addressesOf(*parseAddresses("scan")) + "|scan";
        QTest::newRow("no addresses") << QStringList{"/dev/ttyUSB0"}
                                      << "--line: \"/dev/ttyUSB0\" is not [NAME=]DEVICE@ADDRESSES, "
                                         "the addresses 1..20 as a list (1,3,7), a range (1-20) "
                                         "or scan";
        QTest::newRow("bad name") << QStringList{"a b=/dev/x@1"}
                                  << "--line: \"a b\" is not a line name (letters, digits, . _ -)";
        QTest::newRow("same name")
            << QStringList{"a=/dev/x@1", "a=/dev/y@2"} << "line a: given twice";
        QTest::newRow("same device")
            << QStringList{"a=/dev/x@1", "b=/dev/x@2"} << "line b: /dev/x is line a already";
        QTest::newRow("none") << QStringList{}
                              << "no line to watch: name one in the "
                                 "configuration file ([line NAME] with device "
                                 "and addresses) or with --line";
    }
    void lines() {
        QFETCH(QStringList, options);
        QFETCH(QString, result);
        AgentConfig config;
        QString error;
        for (const QString& option : options) {
            const auto line = parseLineOption(option, &error);
            if (!line) {
                break;
            }
            config.lines.push_back(*line);
        }
        if (error.isEmpty() && checkLines(config, &error)) {
            const LineConfig& line = config.lines.front();
            error = QStringList{line.name, line.device, addressesOf(line.addresses)}.join(u'|') +
                    (line.scan ? "|scan" : "");
        }
        QCOMPARE(error, result);
    }
};

QTEST_GUILESS_MAIN(TestAgentConfig)
#include "test_agent_config.moc"
