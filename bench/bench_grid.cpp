// The parameter grid: building it for generated catalogues of 500, 1,000 and 2,000 commands
// (3 parameters each, 3 category levels) against the catalogue query and order build that
// feed it, its growth from 1,000 to 2,000 commands, and a step of dragging the caption column
// over 2,000 commands. With --module, inside the workbench
// namespace of scripts/bench.sh: the longest event-loop stall while a full read of the
// 2,000-command catalogue is answered, and the click-to-every-row-coloured time of the
// shipped catalogue against the companion's get of the same device.
//
//   bench_grid [--runs 5]
//   bench_grid --write-catalogue FILE --commands N
//   bench_grid --module IP --catalogue GEN.db --shipped-module IP --shipped Cmdbase.db --cli vireo-cli
#include "bench_common.h"
#include "bench_window.h"

#include "ui/params/uCmdExec.h"
#include "ui/params/uParamGrid.h"

#include "catalogue/uDmSql.h"
#include "support/uIniOpt.h"
#include "support/uRichEditCtrl.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

namespace {

// 10 top categories, 5 below each, 4 below those: commands hang on the 200 leaves.
bool WriteGenerated(const QString &APath, int AiCommands)
{
    QFile::remove(APath);
    const QString conn = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(APath);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec("CREATE TABLE category (catg_name TEXT, catg_own_category TEXT, catg_order INTEGER, "
                          "catg_expand INTEGER, catg_caption TEXT, catg_hint TEXT)")
             && q.exec("CREATE TABLE cmd (cmd_name TEXT, cmd_own_category TEXT, cmd_order INTEGER)")
             && q.exec("CREATE TABLE param (param_name TEXT, param_caption TEXT, param_hint TEXT, param_type TEXT, "
                       "param_optional TEXT, param_def TEXT, param_own_cmd TEXT, param_order INTEGER)");
        db.transaction();
        QStringList leaves;
        for (int t = 0; t < 10 && ok; ++t) {
            const QString top = QStringLiteral("t%1").arg(t);
            ok = q.exec(QStringLiteral("INSERT INTO category VALUES ('%1','Dev',%2,1,'分类%1','')").arg(top).arg(t));
            for (int m = 0; m < 5 && ok; ++m) {
                const QString mid = QStringLiteral("%1_%2").arg(top).arg(m);
                ok = q.exec(QStringLiteral("INSERT INTO category VALUES ('%1','%2',%3,1,'子类%1','')").arg(mid, top).arg(m));
                for (int l = 0; l < 4 && ok; ++l) {
                    const QString leaf = QStringLiteral("%1_%2").arg(mid).arg(l);
                    ok = q.exec(QStringLiteral("INSERT INTO category VALUES ('%1','%2',%3,1,'叶%1','')").arg(leaf, mid).arg(l));
                    leaves << leaf;
                }
            }
        }
        for (int c = 0; c < AiCommands && ok; ++c) {
            const QString cmd = QStringLiteral("C%1").arg(c);
            ok = q.exec(QStringLiteral("INSERT INTO cmd VALUES ('%1','%2',%3)").arg(cmd, leaves.at(c % leaves.size())).arg(c))
                 && q.exec(QStringLiteral("INSERT INTO param VALUES ('a','速率','','TcxComboBoxProperties','1,2,3','2','%1',1)").arg(cmd))
                 && q.exec(QStringLiteral("INSERT INTO param VALUES ('b','模式','','TcxRadioGroupProperties','ON,OFF','ON','%1',2)").arg(cmd))
                 && q.exec(QStringLiteral("INSERT INTO param VALUES ('c','名称','','TcxTextEditProperties','','x','%1',3)").arg(cmd));
        }
        db.commit();
        if (!ok)
            std::fprintf(stderr, "bench_grid: %s\n", qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

// The registry-only transceiver of the build figures.
class TQuietTrx : public TTrx
{
public:
    TDevice *GetCurrentDev() override { return nullptr; }
    void SetCurrentDev(TDevice *) override {}
    TDevices *GetDevices() override { return &FDevices; }
    QString GetDevsRowCaption() override { return TDevices::GetDevsRowCaption(&FDevices); }
    void SetTrxParam(const std::any &) override {}
    bool GetIsActive() override { return true; }
    bool SetIsActive(bool) override { return true; }
    bool Search() override { return true; }
    TRichEditCtrl *CreatLogCtrl(TLogPane *) override { return nullptr; }
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}
};

double Ms(QElapsedTimer &AT)
{
    return AT.nsecsElapsed() / 1e6;
}

int BuildFigures(int AiRuns)
{
    QTemporaryDir dir;
    TQuietTrx trx;
    TDevice *dev = trx.GetDevices()->AddEx("10.0.0.1", "M", "0256C6120001", "V1", TrSocketBinding{});
    TParamGrid grid;
    grid.SetTrx(&trx);
    grid.resize(900, 1000);
    grid.show();
    std::printf("%-9s %12s %12s %8s\n", "commands", "feed ms", "grid ms", "ratio");
    double at1000 = 0, at2000 = 0, dragStep = 0;
    for (int n : {500, 1000, 2000}) {
        const QString path = dir.filePath(QStringLiteral("gen%1.db").arg(n));
        if (!WriteGenerated(path, n))
            return 1;
        TDataModuleSql dm;
        dm.SetDatabase(path);
        grid.SetCatalogue(&dm);
        std::vector<double> feed, build;
        for (int r = 0; r < AiRuns; ++r) {
            // Baseline: the order build and the category query read to the end. The orders
            // come from a data module of their own, opened afresh: the query runs every time
            // (a data module keeps the rows of the file it read).
            TDataModuleSql cold;
            cold.SetDatabase(path);
            QElapsedTimer t;
            t.start();
            cold.DefQueryOrders(dev->Orders());
            int rows = 0;
            for (TDataSet *ds = dm.QueryCatgs(); ds && !ds->Eof(); ds->Next()) {
                QString s;
                qint64 e = 0;
                ds->FieldAsString("catg_name", s);
                ds->FieldAsString("catg_own_category", s);
                ds->FieldAsInteger("catg_expand", e);
                ds->FieldAsString("catg_caption", s);
                ds->FieldAsString("catg_hint", s);
                ++rows;
            }
            feed.push_back(Ms(t));
            // The grid: the build (with its own category query) and the first paint.
            grid.ShowDevParams(nullptr);
            QCoreApplication::processEvents();
            t.restart();
            grid.ShowDevParams(dev);
            grid.viewport()->repaint();
            QCoreApplication::processEvents();
            build.push_back(Ms(t));
            if (rows != 260)
                std::fprintf(stderr, "bench_grid: %d category rows\n", rows);
        }
        const double f = Median(feed), b = Median(build);
        std::printf("%-9d %12.1f %12.1f %8.2f\n", n, f, b, b / f);
        if (n == 2000) {
            // The operator drags the line between the caption and value columns: every step
            // lays the rows out again at the new widths and repaints.
            std::vector<double> steps;
            for (int w = 250; w <= 650; w += 20) {
                QElapsedTimer t;
                t.start();
                grid.SetCaptionWidth(w);
                QCoreApplication::processEvents();
                grid.viewport()->repaint();
                steps.push_back(Ms(t));
            }
            dragStep = Median(steps);
        }
        if (n == 1000)
            at1000 = b;
        if (n == 2000)
            at2000 = b;
        grid.SetCatalogue(nullptr);
        grid.ShowDevParams(nullptr);
    }
    std::printf("growth 1000 -> 2000 commands: %.2fx (goal <= 2.2x)\n", at2000 / at1000);
    std::printf("caption column dragged over 2000 commands: %.1f ms a step\n", dragStep);
    return 0;
}

struct TReadWindow
{
    TDiscardView View;
    TLogPane Pane{&View};
    TRichEditCtrl *Log = new TRichEditCtrl(&Pane, QString());
    TDataModuleSql Dm;
    TIniOpt Opt;
    TUdpTrx Trx;
    TParamGrid Grid;
    TCmdExec Exec{&Grid};
    explicit TReadWindow(const QString &ACatalogue, int AiBatch, int AiDelay)
    {
        Dm.SetDatabase(ACatalogue);
        Opt.SetATMaxSendOrdersCount(AiBatch);
        Opt.SetATSendOrdersDelayMs(AiDelay);
        Exec.SetCatalogue(&Dm);
        Exec.SetIniOpt(&Opt);
        Exec.SetLog(Log);
        Exec.SetTrx(&Trx);
        Trx.CreatLogCtrl(&Pane);
        Grid.resize(900, 1000);
        Grid.show();
    }
    ~TReadWindow() { Exec.SetTrx(nullptr); }
    TDevice *Find(const QString &AsIp)
    {
        auto find = [&]() -> TDevice * {
            for (int i = 0; i < Trx.GetDevices()->Count(); ++i)
                if (Trx.GetDevices()->GetItem(i)->DsIp() == AsIp)
                    return Trx.GetDevices()->GetItem(i);
            return nullptr;
        };
        Trx.Search();
        PumpUntil([&] { return find() != nullptr; }, 5000);
        return find();
    }
    bool AllAnswered()
    {
        bool all = true;
        Grid.Model()->ForEachRow([&](TGridRow *ARow) {
            if (ARow->IsCommand() && Grid.GetCmdRowVisiable(ARow) && ARow->Style == cxStyleWaitQueryResult)
                all = false;
        });
        return all;
    }
};

int NetFigures(const QString &AsIp, const QString &AsGen, const QString &AsShippedIp, const QString &AsShipped,
               const QString &AsCli)
{
    {
        TReadWindow w(AsGen, 10, 20);
        TDevice *dev = w.Find(AsIp);
        if (!dev) {
            std::fprintf(stderr, "bench_grid: module %s not found\n", qPrintable(AsIp));
            return 1;
        }
        TStallMeter meter;
        meter.Start();
        QObject::connect(w.Grid.Model(), &QAbstractItemModel::modelReset, [&] { meter.MarkPhase(); });
        QElapsedTimer t;
        t.start();
        w.Exec.QueryDevParams(dev);
        const bool done = PumpUntil([&] { return w.AllAnswered(); }, 120000);
        meter.Stop();
        std::printf("full read of %d generated commands (10 per packet, 20 ms pause): %.0f ms%s\n"
                    "  longest event-loop stall while the replies are answered %.1f ms (goal <= 100 ms)\n"
                    "  longest stall including the click (orders and grid rebuilt) %.1f ms\n",
                    dev->Orders()->Count(), Ms(t), done ? "" : " (incomplete)", meter.WorstAfterMarkMs(), meter.WorstMs());
    }
    std::vector<double> click, cli;
    for (int r = 0; r < 5; ++r) {
        {
            // Cfg.ini defaults on both sides (one order per packet, 80 ms pause).
            TReadWindow w(AsShipped, 1, 80);
            TDevice *dev = w.Find(AsShippedIp);
            if (!dev)
                return 1;
            QElapsedTimer t;
            t.start();
            w.Exec.QueryDevParams(dev);
            PumpUntil([&] { return w.AllAnswered(); }, 60000);
            click.push_back(Ms(t));
        } // the window's sockets are closed before the companion binds the same port
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(AsCli, {"get", AsShippedIp, "--catalogue", AsShipped});
        p.waitForFinished(60000);
        cli.push_back(Ms(t));
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "bench_grid: companion failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
    }
    std::printf("shipped catalogue, click to every row coloured %.0f ms, companion get %.0f ms (search included): "
                "ratio %.2f (goal <= 1.2)\n",
                Median(click), Median(cli), Median(click) / Median(cli));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addOptions({{"runs", "Runs per size.", "N", "5"},
                  {"write-catalogue", "Write a generated catalogue and stop.", "FILE"},
                  {"commands", "Commands of the generated catalogue.", "N", "2000"},
                  {"module", "Address of a simulated module (network figures).", "IP"},
                  {"catalogue", "Generated catalogue the module serves.", "FILE"},
                  {"shipped", "The shipped catalogue.", "FILE"},
                  {"shipped-module", "Address of a module serving the shipped catalogue.", "IP"},
                  {"cli", "The companion program.", "FILE"}});
    p.process(app);
    if (p.isSet("write-catalogue"))
        return WriteGenerated(p.value("write-catalogue"), p.value("commands").toInt()) ? 0 : 1;
    if (p.isSet("module"))
        return NetFigures(p.value("module"), p.value("catalogue"), p.value("shipped-module"), p.value("shipped"),
                          p.value("cli"));
    return BuildFigures(std::max(1, p.value("runs").toInt()));
}
