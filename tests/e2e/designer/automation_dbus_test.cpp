// The automation interface over a real D-Bus daemon, driven by a host written in Python
// (automation_host.py, dbus-python with a GLib main loop, exporting the event sink): the class is
// registered with -REGSERVER and activated by the bus, one server process per object; the events
// arrive in the print run's order; the printed PDF holds the labels, decoded by zbarimg; the
// server ends with its host.
#include <signal.h>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QXmlStreamReader>

#include "cups_server.h"
#include "designer/automation/plenvo_client.h"
#include "designer/model/store_fixture.h"
#include "designer/model/template_columns.h"
#include "session_bus.h"
#include "tests/support/installation_tables.h"

namespace plenvo {
namespace {

using testing::runWithEnv;
using testing::ToolRun;

const QString kTestServer = QStringLiteral(BUILD_BIN_DIR "/automation_test_server");
const QString kDesigner = QStringLiteral(BUILD_BIN_DIR "/plenvo");
const QString kHost = QStringLiteral(HOST_SCRIPT);
const QString kCli = QStringLiteral(BUILD_BIN_DIR "/plenvo-cli");

bool processEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

bool waitForEnd(qint64 pid, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!processEnded(pid)) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

// The members of one interface of an introspection document, one line each: "method Name(in)(out)"
// and "property Name type access", sorted.
QStringList members(const QString& xml, const QString& interfaceName) {
    QStringList out;
    QXmlStreamReader r(xml);
    bool inside = false;
    QString current, in, outArgs;
    while (!r.atEnd()) {
        r.readNext();
        const auto attr = [&](const char* n) { return r.attributes().value(n).toString(); };
        if (r.isStartElement() && r.name() == u"interface") inside = attr("name") == interfaceName;
        if (!inside) continue;
        if (r.isStartElement() && r.name() == u"method") current = attr("name"), in = outArgs = "";
        if (r.isStartElement() && r.name() == u"arg" && !current.isEmpty())
            (attr("direction") == "out" ? outArgs : in) += attr("type");
        if (r.isEndElement() && r.name() == u"method") {
            out << QStringLiteral("method %1(%2)(%3)").arg(current, in, outArgs);
            current.clear();
        }
        if (r.isStartElement() && r.name() == u"property")
            out << QStringLiteral("property %1 %2 %3")
                       .arg(attr("name"), attr("type"), attr("access"));
    }
    out.sort();
    return out;
}

class AutomationDBusTest : public testing::StoreTest {
  protected:
    // The program the bus activates for the class.
    virtual QString server() const { return kTestServer; }
    // The environment of the bus, and so of the servers it starts.
    virtual void busEnvironment(QProcessEnvironment& env) { (void)env; }

