// The store layer against a real PostgreSQL server: addresses read as libpq
// reads them, and every wait on the server bounded, its failure told by kind.

#include "book/estimate_book.h"
#include "pg_server.h"
#include "pricelist/price_list.h"
#include "pricelist/price_list_editor.h"
#include "pricelist/price_list_setup.h"
#include "store/database.h"
#include "store/dialect.h"
#include "tcp_relay.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The longest a clerk's action may wait, with room for a loaded machine.
constexpr qint64 BoundMs = 3500;

// A connection of the test's own, as a second counter or the owner's session.
class Session {
public:
    explicit Session(const QString& url)
        : name_(Database::NextConnectionName("test"))
    {
        db_ = Database::AddServer(name_, *Database::ParseServerUrl(url, nullptr));
        if (!db_.open())
            qFatal("%s", qPrintable(db_.lastError().text()));
    }
    ~Session()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlError exec(const QString& statement)
    {
        QSqlQuery query(db_);
        query.exec(statement);
        return query.lastError();
    }
    QString value(const QString& statement)
    {
        QSqlQuery query(db_);
        return query.exec(statement) && query.next() ? query.value(0).toString() : QString();
    }

private:
    QString name_;
    QSqlDatabase db_;
};

// A TCP port that takes connections and never says a word: a hung server, or
// another service on the server's port.
class SilentPort {
public:
    SilentPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            qFatal("no silent port");
        port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The relay's address for the test's database.
QString throughRelay(const QString& url, int serverPort, const TcpRelay& relay)
{
    return QString(url).replace(QStringLiteral(":%1/").arg(serverPort),
                                QStringLiteral(":%1/").arg(relay.port()));
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT

    PgTestServer server_;
    QString url_;

private slots:
    void initTestCase()
    {
        QString problem;
        QVERIFY2(server_.start(&problem), qPrintable(problem));
    }

    void init()
    {
        QString problem;
        url_ = server_.createShopDatabase(&problem);
        QVERIFY2(!url_.isEmpty(), qPrintable(problem));
    }

    void addressesAreReadAsLibpqReadsThem()
    {
        const QString database = url_.section(QLatin1Char('/'), -1);
        // Values with blanks and equals signs reach the server as given.
        // A limit may be made shorter than the program's.
        Session named(url_ + QStringLiteral("?application_name=Ada%27s%20%5CFront%20Counter&"
                                            "options=-c%20statement_timeout%3D1000"));
        QCOMPARE(named.value(QStringLiteral("Show application_name")),
                 QStringLiteral("Ada's \\Front Counter"));
        QCOMPARE(named.value(QStringLiteral("Show statement_timeout")), QStringLiteral("1s"));
        QCOMPARE(named.value(QStringLiteral("Show idle_in_transaction_session_timeout")),
                 QStringLiteral("5s"));
        // Without limits of its own, a session gets the program's.
        Session plain(url_);
        QCOMPARE(plain.value(QStringLiteral("Show statement_timeout")), QStringLiteral("2s"));
        QCOMPARE(plain.value(QStringLiteral("Show lock_timeout")), QStringLiteral("1500ms"));
        QCOMPARE(plain.value(QStringLiteral("Show idle_in_transaction_session_timeout")),
                 QStringLiteral("5s"));
        // The host's address alone, kept as libpq's hostaddr.
        const QString byAddress =
            QStringLiteral("postgresql://locker@/%1?hostaddr=127.0.0.1&port=%2")
                .arg(database)
                .arg(server_.port());
        Session numeric(byAddress);
        QCOMPARE(numeric.value(QStringLiteral("Select inet_server_addr()::text")),
                 QStringLiteral("127.0.0.1/32"));
        QCOMPARE(Database::Described(byAddress),
                 QStringLiteral("database %1 on host 127.0.0.1:%2 (user locker)")
                     .arg(database)
                     .arg(server_.port()));
        // The socket folder as the host, in the address or as ?host=.
        const QString folder = QString::fromUtf8(QUrl::toPercentEncoding(server_.socketFolder()));
        for (const QString& url : {QStringLiteral("postgresql://locker@") + folder +
                                       QStringLiteral(":%1/%2").arg(server_.port()).arg(database),
                                   QStringLiteral("postgresql://locker@/%1?host=%2&port=%3")
                                       .arg(database, server_.socketFolder())
                                       .arg(server_.port())}) {
            const auto address = Database::ParseServerUrl(url, nullptr);
            QVERIFY2(address, qPrintable(url));
            QCOMPARE(address->host, server_.socketFolder());
            Session socket(url);
            QCOMPARE(socket.value(QStringLiteral("Select current_database()")), database);
        }
        // A password anywhere, or a port that is none, is refused; nothing
        // secret is ever shown.
        for (const QString& url :
             {QStringLiteral("postgresql://clerk:secret@office/locker"),
              QStringLiteral("postgresql://clerk@office/locker?password=secret"),
              QStringLiteral("postgresql://clerk@office/locker?sslmode=disable%20password=secret"),
              QStringLiteral("postgresql://clerk@office/locker?options=-c%20x%3D1%20PassWord%20=s"),
              QStringLiteral("postgresql://clerk@office:0/locker"),
              QStringLiteral("postgresql://clerk@office:65536/locker"),
              QStringLiteral("postgresql://clerk@office/locker?port=0"),
              QStringLiteral("postgresql://clerk@office/locker?no_such_setting=1")}) {
            QString problem;
            QVERIFY2(!Database::ParseServerUrl(url, &problem), qPrintable(url));
            QVERIFY(!problem.contains(QLatin1String("secret")));
        }
        // Several hosts are refused wherever they are written, and no limit
        // of the program can be lengthened or switched off.
        for (const QString& url :
             {QStringLiteral("postgresql://clerk@office,backroom/locker"),
              QStringLiteral("postgresql://clerk@/locker?host=office,backroom"),
              QStringLiteral("postgresql://clerk@/locker?hostaddr=10.0.0.1,10.0.0.2"),
              QStringLiteral("postgresql://clerk@office/locker?connect_timeout=0"),
              QStringLiteral("postgresql://clerk@office/locker?connect_timeout=30"),
              QStringLiteral("postgresql://clerk@office/locker?tcp_user_timeout=0"),
              QStringLiteral("postgresql://clerk@office/locker?options=-c%20statement_timeout%3D0"),
              QStringLiteral("postgresql://clerk@office/locker?options=-cstatement_timeout%3D5s"),
              QStringLiteral("postgresql://clerk@office/locker?options=--lock-timeout%3D1min"),
              QStringLiteral("postgresql://clerk@office/"
                             "locker?options=-c%20idle_in_transaction_session_timeout%3D0")}) {
            QString problem;
            QVERIFY2(!Database::ParseServerUrl(url, &problem), qPrintable(url));
            QVERIFY2(!problem.isEmpty(), qPrintable(url));
        }
        QCOMPARE(
            Database::Described(QStringLiteral("postgresql://clerk@office/locker?sslmode=require")),
            QStringLiteral("database locker on host office (user clerk)"));
        QCOMPARE(Database::Described(QStringLiteral("postgresql://clerk@[::1]:20147/locker")),
                 QStringLiteral("database locker on host [::1]:20147 (user clerk)"));
    }

    void failuresComeWithTheirKind()
    {
        Session owner(url_);
        Session counter(url_);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Dialect::Server().kind(counter.exec(QStringLiteral("Select pg_sleep(30)"))),
                 StoreKind::TimedOut);
        QVERIFY(clock.elapsed() < BoundMs);

        QVERIFY(!owner.exec(QStringLiteral("Begin")).isValid());
        QVERIFY(
            !owner.exec(QStringLiteral("Lock Table Charges1 In Access Exclusive Mode")).isValid());
        clock.restart();
        QCOMPARE(Dialect::Server().kind(counter.exec(QStringLiteral("Select * From Charges1"))),
                 StoreKind::Locked);
        QVERIFY(clock.elapsed() < BoundMs);
        owner.exec(QStringLiteral("Rollback"));

        owner.exec(QStringLiteral("Create Role clerk Login"));
        Session clerk(url_.replace(QLatin1String("locker@"), QLatin1String("clerk@")));
        QCOMPARE(Dialect::Server().kind(clerk.exec(QStringLiteral("Select * From Charges1"))),
                 StoreKind::PermissionDenied);
        owner.exec(QStringLiteral("Drop Owned By clerk"));
        owner.exec(QStringLiteral("Drop Role clerk"));
    }

