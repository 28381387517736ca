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
        const auto row = [](const char* name, const char* text, const QString& addresses) {
            QTest::newRow(name) << QString(text) << addresses;
        };
        row("list", "7,1,3", "1,3,7");
        row("range", "1-20", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
        row("mixed, twice", " 18-20 , 3,19", "3,18,19,20");
        row("one", "20", "20");
        row("scan", "scan", addressesOf(*parseAddresses("1-20")));
        row("0", "0-3", "-");
        row("21", "19-21", "-");
        row("backwards", "5-3", "-");
        row("two dashes", "1-3-5", "-");
        row("empty item", "1,,3", "-");
        row("not a number", "x", "-");
        row("negative", "-1", "-");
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
        const auto row = [](const char* name, const char* text, const char* error) {
            QTest::newRow(name) << QByteArray(text) << QString(error);
        };
        row("unknown key", "[agent]\n\nlisten = x\nport = 9\n",
            "f:4: port: unknown setting of [agent]");
        row("unknown line key", "[line a]\ndevice = d\nbaud = 9600\n",
            "f:3: baud: unknown setting of a line");
        row("bad range", "[line a]\ndevice = d\naddresses = 1-21\n",
            "f:3: addresses: \"1-21\" is not 1..20 as a list (1,3,7), a range (1-20) or scan");
        row("no addresses", "[line a]\ndevice = d\n[agent]\n",
            "f:1: line a needs a device and its addresses");
        row("no device at the end", "[agent]\n[line a]\naddresses = 1\n",
            "f:2: line a needs a device and its addresses");
        row("twice in a section", "[line a]\ndevice = d\ndevice = e\n",
            "f:3: device: given twice in one section");
        row("before a section", "listen = x\n", "f:1: listen: a setting before any section");
        row("unknown section", "[lines]\n", "f:1: unknown section [lines]");
        row("bad line name", "[line a/b]\n",
            "f:1: \"a/b\" is not a line name (letters, digits, . _ -)");
        row("no equals", "[agent]\nlisten\n", "f:2: \"listen\" is not key = value");
        row("unclosed", "[agent\n", "f:1: a section without its closing ]");
        row("days 0", "[agent]\nretention-days = 0\n",
            "f:2: retention-days: \"0\" is not a number of days, 1..36500");
        row("days too many", "[agent]\nretention-days = 36501\n",
            "f:2: retention-days: \"36501\" is not a number of days, 1..36500");
        row("yes or no", "[agent]\nlisten-any = maybe\n",
            "f:2: listen-any: \"maybe\" is neither yes nor no");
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
        const auto row = [](const char* name, const QStringList& options, const QString& result) {
            QTest::newRow(name) << options << result;
        };
        row("named", {"cab=/dev/ttyUSB0@1-3"}, "cab|/dev/ttyUSB0|1,2,3");
        row("named after the device", {"/dev/serial/by-id/usb-FTDI_x-if00@7"},
            "usb-FTDI_x-if00|/dev/serial/by-id/usb-FTDI_x-if00|7");
        row("network", {"rfc2217://10.0.0.5:4001@scan"},
            "10.0.0.5-4001|rfc2217://10.0.0.5:4001|" + addressesOf(*parseAddresses("scan")) +
                "|scan");
        row("no addresses", {"/dev/ttyUSB0"},
            "--line: \"/dev/ttyUSB0\" is not [NAME=]DEVICE@ADDRESSES, the addresses 1..20 as a "
            "list (1,3,7), a range (1-20) or scan");
        row("bad name", {"a b=/dev/x@1"},
            "--line: \"a b\" is not a line name (letters, digits, . _ -)");
        row("same name", {"a=/dev/x@1", "a=/dev/y@2"}, "line a: given twice");
        row("same device", {"a=/dev/x@1", "b=/dev/x@2"}, "line b: /dev/x is line a already");
        row("none", {},
            "no line to watch: name one in the configuration file ([line NAME] with device and "
            "addresses) or with --line");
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