    void SetUp() override {
        const ToolRun python =
            runWithEnv("/usr/bin/python3", {"-c", "import dbus, dbus.service, gi.repository.GLib"},
                       QProcessEnvironment::systemEnvironment());
        if (python.exitCode != 0)
            GTEST_SKIP() << "no Python host (python3-dbus, python3-gi): "
                         << python.err.toStdString();
        QDir().mkpath(out());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", bus.dataHome());
        env.insert("XDG_CONFIG_HOME", path("config"));
        // The registration writes the service file the bus activates.
        const ToolRun reg = runWithEnv(server(), {"-REGSERVER"}, env);
        ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
        ASSERT_TRUE(QFile::exists(bus.serviceDir() + "/Plenvo.PlenvoItf.service"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PLENVO_TEST_PDF_DIR", out());
        env.insert("CUPS_SERVER", path("kein-server.sock"));
        busEnvironment(env);
        if (const auto reason = bus.start(env)) GTEST_SKIP() << reason->toStdString();
        makeTemplate();
    }
    void TearDown() override {
        for (qint64 pid : servers)
            EXPECT_TRUE(waitForEnd(pid)) << "server " << pid << " lives on";
    }

    // 70 × 36 mm labels, 3 × 8 on A4: an article number and its EAN-13.
    void makeTemplate(const QString& name = "ARTIKEL.PLV",
                      const QString& number = "artikel.artikelnr",
                      const QString& ean = "artikel.ean") {
        newLabel(27559, 14173);
        ctx.pageDat().across = 3;
        ctx.pageDat().down = 8;
        addExpression(number, 9, QRectF(0.1, 0.1, 2.0, 0.2));
        addEan13(ean, QRectF(0.3, 0.45, 95 * 0.013, 0.7));
        ASSERT_TRUE(store().SaveTemplate(path(name)));
    }

    QString out() const { return path("out"); }
    QStringList pdfs() const { return QDir(out()).entryList({"*.pdf"}, QDir::Files); }

    // Runs the host; its JSON report, with the server processes noted for the end check.
    QJsonObject host(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        const ToolRun r = runWithEnv("/usr/bin/python3", QStringList{kHost} + args, env);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject report = QJsonDocument::fromJson(r.out).object();
        EXPECT_FALSE(report.isEmpty()) << r.out.toStdString() << r.err.toStdString();
        if (report.contains("pid")) servers << report["pid"].toInteger();
        for (const QJsonValue o : report["others"].toArray())
            servers << o.toObject()["pid"].toInteger();
        return report;
    }
    static QStringList events(const QJsonObject& report) {
        QStringList list;
        for (const QJsonValue v : report["events"].toArray())
            list << v.toString();
        return list;
    }
    ToolRun tool(const QString& program, const QStringList& args) {
        return runWithEnv(program, args, QProcessEnvironment::systemEnvironment(), 60000);
    }
    // The EAN-13 symbols zbarimg finds on the first page, sorted.
    QStringList symbols(const QString& pdf) {
        const QString png = path("page");
        tool("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, png});
        QStringList found = QString::fromUtf8(tool("zbarimg", {"-q", png + ".png"}).out)
                                .split('\n', Qt::SkipEmptyParts);
        found.sort();
        return found;
    }
    QString pdfField(const QString& pdf, const QString& field) {
        for (const QString& line : QString::fromUtf8(tool("pdfinfo", {pdf}).out).split('\n')) {
            if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
        }
        return {};
    }

    testing::SessionBus bus;
    QList<qint64> servers;
};

TEST_F(AutomationDBusTest, PrintAsksTheHostInOrderAndPrintsItsRecords) {
    const QJsonObject r = host({"--template", path("ARTIKEL.PLV"), "--records", "5", "--doc-name",
                                "Preisetiketten Filiale 2", "--release"});
    EXPECT_EQ(r["result"].toString(), "ok");
    // Written, but read back empty: no template was open yet.
    EXPECT_EQ(r["filename_before"].toString(), "");
    EXPECT_EQ(r["filename_after"].toString(), path("ARTIKEL.PLV"));
    EXPECT_EQ(r["docname_before"].toString(), "Plenvo");
    EXPECT_EQ(r["docname_after"].toString(), "Preisetiketten Filiale 2");

    const QStringList label = {"OnGetExpr artikel.artikelnr", "OnGetExpr artikel.ean"};
    // Opening draws the design surface once; then the run: first record, the end test before
    // the sheet, the first label, four more, and the next that answers 0.
    QStringList expected = QStringList{"OnGetFirst"} + label;
    expected << "OnGetFirst"
             << "OnGetEof"
             << "OnGetFirst" << label;
    for (int i = 0; i < 4; ++i)
        expected << "OnGetNext" << label;
    expected << "OnGetNext";
    EXPECT_EQ(events(r).join('\n').toStdString(), expected.join('\n').toStdString());

    ASSERT_EQ(pdfs().size(), 1);
    const QString pdf = QDir(out()).filePath(pdfs()[0]);
    EXPECT_EQ(pdfField(pdf, "Pages"), "1");
    EXPECT_EQ(pdfField(pdf, "Title"), "Preisetiketten Filiale 2");
    EXPECT_EQ(symbols(pdf).join(' ').toStdString(),
              "EAN-13:4000000000013 EAN-13:4000000000020 EAN-13:4000000000037 "
              "EAN-13:4000000000044 EAN-13:4000000000051");
}

TEST_F(AutomationDBusTest, PrintWithoutSinkStartsNoJob) {
    const QJsonObject r = host({"--template", path("ARTIKEL.PLV"), "--no-sink", "--release"});
    EXPECT_EQ(r["result"].toString(), "ok");
    EXPECT_EQ(r["filename_after"].toString(), path("ARTIKEL.PLV"));
    EXPECT_TRUE(pdfs().isEmpty());
}

TEST_F(AutomationDBusTest, SecondSinkIsRefusedWithTheReason) {
    const QJsonObject r = host({"--second-sink", "--method", "none", "--release"});
    EXPECT_EQ(r["second_sink"].toString(),
              "Plenvo.Error: Es ist bereits eine Ereignissenke verbunden.");
}

TEST_F(AutomationDBusTest, TemplateThatCannotBeOpenedStillAnswersSuccess) {
    const QJsonObject r = host({"--template", path("FEHLT.PLV"), "--release"});
    EXPECT_EQ(r["result"].toString(), "ok");
    EXPECT_TRUE(events(r).isEmpty()) << events(r).join(", ").toStdString();
    EXPECT_TRUE(pdfs().isEmpty());
    // The store told the user on the designer's screen.
    const QStringList logs = QDir(out()).entryList({"server-*.log"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile log(QDir(out()).filePath(logs[0]));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("message ")) << "no message about the missing template";
}

TEST_F(AutomationDBusTest, EachHostGetsAServerOfItsOwnThatEndsWhenTheHostLeaves) {
    const QJsonObject r = host({"--hosts", "2", "--create-twice", "--leave-without-release"});
    ASSERT_EQ(r["others"].toArray().size(), 1);
    const QJsonObject other = r["others"].toArray()[0].toObject();
    EXPECT_NE(r["bus_name"].toString(), other["bus_name"].toString());
    EXPECT_NE(r["pid"].toInteger(), other["pid"].toInteger());
    EXPECT_EQ(r["object_path"].toString(), "/PlenvoItf");
    // Single use: the process that serves an object creates no second one.
    EXPECT_TRUE(r["create_twice"].toString().startsWith("Plenvo.Error: "))
        << r["create_twice"].toString().toStdString();
    // The hosts left without Release: TearDown waits for both servers to end.
}

// The interface description installed with the program is what the server exports.
TEST_F(AutomationDBusTest, InterfaceDescriptionMatchesTheServer) {
    QFile file(QStringLiteral(INTERFACE_XML));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString described = QString::fromUtf8(file.readAll());
    const QJsonObject r = host({"--introspect", "--release", "--method", "none"});
    const QString object = r["introspect_object"].toString();
    const QString factory = r["introspect_factory"].toString();
    ASSERT_FALSE(object.isEmpty());
    const QStringList itf = members(described, "Plenvo.IPlenvoItf");
    EXPECT_EQ(itf.size(), 9);
    EXPECT_EQ(members(object, "Plenvo.IPlenvoItf").join('\n').toStdString(),
              itf.join('\n').toStdString());
    EXPECT_EQ(members(factory, "Plenvo.ClassFactory").join('\n').toStdString(),
              members(described, "Plenvo.ClassFactory").join('\n').toStdString());
    EXPECT_EQ(members(described, "Plenvo.IPlenvoItfEvents").size(), 5);
}

// The ready host of plenvo-cli, through the client library: records of a stock table selected
// by a condition, evaluated by the table engine.
TEST_F(AutomationDBusTest, HostCommandPrintsTheRecordsOfATable) {
    makeTemplate("LAGER.PLV", "ALLTRIM(artikelnr) + ' ' + filiale", "eancode");
    samples::writeStockTable(QFile::encodeName(path("prolag.dbf")).toStdString(), 7, {3});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    const ToolRun r = runWithEnv(kCli,
                                 {"host", path("LAGER.PLV"), "--data", path("prolag.dbf"), "--for",
                                  "filiale = '001'", "--print", "--doc-name", "Lager"},
                                 env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Records 1, 5 and 7: 3 is deleted, the even ones belong to branch 002.
    EXPECT_TRUE(r.out.startsWith("Print beendet")) << r.out.toStdString();
    ASSERT_EQ(pdfs().size(), 1);
    const QString pdf = QDir(out()).filePath(pdfs()[0]);
    EXPECT_EQ(pdfField(pdf, "Title"), "Lager");
    EXPECT_EQ(symbols(pdf).join(' ').toStdString(), "EAN-13:" + samples::stockEan(1) +
                                                        " EAN-13:" + samples::stockEan(5) +
                                                        " EAN-13:" + samples::stockEan(7));
    // A bad condition is refused before any designer starts.
    const ToolRun bad = runWithEnv(
        kCli,
        {"host", path("LAGER.PLV"), "--data", path("prolag.dbf"), "--for", "filiale =", "--print"},
        env);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("prolag.dbf")) << bad.err.toStdString();
}

// A host written in C++ through the client library.
class ClientEvents : public PlenvoItfEvents {
  public:
    explicit ClientEvents(int records, bool throwOnExpr = false)
        : records_(records), throwOnExpr_(throwOnExpr) {}
    int OnGetFirst() override { return current_ = 1, 1; }
    int OnGetNext() override { return ++current_ <= records_; }
    int OnGetEof() override { return 0; }
    QString OnGetExpr(const QString& e) override {
        if (throwOnExpr_) throw std::runtime_error("Artikel gesperrt");
        return e.contains("ean") ? QString::fromStdString(samples::stockEan(current_)) : e;
    }
    QString OnEditExpr(const QString& e) override { return e; }

  private:
    int records_, current_ = 0;
    bool throwOnExpr_;
};

class ClientTest : public AutomationDBusTest {
  protected:
    void TearDown() override {
        QDBusConnection::disconnectFromBus(bus.address());
        AutomationDBusTest::TearDown();
    }
    QDBusConnection connection() {
        return QDBusConnection::connectToBus(bus.address(), bus.address());
    }
    // The process serving the client's object, for the end check.
    void noteServer(const client::PlenvoItf& itf) {
        servers << connection().interface()->servicePid(itf.busName()).value();
    }
};

TEST_F(ClientTest, PrintsThroughTheClientLibraryAndReleasesTheDesigner) {
    QString error;
    auto itf = client::PlenvoItf::create(&error, connection());
    ASSERT_TRUE(itf) << error.toStdString();
    noteServer(*itf);
    EXPECT_EQ(itf->FileName(), QString());
    ASSERT_TRUE(itf->setFileName(path("ARTIKEL.PLV")));
    ASSERT_TRUE(itf->setPrintDocName("Kasse 1"));
    EXPECT_EQ(itf->PrintDocName(), QString("Kasse 1"));
    ClientEvents events(3), other(1);
    ASSERT_TRUE(itf->Advise(events));
    EXPECT_FALSE(itf->Advise(other));
    ASSERT_TRUE(itf->Print()) << itf->lastError().toStdString();
    EXPECT_EQ(itf->FileName(), path("ARTIKEL.PLV"));
    ASSERT_EQ(pdfs().size(), 1);
    const QString pdf = QDir(out()).filePath(pdfs()[0]);
    EXPECT_EQ(pdfField(pdf, "Title"), "Kasse 1");
    EXPECT_EQ(symbols(pdf).size(), 3);
    // Destroying the object releases it: TearDown waits for the designer to end.
    itf.reset();
}

TEST_F(ClientTest, AnErrorOfTheHostsCallbackIsTheMethodsError) {
    QString error;
    auto itf = client::PlenvoItf::create(&error, connection());
    ASSERT_TRUE(itf) << error.toStdString();
    noteServer(*itf);
    ClientEvents events(3, true);
    ASSERT_TRUE(itf->setFileName(path("ARTIKEL.PLV")));
    ASSERT_TRUE(itf->Advise(events));
    EXPECT_FALSE(itf->Print());
    EXPECT_TRUE(itf->lastError().contains("OnGetExpr")) << itf->lastError().toStdString();
    EXPECT_TRUE(itf->lastError().contains("Artikel gesperrt")) << itf->lastError().toStdString();
    EXPECT_TRUE(pdfs().isEmpty());
}

// The designer program itself as the server, on what needs no window: registration and
// activation, the properties, the single sink, one process per host that ends with its host, and
// -UNREGSERVER. A copy of the program in the test's folder runs, so that its settings file is
// written there.
class DesignerDBusTest : public AutomationDBusTest {
  protected:
    void SetUp() override {
        QDir().mkpath(path("bin"));
        ASSERT_TRUE(QFile::copy(kDesigner, server()));
        AutomationDBusTest::SetUp();
    }
    QString server() const override { return path("bin/plenvo"); }
};

TEST_F(DesignerDBusTest, ServesTheClassWithoutShowingAWindow) {
    const QJsonObject r = host({"--template", path("ARTIKEL.PLV"), "--second-sink", "--method",
                                "none", "--doc-name", "Filiale 3", "--release"});
    EXPECT_EQ(r["object_path"].toString(), "/PlenvoItf");
    EXPECT_EQ(r["filename_before"].toString(), "");
    EXPECT_EQ(r["docname_before"].toString(), "Plenvo");
    EXPECT_EQ(r["docname_after"].toString(), "Filiale 3");
    EXPECT_EQ(r["second_sink"].toString(),
              "Plenvo.Error: Es ist bereits eine Ereignissenke verbunden.");
}

TEST_F(DesignerDBusTest, EachHostGetsADesignerThatEndsWhenTheHostLeaves) {
    const QJsonObject r = host({"--hosts", "2", "--create-twice", "--leave-without-release"});
    ASSERT_EQ(r["others"].toArray().size(), 1);
    EXPECT_NE(r["pid"].toInteger(), r["others"].toArray()[0].toObject()["pid"].toInteger());
    EXPECT_TRUE(r["create_twice"].toString().startsWith("Plenvo.Error: "));
    // TearDown waits for both designers to end.
}

TEST_F(DesignerDBusTest, UnregisterRemovesTheServiceFile) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", bus.dataHome());
    const QString file = bus.serviceDir() + "/Plenvo.PlenvoItf.service";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Exec=" + QFile::encodeName(server()) + " -AUTOMATION"));
    EXPECT_EQ(runWithEnv(server(), {"-UNREGSERVER"}, env).exitCode, 0);
    EXPECT_FALSE(QFile::exists(file));
}

// The designer program as the server of a host on a machine without X: no DISPLAY and no
// platform named, printing on the default printer of a private CUPS server (skipped where that
// cannot run). The print dialog, which cannot be shown, counts as confirmed.
class HeadlessDesignerTest : public DesignerDBusTest {
  protected:
    void SetUp() override {
        if (const auto reason = cups.start()) GTEST_SKIP() << reason->toStdString();
        QString error;
        ASSERT_TRUE(cups.addPdfPrinter("PlenvoPDF", &error, true)) << error.toStdString();
        DesignerDBusTest::SetUp();
    }
    void busEnvironment(QProcessEnvironment& env) override {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        env.insert("CUPS_SERVER", cups.env().value("CUPS_SERVER"));
    }
    QStringList printed() const {
        QStringList out;
        for (const QString& f : QDir(cups.outDir()).entryList({"*.pdf"}, QDir::Files))
            out << cups.outDir() + "/" + f;
        return out;
    }

    testing::CupsServer cups;
};

TEST_F(HeadlessDesignerTest, PrintsForAPythonHostWithoutADisplay) {
    const QJsonObject r = host({"--template", path("ARTIKEL.PLV"), "--records", "4", "--release"});
    EXPECT_EQ(r["result"].toString(), "ok");
    EXPECT_TRUE(events(r).contains("OnGetEof")) << events(r).join(' ').toStdString();
    // The file is complete once the server counts the job as completed.
    QStringList pdf;
    for (int i = 0; i < 200 && pdf.isEmpty(); ++i) {
        QThread::msleep(100);
        if (cups.lp("lpstat", {"-W", "completed", "-o", "PlenvoPDF"}).out.contains("PlenvoPDF-"))
            pdf = printed();
    }
    ASSERT_EQ(pdf.size(), 1) << cups.errorLog().toStdString();
    EXPECT_EQ(symbols(pdf[0]).join(' ').toStdString(),
              "EAN-13:4000000000013 EAN-13:4000000000020 EAN-13:4000000000037 "
              "EAN-13:4000000000044");
}

}  // namespace
}  // namespace plenvo