    // Each state the server answers with is told as the kind the counter
    // acts on: a deadlock is a lock held elsewhere, not a failure.
    void everyServerStateHasItsKind_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<StoreKind>("kind");
        const QList<QPair<const char*, StoreKind>> states = {
            {"57014", StoreKind::TimedOut},         {"55P03", StoreKind::Locked},
            {"40P01", StoreKind::Locked},           {"42501", StoreKind::PermissionDenied},
            {"28P01", StoreKind::PermissionDenied}, {"28000", StoreKind::PermissionDenied},
            {"3D000", StoreKind::Missing},          {"42P01", StoreKind::Missing},
            {"53100", StoreKind::DiskFull},         {"25006", StoreKind::ReadOnly},
            {"08006", StoreKind::Unreachable},      {"57P01", StoreKind::Unreachable},
            {"", StoreKind::Unreachable},           {"23505", StoreKind::Failed},
        };
        for (const auto& [state, kind] : states)
            QTest::newRow(*state ? state : "no state") << QString::fromLatin1(state) << kind;
    }
    void everyServerStateHasItsKind()
    {
        QFETCH(QString, state);
        QFETCH(StoreKind, kind);
        const QSqlError error(QStringLiteral("driver"), QStringLiteral("server"),
                              QSqlError::StatementError, state);
        QCOMPARE(Dialect::Server().kind(error), kind);
        // And its words say what to do, never only the server's own.
        QVERIFY(Dialect::Server()
                    .reason(error, QStringLiteral("database locker"), {}, true)
                    .contains(QLatin1String("database locker")));
    }

    void noActionWaitsLongOnTheServer()
    {
        // A price change and a save while other sessions hold what they need.
        Session owner(url_);
        QVERIFY(!owner.exec(QStringLiteral("Begin")).isValid());
        QVERIFY(
            !owner.exec(QStringLiteral("Lock Table Charges1 In Access Exclusive Mode")).isValid());
        QVERIFY(!owner.exec(QStringLiteral("Select pg_advisory_lock(7362201)")).isValid());
        PriceList prices(url_);
        QElapsedTimer clock;
        clock.start();
        prices.open();
        const SaveResult added =
            prices.addItem(QStringLiteral("Jerky"), 4, QStringLiteral("Sausage"));
        QVERIFY(!added.saved);
        QVERIFY(clock.elapsed() < 2 * BoundMs);
        EstimateBook book(url_);
        EstimateRecord record;
        record.customer = QStringLiteral("Anna");
        record.quoteState = QStringLiteral("x");
        clock.restart();
        QVERIFY(!book.save(record).done);
        QVERIFY(clock.elapsed() < BoundMs);
        QCOMPARE(record.number, 0);
        owner.exec(QStringLiteral("Rollback"));
        owner.exec(QStringLiteral("Select pg_advisory_unlock_all()"));
        QVERIFY(book.save(record).done);

        // A port that takes the connection and never answers.
        SilentPort silent;
        PriceList hung(
            QStringLiteral("postgresql://locker@127.0.0.1:%1/locker").arg(silent.port()));
        clock.restart();
        QCOMPARE(hung.open(), PriceList::OpenResult::Unreachable);
        QVERIFY2(clock.elapsed() < BoundMs, qPrintable(QString::number(clock.elapsed())));
        // The next lookups do not try again at once: the pause after a failed
        // attempt counts from its end.
        clock.restart();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(hung.lookupCost(QStringLiteral("Kill Beef")).status,
                     CostLookup::Status::Failed);
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    }

    void aNewNameWaitsForAnotherSessionsChange()
    {
        // Another session adds the name and has not committed yet: a change
        // here waits for it (and gives up at the lock's limit) rather than
        // adding the name a second time.
        Session other(url_);
        QVERIFY(!other.exec(QStringLiteral("Begin")).isValid());
        QVERIFY(!other
                     .exec(QStringLiteral("Insert Into Charges1 (Item, Cost, Category) Values "
                                          "('Jerky', 4, 'Sausage')"))
                     .isValid());
        PriceListEditor editor(url_);
        QCOMPARE(editor.open(), PriceList::OpenResult::Opened);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!editor.setCost(QStringLiteral("Jerky"), QStringLiteral("5")).done);
        QVERIFY(clock.elapsed() < BoundMs);
        QVERIFY(!other.exec(QStringLiteral("Commit")).isValid());
        QCOMPARE(other.value(QStringLiteral("Select count(*) From Charges1 Where Item = 'Jerky'")),
                 QStringLiteral("1"));
    }

    void costsOnTheServerAreExact()
    {
        // A price list made by an earlier version: costs as binary fractions.
        QString problem;
        const QString url = server_.createDatabase(&problem);
        QVERIFY2(!url.isEmpty(), qPrintable(problem));
        {
            Session owner(url);
            QVERIFY(!owner
                         .exec(QStringLiteral("Create Table Charges1 (Item Text, Cost Double "
                                              "Precision, Category Text, rowid Bigint Generated "
                                              "By Default As Identity Primary Key)"))
                         .isValid());
            QVERIFY(!owner
                         .exec(QStringLiteral("Insert Into Charges1 (Item, Cost, Category) "
                                              "Values ('Jerky', 19.99, 'Sausage')"))
                         .isValid());
        }
        bool upgraded = false;
        QVERIFY(PriceListSetup::CreatePriceTable(url, &upgraded).done());
        QVERIFY(upgraded);
        QVERIFY(!PriceListSetup::CreatePriceTable(url, &upgraded).done()); // made exact once
        QVERIFY(!upgraded);
        Session owner(url);
        QCOMPARE(owner.value(QStringLiteral("Select Cost::text From Charges1")),
                 QStringLiteral("19.99"));

        PriceListEditor editor(url);
        QCOMPARE(editor.open(), PriceList::OpenResult::Opened);
        QVERIFY(editor.setCost(QStringLiteral("Jerky"), QStringLiteral("0.55")).done);
        QCOMPARE(owner.value(QStringLiteral("Select Cost::text From Charges1")),
                 QStringLiteral("0.55"));
        PriceList prices(url);
        QCOMPARE(prices.open(), PriceList::OpenResult::Opened);
        QCOMPARE(prices.lookupCost(QStringLiteral("Jerky")).cost, 0.55);
    }

    void aServerGoneIsFoundWithoutAskingIt()
    {
        PriceList prices(url_);
        QCOMPARE(prices.open(), PriceList::OpenResult::Opened);
        QCOMPARE(prices.lookupCost(QStringLiteral("Kill Beef")).status,
                 CostLookup::Status::Missing);
        QString problem;
        QVERIFY2(server_.stop(&problem), qPrintable(problem));
        QTRY_VERIFY(!prices.connectWhenAnswering());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(prices.lookupCost(QStringLiteral("Kill Beef")).status, CostLookup::Status::Failed);
        QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(server_.start(&problem), qPrintable(problem));
        QTRY_VERIFY_WITH_TIMEOUT(prices.connectWhenAnswering(), 10000);
        QCOMPARE(prices.lookupCost(QStringLiteral("Kill Beef")).status,
                 CostLookup::Status::Missing);
    }

    void aDeadCountersLockIsFreedByTheServer()
    {
        // A counter's link dies in the middle of a save: the server still
        // sees its session, idle inside the transaction that holds the
        // book's lock, and ends it within its idle limit.
        TcpRelay relay(server_.port());
        Session dying(throughRelay(url_, server_.port(), relay));
        QVERIFY(!dying.exec(QStringLiteral("Begin")).isValid());
        QVERIFY(!dying.exec(QStringLiteral("Select pg_advisory_xact_lock(7362201)")).isValid());
        QVERIFY(!dying.exec(QStringLiteral("Lock Table Charges1 In Share Row Exclusive Mode"))
                     .isValid());
        relay.setMode(TcpRelay::Mode::Silent);
        EstimateBook book(url_);
        EstimateRecord record;
        record.customer = QStringLiteral("Anna");
        record.quoteState = QStringLiteral("x");
        QVERIFY(!book.save(record).done);
        // Within three times the server's limit of 5 s, for a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(book.save(record).done, 15000);
        PriceList prices(url_);
        prices.open();
        QVERIFY(prices.addItem(QStringLiteral("Jerky"), 4, QStringLiteral("Sausage")).saved);
    }

    void aSaveWhoseReplyIsLostIsToldAsItWent()
    {
        TcpRelay relay(server_.port());
        EstimateBook book(throughRelay(url_, server_.port(), relay));
        EstimateBook direct(url_);
        EstimateRecord record;
        record.customer = QStringLiteral("Anna");
        record.quoteState = QStringLiteral("x");
        QString problem;

        // The commit's reply lost: asked again, and told as saved.
        relay.setMode(TcpRelay::Mode::LoseRepliesAfterCommit);
        QElapsedTimer clock;
        clock.start();
        BookResult saved = book.save(record);
        QVERIFY2(saved.done, qPrintable(saved.problem));
        QVERIFY(clock.elapsed() < 2 * BoundMs);
        QCOMPARE(record.number, 1);
        record.note = QStringLiteral("changed");
        saved = book.save(record);
        QVERIFY2(saved.done, qPrintable(saved.problem));
        QCOMPARE(record.revision, 2);

        // Nothing answers after the commit: not told as saved, and saved
        // again once the server answers, never twice nor as a conflict.
        relay.setMode(TcpRelay::Mode::SilentAfterCommit);
        EstimateRecord bob;
        bob.customer = QStringLiteral("Bob");
        bob.quoteState = QStringLiteral("x");
        saved = book.save(bob);
        QVERIFY(!saved.done);
        QVERIFY(saved.mayBeSaved);
        QVERIFY2(saved.problem.startsWith(QLatin1String("The estimate may have been saved")),
                 qPrintable(saved.problem));
        QVERIFY(!bob.saveKey.isEmpty());
        // Told again once the server answers: kept, under its number.
        EstimateRecord told = bob;
        QVERIFY(book.settle(told).mayBeSaved); // the link still holds the answers
        relay.setMode(TcpRelay::Mode::Forward);
        QTRY_VERIFY_WITH_TIMEOUT(book.settle(told).done, 10000);
        QCOMPARE(told.number, 2);
        QVERIFY(told.saveKey.isEmpty());
        EstimateRecord never;
        never.customer = QStringLiteral("Cy");
        never.saveKey = QStringLiteral("never-sent");
        const BookResult notKept = book.settle(never);
        QVERIFY(!notKept.done && !notKept.mayBeSaved);
        QVERIFY2(notKept.problem.contains(QLatin1String("was not saved")),
                 qPrintable(notKept.problem));

        record.note = QStringLiteral("changed again");
        relay.setMode(TcpRelay::Mode::SilentAfterCommit);
        QVERIFY(!book.save(record).done);
        // Out of reach until a probe finds the server answering: then
        // saved, once.
        relay.setMode(TcpRelay::Mode::Forward);
        QTRY_VERIFY_WITH_TIMEOUT(book.save(bob).done, 10000);
        saved = book.save(record);
        QVERIFY2(saved.done, qPrintable(saved.problem));
        QCOMPARE(direct.list(QString(), &problem).size(), 2);
        QCOMPARE(direct.open(1, &problem)->note, QStringLiteral("changed again"));
    }

    void aPriceChangeIsCutAtTheLimitAndToldAsItWent()
    {
        TcpRelay relay(server_.port());
        PriceListEditor editor(throughRelay(url_, server_.port(), relay));
        QCOMPARE(editor.open(), PriceList::OpenResult::Opened);
        PriceList direct(url_);
        QCOMPARE(direct.open(), PriceList::OpenResult::Opened);

        // A link that holds the statements: cut at the limit, nothing kept.
        relay.setMode(TcpRelay::Mode::Silent);
        QElapsedTimer clock;
        clock.start();
        EditResult set =
            editor.setCost(QStringLiteral("Jerky"), QStringLiteral("4"), QStringLiteral("Sausage"));
        QVERIFY2(clock.elapsed() < BoundMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!set.done);
        QVERIFY(!set.mayBeSaved);
        QVERIFY2(set.problem.contains(QLatin1String("Nothing was changed")),
                 qPrintable(set.problem));

        // The answer to the commit lost: cut at the limit, the server asked
        // on a connection of its own, and the change told as kept.
        const auto through = [&] {
            relay.setMode(TcpRelay::Mode::Forward);
            auto editor =
                std::make_unique<PriceListEditor>(throughRelay(url_, server_.port(), relay));
            if (editor->open() != PriceList::OpenResult::Opened)
                qFatal("the price list did not open through the relay");
            return editor;
        };
        std::unique_ptr<PriceListEditor> window = through();
        relay.setMode(TcpRelay::Mode::LoseRepliesAfterCommit);
        clock.restart();
        set = window->setCost(QStringLiteral("Jerky"), QStringLiteral("4"),
                              QStringLiteral("Sausage"));
        QVERIFY2(clock.elapsed() < BoundMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(set.done, qPrintable(set.problem));
        QTRY_COMPARE(direct.lookupCost(QStringLiteral("Jerky")).cost, 4.0);
        // It answered: not out of reach, connected again at the next use.
        QVERIFY(window->setCost(QStringLiteral("Jerky"), QStringLiteral("4.5")).done);

        // Nothing passes once the commit is sent: told that it may have been
        // kept; once the server answers, that it was.
        window = through();
        relay.setMode(TcpRelay::Mode::SilentAfterCommit);
        set = window->setCost(QStringLiteral("Jerky"), QStringLiteral("5"));
        QVERIFY(!set.done);
        QVERIFY2(set.mayBeSaved && set.problem.contains(QLatin1String("may have been kept")),
                 qPrintable(set.problem));
        QCOMPARE(window->settleLostChange(), Kept::NotKnown);
        QVERIFY(window->waitsForLostChange());
        relay.setMode(TcpRelay::Mode::Forward);
        // (Each answer is told once: the wait keeps the first that is known.)
        Kept told = Kept::NotKnown;
        const auto tell = [&] {
            if (told == Kept::NotKnown)
                told = window->settleLostChange();
            return told;
        };
        QTRY_VERIFY_WITH_TIMEOUT(tell() != Kept::NotKnown, 10000);
        QCOMPARE(told, Kept::Yes);
        QVERIFY(!window->waitsForLostChange()); // told once
        QTRY_COMPARE(direct.lookupCost(QStringLiteral("Jerky")).cost, 5.0);

        // The commit lost on its way: the server ends the change within its
        // idle limit, and it is told as not kept.
        window = through();
        relay.setMode(TcpRelay::Mode::SilentBeforeCommit);
        set = window->setCost(QStringLiteral("Jerky"), QStringLiteral("6"));
        QVERIFY(set.mayBeSaved);
        relay.setMode(TcpRelay::Mode::Forward);
        told = Kept::NotKnown;
        QTRY_VERIFY_WITH_TIMEOUT(tell() != Kept::NotKnown, 15000);
        QCOMPARE(told, Kept::No);
        QCOMPARE(direct.lookupCost(QStringLiteral("Jerky")).cost, 5.0);
    }

    void aSilentLinkIsCutAtTheLimit()
    {
        TcpRelay relay(server_.port());
        const QString through = throughRelay(url_, server_.port(), relay);
        PriceList prices(through);
        QCOMPARE(prices.open(), PriceList::OpenResult::Opened);
        PriceList writer(through);
        QCOMPARE(writer.open(), PriceList::OpenResult::Opened);
        QCOMPARE(prices.lookupCost(QStringLiteral("Kill Beef")).status,
                 CostLookup::Status::Missing);
        EstimateBook book(through);
        QString problem;
        book.list(QString(), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        relay.setMode(TcpRelay::Mode::Silent);
        QTest::qWait(50);
        // Lookups ask the server nothing: the prices are held here.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(prices.lookupCost(QStringLiteral("Kill Pork")).status,
                 CostLookup::Status::Missing);
        QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
        // Reading the whole list does, and is cut at the limit; the server is
        // out of reach then, and nothing more is asked of it.
        clock.restart();
        prices.entries(&problem);
        QVERIFY(!problem.isEmpty());
        QVERIFY2(clock.elapsed() < BoundMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(prices.outOfReach());
        clock.restart();
        QVERIFY(!prices.addItem(QStringLiteral("Kill Pork"), 20, QStringLiteral("Kill")).saved);
        QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
        // So does a change, cut at the limit likewise.
        clock.restart();
        QVERIFY(!writer.addItem(QStringLiteral("Kill Pork"), 20, QStringLiteral("Kill")).saved);
        QVERIFY2(clock.elapsed() < BoundMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(writer.outOfReach());
        clock.restart();
        QCOMPARE(prices.lookupCost(QStringLiteral("Kill Pork")).status, CostLookup::Status::Failed);
        QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
        clock.restart();
        QVERIFY(book.list(QString(), &problem).isEmpty());
        QVERIFY(!problem.isEmpty());
        QVERIFY2(clock.elapsed() < BoundMs, qPrintable(QString::number(clock.elapsed())));
        // The search's next keys ask the server nothing: told at once.
        clock.restart();
        for (const QString& typed : {QStringLiteral("s"), QStringLiteral("sm"),
                                     QStringLiteral("smi"), QStringLiteral("smit")}) {
            QVERIFY(book.list(typed, &problem).isEmpty());
            QVERIFY2(problem.contains(QLatin1String("did not answer")), qPrintable(problem));
        }
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));

        // The link back: both find the server again.
        relay.setMode(TcpRelay::Mode::Forward);
        QTRY_COMPARE_WITH_TIMEOUT(prices.lookupCost(QStringLiteral("Kill Pork")).status,
                                  CostLookup::Status::Missing, 10000);
        QVERIFY(prices.addItem(QStringLiteral("Kill Pork"), 20, QStringLiteral("Kill")).saved);
        QTRY_COMPARE(prices.lookupCost(QStringLiteral("Kill Pork")).cost, 20.0);
        EstimateRecord record;
        record.customer = QStringLiteral("Anna");
        record.quoteState = QStringLiteral("x");
        QTRY_VERIFY_WITH_TIMEOUT(book.save(record).done, 10000);
        QCOMPARE(book.list(QStringLiteral("ann"), &problem).size(), 1);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
