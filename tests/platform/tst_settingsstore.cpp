// SPDX-License-Identifier: MIT
#include "core/productselection.h"
#include "core/settingsstore.h"
#include "platform/registryfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

using nomix::RegistryFile;
using nomix::StoredSettings;

namespace {

const QByteArray kOptionsHead =
    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Talvora\\Nomix\\1.1\\Options]\n";
const QByteArray kSearchHead = "\n[HKEY_CURRENT_USER\\Software\\Talvora\\Nomix\\1.1\\Search]\n";

// The holders as the window sets them up before the settings are read.
StoredSettings settingsBeforeLoad() {
    StoredSettings settings;
    settings.dataPath = "/usr/share/nomix95/sample";
    settings.dataName = "NOMIX.DAT";
    settings.configName = "NOMIX.CFG";
    return settings;
}

// The twelve flags in stored order: the eleven options, then ListDetails.
constexpr size_t kFlagCount = nomix::kOptionCount + 1;

const char* flagName(size_t i) {
    return i < nomix::kOptionCount ? nomix::kOptions[i].valueName : "ListDetails";
}

bool& flag(StoredSettings& s, size_t i) {
    return i < nomix::kOptionCount ? s.options[i] : s.listDetails;
}

// Every Options value in stored order, each unlike its state before a load
// (a true flag stored as 2: any non-zero value reads as true).
QList<QByteArray> storedLines() {
    QList<QByteArray> lines = {"\"DataPath\"=\"/data\"", "\"DataName\"=\"V.DAT\"",
                               "\"ConfigName\"=\"V.CFG\""};
    for (size_t i = 0; i < kFlagCount; ++i) {
        StoredSettings before = settingsBeforeLoad();
        bool stored = !flag(before, i);
        lines << "\"" + QByteArray(flagName(i)) + "\"=dword:" + (stored ? "00000002" : "0");
    }
    return lines << "\"LastSelection\"=dword:0000000f"
                 << "\"LastSelectionEx\"=\"0110\"";
}

// What a load makes of the first `count` values of storedLines().
StoredSettings readUpTo(int count) {
    StoredSettings s = settingsBeforeLoad();
    std::vector<std::function<void()>> steps = {[&] { s.dataPath = "/data"; },
                                                [&] { s.dataName = "V.DAT"; },
                                                [&] { s.configName = "V.CFG"; }};
    for (size_t i = 0; i < kFlagCount; ++i) {
        steps.push_back([&s, i] { flag(s, i) = !flag(s, i); });
    }
    steps.push_back([&] { s.productMask = 0xf; });
    steps.push_back([&] { s.lastSelectionEx = "0110"; });
    for (int i = 0; i < count; ++i) {
        steps[i]();
    }
    return s;
}

QString describe(StoredSettings s) {
    QString flags;
    for (size_t i = 0; i < kFlagCount; ++i) {
        flags += flag(s, i) ? '1' : '0';
    }
    QStringList fields = {
        QString::fromStdString(s.dataPath),          QString::fromStdString(s.dataName),
        QString::fromStdString(s.configName),        flags,
        QString::number(s.productMask, 16),          QString::fromStdString(s.lastSelectionEx),
        s.showFamilyColumn ? "family" : "no family", QString::fromStdString(s.rulesFolder)};
    for (const std::string& entry : s.history) {
        fields << QString::fromLatin1(QByteArray::fromStdString(entry).toPercentEncoding());
    }
    return fields.join(" | ");
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_configHome;
    QString filePath() const { return m_configHome.filePath("Talvora/Nomix95.reg"); }

    QByteArray fileBytes() const {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(m_configHome.filePath("Talvora"));
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // `searchLines` null: no Search key at all.
    void writeSettings(const QList<QByteArray>& optionLines, const QByteArray& searchLines) {
        QByteArray text = kOptionsHead + optionLines.join("\n") + "\n";
        writeFile(searchLines.isNull() ? text : text + kSearchHead + searchLines + "\n");
    }

    StoredSettings load(QString* message = nullptr) {
        StoredSettings settings = settingsBeforeLoad();
        RegistryFile registry;
        QString shown = QString::fromStdString(nomix::loadSettings(registry, settings));
        if (message) {
            *message = shown;
        }
        return settings;
    }

    std::string save(const StoredSettings& settings, bool databaseLoaded = true) {
        RegistryFile registry;
        return nomix::saveSettings(registry, settings, databaseLoaded);
    }

  private slots:
    void init() {
        QVERIFY(m_configHome.isValid());
        qputenv("XDG_CONFIG_HOME", m_configHome.path().toLocal8Bit());
        QFile::remove(filePath());
    }

    void firstRunKeepsEveryDefault() {
        QString message;
        QCOMPARE(describe(load(&message)), describe(settingsBeforeLoad()));
        QCOMPARE(message, QString());
        QVERIFY2(!QFile::exists(filePath()), "loading must not write");
    }

    void loadStopsAtFirstFailingValue_data() {
        QTest::addColumn<int>("failing"); // index into storedLines(); past the end: none fails
        QTest::addColumn<QByteArray>("replacement"); // empty: the value is absent
        QTest::addColumn<QString>("message");
        auto row = [](const char* name, int failing, const char* line, const char* message) {
            QTest::newRow(name) << failing << QByteArray(line) << QString(message);
        };
        row("all values read", 17, "", "");
        row("absent boolean", 6, "", "Failed to get data for 'StringMatch'");
        row("boolean as 4-byte string", 6, "\"StringMatch\"=\"yes\"",
            "Invalid data type for 'StringMatch'");
        row("boolean as 5-byte string", 6, "\"StringMatch\"=\"true\"",
            "Failed to get data for 'StringMatch'");
        row("file name as a number", 1, "\"DataName\"=dword:1", "Invalid data type for 'DataName'");
        row("absent selection", 15, "", "Failed to get data for 'LastSelection'");
        row("extra selection as a number", 16, "\"LastSelectionEx\"=dword:1",
            "Invalid data type for 'LastSelectionEx'");
    }

    void loadStopsAtFirstFailingValue() {
        QFETCH(int, failing);
        QFETCH(QByteArray, replacement);
        QFETCH(QString, message);
        QList<QByteArray> lines = storedLines();
        if (failing < lines.size()) {
            replacement.isEmpty() ? void(lines.removeAt(failing))
                                  : void(lines[failing] = replacement);
        }
        writeSettings(lines, "\"Count\"=dword:1\n\"string#1\"=\"x\"");
        QString shown;
        StoredSettings loaded = load(&shown);
        QCOMPARE(shown, message);
        StoredSettings expected = readUpTo(failing);
        if (message.isEmpty()) {
            expected.history = {"x"};
        }
        QCOMPARE(describe(loaded), describe(expected));
    }

    // Only the very first start is spared; a key that exists empty still fails.
    void emptyOptionsKeyFailsOnFirstOption() {
        writeSettings({}, QByteArray());
        QString message;
        StoredSettings loaded = load(&message);
        QCOMPARE(message, QString("Failed to get data for 'ShowNumericOnly'"));
        StoredSettings expected = settingsBeforeLoad();
        expected.dataPath = "/";
        expected.dataName = expected.configName = "";
        QCOMPARE(describe(loaded), describe(expected));
    }

    // Values added after the others: read even after a failing option, and
    // one that cannot be read keeps its holder's state without a message.
    void addedValuesLoad_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<bool>("showFamily");
        QTest::addColumn<QString>("rulesFolder");
        QTest::addColumn<QString>("message");
        const QList<QByteArray> stored = {"\"ShowFamily\"=dword:0", "\"RulesPath\"=\"/rules\""};
        QList<QByteArray> afterFailure = storedLines() + stored;
        afterFailure.removeAt(6);
        QTest::newRow("both stored")
            << storedLines() + stored << false << QString("/rules") << QString();
        QTest::newRow("older file without them") << storedLines() << true << QString() << QString();
        QTest::newRow("of other types")
            << storedLines() + QList<QByteArray>{"\"ShowFamily\"=\"no\"", "\"RulesPath\"=dword:1"}
            << true << QString() << QString();
        QTest::newRow("after a failing option") << afterFailure << false << QString("/rules")
                                                << QString("Failed to get data for 'StringMatch'");
    }

    void addedValuesLoad() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(bool, showFamily);
        QFETCH(QString, rulesFolder);
        QFETCH(QString, message);
        writeSettings(lines, "\"Count\"=dword:0");
        QString shown;
        const StoredSettings loaded = load(&shown);
        QCOMPARE(shown, message);
        QCOMPARE(loaded.showFamilyColumn, showFamily);
        QCOMPARE(QString::fromStdString(loaded.rulesFolder), rulesFolder);
    }

    void historyLoad_data() {
        QTest::addColumn<QByteArray>("searchLines"); // null: no Search key
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        QByteArray thirtyOneLines = "\"Count\"=dword:1f";
        QStringList thirtyOne;
        for (int k = 1; k <= 31; ++k) {
            thirtyOneLines += QString("\n\"string#%1\"=\"s%1\"").arg(k).toLatin1();
            thirtyOne << QString("s%1").arg(k);
        }
        QStringList damaged(nomix::kMaxLoadedHistory, QString());
        damaged[0] = "a";

        QTest::newRow("no Search key") << QByteArray() << QStringList() << QString();
        QTest::newRow("string#2 missing")
            << QByteArray("\"Count\"=dword:3\n\"string#1\"=\"a\"\n\"string#3\"=\"c\"")
            << QStringList{"a", "", "c"} << QString();
        QTest::newRow("31 entries, not trimmed") << thirtyOneLines << thirtyOne << QString();
        QTest::newRow("damaged Count")
            << QByteArray("\"Count\"=dword:7fffffff\n\"string#1\"=\"a\"") << damaged << QString();
        QTest::newRow("Count missing") << QByteArray("\"string#1\"=\"a\"") << QStringList()
                                       << QString("Failed to get data for 'Count'");
        QTest::newRow("entry of the wrong type")
            << QByteArray("\"Count\"=dword:3\n\"string#1\"=\"a\"\n\"string#2\"=dword:1")
            << QStringList{"a"} << QString("Invalid data type for 'string#2'");
    }

    void historyLoad() {
        QFETCH(QByteArray, searchLines);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        writeSettings(storedLines(), searchLines);
        QString shown;
        QStringList history;
        for (const std::string& entry : load(&shown).history) {
            history << QString::fromStdString(entry);
        }
        QCOMPARE(shown, message);
        QCOMPARE(history, expected);
    }

    void corruptFileIsReportedAndKept() {
        const QByteArray corrupt = kOptionsHead + "\"DataPath\"=\"C:\\NOMIX\"\n";
        writeFile(corrupt);
        QString message;
        QCOMPARE(describe(load(&message)), describe(settingsBeforeLoad()));
        const QString unreadable = "Could not read the settings file \"" + filePath() +
                                   "\": line 4 is not in REGEDIT4 format. The file was left "
                                   "unchanged; ";
        QCOMPARE(message, unreadable + "default settings are used.");
        QCOMPARE(QString::fromStdString(save(readUpTo(17))),
                 unreadable + "the settings were not saved.");
        QCOMPARE(fileBytes(), corrupt);
    }

    void survivesRestartByteForByte() {
        StoredSettings settings = readUpTo(17);
        settings.dataPath = "/home/analyst/\"odd\" \\ path\n\xe9";
        settings.productMask = 0x80000001u;
        settings.showFamilyColumn = false;
        settings.rulesFolder = "/home/analyst/rules \"mine\"";
        for (int k = 0; k < 30; ++k) {
            settings.history.push_back("Virus." + std::to_string(k) + std::string("\0\t\"", 3));
        }
        QCOMPARE(save(settings), std::string());
        QByteArray firstFile = fileBytes();
        StoredSettings loaded = load();
        QCOMPARE(describe(loaded), describe(settings));
        save(loaded);
        QCOMPARE(fileBytes(), firstFile);
    }

    // A password typed into the server's URL lasts only for the run: the
    // file keeps the rest of the URL and no trace of the password, in both
    // of the forms the URL may take.
    void serverUrlIsSavedWithoutPassword_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("uri without password") << "postgresql://analyst@db.lab:5433/nomix"
                                              << "postgresql://analyst@db.lab:5433/nomix";
        QTest::newRow("uri user:password") << "postgresql://analyst:s3cret@db.lab/nomix"
                                           << "postgresql://analyst@db.lab/nomix";
        QTest::newRow("uri password with @ and :") << "postgres://analyst:a@b:c@db.lab/nomix"
                                                   << "postgres://analyst@db.lab/nomix";
        QTest::newRow("uri password parameter")
            << "postgresql://db.lab/nomix?sslmode=require&password=s3cret&connect_timeout=5"
            << "postgresql://db.lab/nomix?sslmode=require&connect_timeout=5";
        QTest::newRow("uri only a password parameter") << "postgresql:///nomix?password=s3cret"
                                                       << "postgresql:///nomix";
        QTest::newRow("keywords") << "host=db.lab password=s3cret dbname=nomix"
                                  << "host=db.lab dbname=nomix";
        QTest::newRow("keywords quoted and spaced")
            << "host = db.lab  password = 's3 \\'cret' dbname='team db'"
            << "host = db.lab dbname='team db'";
        QTest::newRow("keywords unclosed quote") << "host=db.lab password='s3cret dbname=nomix"
                                                 << "host=db.lab";
    }

    void serverUrlIsSavedWithoutPassword() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        StoredSettings settings = settingsBeforeLoad();
        settings.serverUrl = typed.toStdString();
        QCOMPARE(save(settings), std::string());
        QVERIFY(!fileBytes().contains("s3"));
        QCOMPARE(QString::fromStdString(load().serverUrl), saved);
    }

    void nothingSavedWithoutDatabase() {
        QCOMPARE(save(readUpTo(17), false), std::string());
        QVERIFY(!QFile::exists(filePath()));
    }

    void historySavesShiftAndErasure() {
        StoredSettings settings = settingsBeforeLoad();
        for (int k = 1; k <= 30; ++k) {
            settings.history.push_back("s" + std::to_string(k));
        }
        save(settings);
        settings.history.erase(settings.history.begin()); // a 31st search drops the oldest
        settings.history.push_back("new");
        save(settings);
        QCOMPARE(load().history, settings.history);
        settings.history.clear();
        save(settings);
        QVERIFY(load().history.empty());
        RegistryFile registry;
        registry.openKey(nomix::kSearchKey);
        QCOMPARE(registry.readInteger("Count"), 0);
        QCOMPARE(registry.readString("string#30"), std::string("new"));
    }

    void selectionBeyond32Products_data() {
        QTest::addColumn<bool>("storeExtra");
        QTest::newRow("stored") << true;
        QTest::newRow("older file without it: rest selected") << false;
    }

    void selectionBeyond32Products() {
        QFETCH(bool, storeExtra);
        nomix::ProductSelection selection(40);
        for (size_t i : {0, 5, 31, 32, 39}) {
            selection.setSelected(i, false);
        }
        StoredSettings settings = settingsBeforeLoad();
        settings.option(nomix::Option::LoadLastSelection) = true;
        settings.productMask = selection.mask();
        settings.lastSelectionEx = storeExtra ? selection.extraStates() : "";
        save(settings);
        StoredSettings loaded = load();
        auto restored =
            nomix::ProductSelection::fromStored(40, loaded.option(nomix::Option::LoadLastSelection),
                                                loaded.productMask, loaded.lastSelectionEx);
        QCOMPARE(restored.mask(), selection.mask());
        QCOMPARE(restored.extraStates(),
                 storeExtra ? selection.extraStates() : std::string("11111111"));
    }
};

QTEST_APPLESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
