// The Data page's rows going out and coming back in order: Copy and Copy with
// headings (tab-separated, what spreadsheets paste), Export to a CSV file
// (read back by a CSV reader; Cancel and failures leave no file), and Sort by
// a heading (the data source's ORDER BY for the page's table, the rows listed
// for the user's own statement).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "framework/odbc/TextUtil.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/QtText.h"
#include "framework/ui/RowText.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/FileFaults.h"
#include "tests/common/ScopedPolicy.h"
#include "tests/data/DataTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// "Ødegård ✓" in UTF-8.
const std::string kNonAscii =
    "\xC3\x98"
    "deg"
    "\xC3\xA5"
    "rd \xE2\x9C\x93";

// A CSV file's records as RFC 4180 reads them; an unquoted empty field is
// nothing (NULL), a quoted one the empty text.
using CsvRecords = std::vector<std::vector<std::optional<std::string>>>;

CsvRecords ReadCsv(const std::string& bytes) {
    CsvRecords records;
    std::vector<std::optional<std::string>> record;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::optional<std::string> field;
        if (bytes[i] == '"') {
            std::string text;
            ++i;
            while (i < bytes.size()) {
                if (bytes[i] == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                    text += '"';
                    i += 2;
                } else if (bytes[i] == '"') {
                    ++i;
                    break;
                } else {
                    text += bytes[i++];
                }
            }
            field = text;
        } else {
            std::string text;
            while (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\r') {
                text += bytes[i++];
            }
            if (!text.empty()) {
                field = text;
            }
        }
        record.push_back(field);
        if (i < bytes.size() && bytes[i] == ',') {
            ++i;
            continue;
        }
        // A record ends with CRLF.
        EXPECT_TRUE(i + 1 < bytes.size() + 1 && bytes.compare(i, 2, "\r\n") == 0) << "at " << i;
        i += 2;
        records.push_back(std::move(record));
        record.clear();
    }
    return records;
}

std::string FileBytes(const std::string& path) {
    QFile file(ToQ(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

class RowsOut : public DataPageTest {
protected:
    void SetUp() override {
        DataPageTest::SetUp();
        // Shown, so that clicks and keys reach the list as the user's do.
        m_host.resize(700, 450);
        m_page.show();
        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    }
    // The rows of the mixed table: tabs, line breaks, quotes, NULL, an empty
    // text and text beyond ASCII.
    void MakeMixedTable() {
        Raw().Exec("CREATE TABLE mixed (id INTEGER, name VARCHAR(40), note VARCHAR(40))");
        Raw().Exec("INSERT INTO mixed VALUES (1, 'tab\there', 'line1\nline2')");
        Raw().Exec("INSERT INTO mixed VALUES (2, NULL, '" + kNonAscii + "')");
        Raw().Exec("INSERT INTO mixed VALUES (3, '', 'say \"hi\", twice')");
        Raw().Exec("INSERT INTO mixed VALUES (4, 'plain', 'x')");
        Choose("mixed");
        ASSERT_EQ(RowCount(), 4);
    }
    std::vector<std::string> Column(int nColumn) {
        WaitListed(m_page);
        std::vector<std::string> cells;
        for (int r = 0; r < m_page.GetRowModel().GetRowCount(); ++r) {
            cells.push_back(m_page.GetRowModel().GetCellText(r, nColumn));
        }
        return cells;
    }
    void ClickHeading(int nColumn) {
        QHeaderView* pHeadings = m_page.GetRowList().horizontalHeader();
        const int x =
            pHeadings->sectionViewportPosition(nColumn) + pHeadings->sectionSize(nColumn) / 2;
        QTest::mouseClick(pHeadings->viewport(), Qt::LeftButton, {},
                          QPoint(x, pHeadings->height() / 2));
        WaitListed(m_page);
    }
    // The indicator the headings show: its column, -1 when none shows.
    int IndicatorColumn() const {
        const QHeaderView* pHeadings = m_page.GetRowList().horizontalHeader();
        return pHeadings->isSortIndicatorShown() ? pHeadings->sortIndicatorSection() : -1;
    }
    Qt::SortOrder IndicatorOrder() const {
        return m_page.GetRowList().horizontalHeader()->sortIndicatorOrder();
    }
    // Export through the page as the user does it: the save dialog answered
    // with the path (nothing: cancelled).
    void Export(const std::optional<std::string>& path) {
        CModalScript script;
        script.Then([&](QDialog& d) {
            auto& files = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
            if (!path) {
                return int(QDialog::Rejected);
            }
            files.selectFile(ToQ(*path));
            return int(QDialog::Accepted);
        });
        m_page.OnExportRows();
        EXPECT_EQ(script.Runs(), 1u);
    }

    CTempFolder m_folder;
};

class RowsOutSQLite : public RowsOut {};

}  // namespace

// Copy and Copy with headings: the highlighted rows, tab-separated in the
// columns' shown order; a text with a tab, a line break or a quote quoted so
// that a spreadsheet pastes it into one cell; NULL an empty field.
TEST_P(RowsOut, CopyTheHighlightedRowsWithAndWithoutHeadings) {
    MakeMixedTable();
    CRowListView& list = m_page.GetRowList();
    SelectOnly(2);
    list.SetRowSelected(0, true);
    list.SetRowSelected(1, true);
    list.setFocus();
    QApplication::clipboard()->clear();

    // Ctrl+C in the list, as the user types it.
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    const std::string rows =
        "1\t\"tab\there\"\t\"line1\nline2\"\n"
        "2\t\t" +
        kNonAscii +
        "\n"
        "3\t\t\"say \"\"hi\"\", twice\"\n";
    EXPECT_EQ(FromQ(QApplication::clipboard()->text()), rows);

    // Copy with headings, from the list's context menu entry.
    QAction* pWithHeadings = GetCopyAction(list, true);
    ASSERT_NE(pWithHeadings, nullptr);
    EXPECT_TRUE(list.actions().contains(pWithHeadings));
    EXPECT_EQ(list.contextMenuPolicy(), Qt::ActionsContextMenu);
    pWithHeadings->trigger();
    EXPECT_EQ(FromQ(QApplication::clipboard()->text()), "id\tname\tnote\n" + rows);

    // The columns in the order shown: the user moved "note" first.
    list.horizontalHeader()->setSectionsMovable(true);
    list.horizontalHeader()->moveSection(2, 0);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(FromQ(QApplication::clipboard()->text()),
              "note\tid\tname\n"
              "\"line1\nline2\"\t1\t\"tab\there\"\n" +
                  kNonAscii +
                  "\t2\t\n"
                  "\"say \"\"hi\"\", twice\"\t3\t\n");

    // Ctrl+C in the statement box stays the box's own.
    QWidget* pBox = m_page.GetDlgItem(IDC_SELECT);
    SetBox("SELECT 42");
    pBox->setFocus();
    QTest::keyClick(pBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pBox, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(FromQ(QApplication::clipboard()->text()), "SELECT 42");
}

// Export: every row listed, read back by a CSV reader as it was listed (NULL
// apart from the empty text, quotes, commas, line breaks, UTF-8); with rows
// highlighted, the user's answer decides whether only those go.
TEST_P(RowsOut, ExportWritesTheRowsAsCsvThatReadsBack) {
    MakeMixedTable();
    const std::string path = m_folder.File("mixed.csv");
    CScriptedMessages messages;
    Export(path);
    EXPECT_EQ(messages.Count(), 0u);
    const std::string bytes = FileBytes(path);
    const CsvRecords expected = {
        {"id", "name", "note"},
        {"1", "tab\there", "line1\nline2"},
        {"2", std::nullopt, kNonAscii},
        {"3", "", "say \"hi\", twice"},
        {"4", "plain", "x"},
    };
    EXPECT_EQ(ReadCsv(bytes), expected) << bytes;
    EXPECT_NE(bytes.find("\r\n2,,"), std::string::npos) << "NULL is an empty field";
    EXPECT_NE(bytes.find("\r\n3,\"\","), std::string::npos) << "an empty text is \"\"";
    EXPECT_NE(m_page.GetListingStatus().find("4 rows exported to mixed.csv"), std::string::npos);

    // Two rows highlighted: Yes exports only those (in the order shown), No all.
    SelectOnly(3);
    m_page.GetRowList().SetRowSelected(1, true);
    messages.Answer(MsgResult::Yes);
    Export(m_folder.File("two.csv"));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(ReadCsv(FileBytes(m_folder.File("two.csv"))),
              (CsvRecords{expected[0], expected[2], expected[4]}));
    messages.Answer(MsgResult::No);
    Export(m_folder.File("all.csv"));
    EXPECT_EQ(ReadCsv(FileBytes(m_folder.File("all.csv"))), expected);
    // Cancel, at the question or in the save dialog, writes nothing.
    messages.Answer(MsgResult::Cancel);
    m_page.OnExportRows();
    EXPECT_EQ(messages.PendingAnswers(), 0u);
    m_page.GetRowList().clearSelection();
    Export(std::nullopt);  // nothing highlighted, nothing asked: the dialog is cancelled
    EXPECT_EQ(QDir(ToQ(m_folder.Path())).entryList(QDir::Files).size(), 3);
}

// Export of a large listing shows its progress; Cancel leaves no file (and
// an existing one as it was), and so does a file that cannot be written.
TEST_P(RowsOutSQLite, ExportCancelledOrFailedLeavesNoFile) {
    // Some hundred kilobytes: the file is written in several blocks.
    Raw().Exec("CREATE TABLE big (id INTEGER, word VARCHAR(200))");
    const std::string filler(100, 'w');
    for (int chunk = 0; chunk < 6; ++chunk) {
        std::string insert = "INSERT INTO big VALUES ";
        for (int i = 0; i < 500; ++i) {
            const int n = chunk * 500 + i;
            insert += (i > 0 ? ", (" : "(") + std::to_string(n) + ", 'word " + std::to_string(n) +
                      filler + "')";
        }
        Raw().Exec(insert);
    }
    Choose("big");
    ASSERT_EQ(RowCount(), 3000);

    int nUpdates = 0;
    ScopedPolicy<CDataPage::CExportPolicy, &CDataPage::SetExportPolicy> policy(
        {std::chrono::milliseconds(0), [&](QProgressDialog& progress) {
             ++nUpdates;
             EXPECT_TRUE(progress.isVisible());
             EXPECT_EQ(progress.maximum(), 3000);
             EXPECT_GT(progress.value(), 0);
             if (nUpdates == 2) {
                 QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
             }
         }});
    CScriptedMessages messages;
    const std::string fresh = m_folder.File("fresh.csv");
    Export(fresh);
    EXPECT_EQ(nUpdates, 2);
    EXPECT_FALSE(QFile::exists(ToQ(fresh)));
    EXPECT_NE(m_page.GetListingStatus().find("no file was written"), std::string::npos);

    const std::string kept = m_folder.File("kept.csv");
    {
        QFile file(ToQ(kept));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("what was there\n");
    }
    nUpdates = 0;
    Export(kept);
    EXPECT_EQ(FileBytes(kept), "what was there\n");
    // Nothing else is left in the folder (no half-written temporary file).
    EXPECT_EQ(QDir(ToQ(m_folder.Path())).entryList(QDir::Files), QStringList{"kept.csv"});
    EXPECT_EQ(messages.Count(), 0u);

    // A folder that is not there: the failure is said, no file is made.
    policy.Restore();
    Export(m_folder.File("no such folder/rows.csv"));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().icon, MsgIcon::Exclamation);
    EXPECT_NE(messages.Last().text.find("No file was written"), std::string::npos);
    EXPECT_EQ(QDir(ToQ(m_folder.Path())).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"kept.csv"});

    // Without Cancel the whole listing is written.
    Export(fresh);
    EXPECT_EQ(ReadCsv(FileBytes(fresh)).size(), 3001u);
}

// Sort on the page's table: a click on a heading lists the table again with
// ORDER BY on that column, quoted as one name however it reads; again, DESC.
// The rows are still the table's own: Delete record deletes the row
// highlighted among them, and nothing else is touched.
TEST_P(RowsOut, SortingTheTableListsItAgainOrderedByTheQuotedColumn) {
    const std::string table = "SELECT 1; DROP TABLE victim";
    Raw().Exec("CREATE TABLE victim (id INTEGER PRIMARY KEY, v VARCHAR(10))");
    Raw().Exec("INSERT INTO victim VALUES (1, 'keep')");
    Raw().Exec("CREATE TABLE " + Q(table) + " (id INTEGER PRIMARY KEY, " + Q("order") +
               " INTEGER, " + Q("Mixed Name") + " VARCHAR(20), " + Q("q\"uote") + " INTEGER)");
    for (const char* row : {"(1, 30, 'b', 5)", "(2, 10, 'C', 7)", "(3, 20, 'a', 6)"}) {
        Raw().Exec("INSERT INTO " + Q(table) + " VALUES " + std::string(row));
    }
    Choose(table);
    const std::string all = "SELECT * FROM " + ListedSql(table);
    EXPECT_EQ(IndicatorColumn(), -1);

    // NULL first ascending and last descending: PostgreSQL sorts NULL last
    // ascending, SQLite's driver says NULL comes first either way.
    const std::string asc = GetEngine() == Engine::PostgreSQL ? " NULLS FIRST" : "";
    const std::string desc = GetEngine() == Engine::MariaDB ? " DESC" : " DESC NULLS LAST";
    const struct {
        int nColumn;
        std::string orderBy;
        std::vector<std::string> ids;
        Qt::SortOrder order;
    } clicks[] = {
        {1, " ORDER BY " + Q("order") + asc, {"2", "3", "1"}, Qt::AscendingOrder},
        {1, " ORDER BY " + Q("order") + desc, {"1", "3", "2"}, Qt::DescendingOrder},
        {3, " ORDER BY " + Q("q\"uote") + asc, {"1", "3", "2"}, Qt::AscendingOrder},
        {0,
         " ORDER BY " + Q("id") + asc,
         {"1", "2", "3"},
         Qt::AscendingOrder},  // quoted, though plain
        {0, " ORDER BY " + Q("id") + desc, {"3", "2", "1"}, Qt::DescendingOrder},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.orderBy);
        ScopedStatementLog log;
        ClickHeading(click.nColumn);
        ASSERT_FALSE(log.Statements().empty());
        EXPECT_EQ(log.Statements().back(), all + click.orderBy);
        EXPECT_EQ(Column(0), click.ids);
        EXPECT_EQ(IndicatorColumn(), click.nColumn);
        EXPECT_EQ(IndicatorOrder(), click.order);
        EXPECT_EQ(Box(), all + click.orderBy);
        EXPECT_TRUE(m_page.IsListedTable());
    }

    // Sorted by "order" ascending, the first row (id 2) is deleted, and the
    // table is listed again in the same order.
    ClickHeading(1);
    ASSERT_EQ(Column(0), (std::vector<std::string>{"2", "3", "1"}));
    CScriptedMessages messages;
    messages.Answer(MsgResult::Yes);
    SelectOnly(0);
    m_page.GetRowList().setFocus();
    QTest::keyClick(&m_page.GetRowList(), Qt::Key_Delete);  // the Delete key does what Delete does
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(Raw().Query("SELECT id FROM " + Q(table) + " ORDER BY id"), (Rows{{"1"}, {"3"}}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"3", "1"}));
    EXPECT_EQ(IndicatorColumn(), 1);
    EXPECT_EQ(Raw().Query("SELECT id, v FROM victim"), (Rows{{"1", "keep"}}));

    // Apply of another statement lists without the sort.
    SetBox(all);
    m_page.OnApply();
    WaitListed(m_page);
    EXPECT_EQ(IndicatorColumn(), -1);
}

// Sort on the user's own statement: the rows listed are sorted where they
// are (nothing is sent): numbers by value, texts by their letters, NULL
// first (last, descending); they stay sorted when listed again (F5).
TEST_P(RowsOut, SortingAStatementsRowsSortsTheRowsListed) {
    Raw().Exec("CREATE TABLE nums (id INTEGER, name VARCHAR(10), score INTEGER, ratio REAL)");
    for (const char* row : {"(1, 'b', 10, 0.5)", "(2, NULL, 9, -1.5)", "(3, 'A', 2, 10)",
                            "(4, 'c', NULL, 2.25)", "(5, '', 100, NULL)"}) {
        Raw().Exec("INSERT INTO nums VALUES " + std::string(row));
    }
    Choose("nums");
    SetBox("SELECT id, name, score, ratio FROM nums WHERE id > 0");
    m_page.OnApply();
    ASSERT_EQ(RowCount(), 5);

    const struct {
        int nColumn;
        std::vector<std::string> ids;
        Qt::SortOrder order;
    } clicks[] = {
        {2, {"4", "3", "2", "1", "5"}, Qt::AscendingOrder},   // 2 < 9 < 10 < 100: by value
        {2, {"5", "1", "2", "3", "4"}, Qt::DescendingOrder},  // NULL last
        {1, {"2", "5", "3", "1", "4"}, Qt::AscendingOrder},   // NULL, '', A, b, c
        {3, {"5", "2", "1", "4", "3"}, Qt::AscendingOrder},   // -1.5 < 0.5 < 2.25 < 10
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.nColumn);
        ScopedStatementLog log;
        ClickHeading(click.nColumn);
        EXPECT_TRUE(log.Statements().empty());
        EXPECT_EQ(Column(0), click.ids);
        EXPECT_EQ(IndicatorColumn(), click.nColumn);
        EXPECT_EQ(IndicatorOrder(), click.order);
    }
    // A NULL stays NULL wherever it is sorted to.
    EXPECT_TRUE(m_page.GetRowModel().IsCellNull(0, 3));

    // Listed again, the rows come sorted again.
    Raw().Exec("INSERT INTO nums VALUES (6, 'd', 1, -7)");
    m_page.OnRefresh();
    WaitListed(m_page);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"5", "6", "2", "1", "4", "3"}));
    EXPECT_EQ(IndicatorColumn(), 3);
}

// Export to a disk that fills up (or fails to take the data): the file that
// was there stays byte for byte, no new or half-written file is left, and the
// user is told the system's reason, never that the rows were exported.
TEST_P(RowsOutSQLite, ExportThatCannotBeWrittenLeavesTheOldFileAndSaysWhy) {
    MakeMixedTable();
    const std::string old = "id,name\r\n1,what was there\r\n";
    const struct {
        const char* function;
        int nErrno;
    } faults[] = {{"write", ENOSPC}, {"fsync", ENOSPC}, {"fsync", EIO}, {"close", ENOSPC}};
    for (const auto& fault : faults) {
        for (const bool bExisting : {true, false}) {
            SCOPED_TRACE(std::string(fault.function) + ": " + std::strerror(fault.nErrno) +
                         (bExisting ? ", replacing keep.csv" : ", a new keep.csv"));
            CTempFolder folder;
            const std::string path = folder.File("keep.csv");
            if (bExisting) {
                QFile file(ToQ(path));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(old.c_str());
            }
            CScriptedMessages messages;
            {
                ScopedFileFault full(
                    fault.function, fault.nErrno,
                    {.skip = 0, .times = 1, .pathPart = "keep.csv", .shortWrite = 0});
                Export(path);
                EXPECT_EQ(full.Failed(), 1);
            }
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.Last().icon, MsgIcon::Exclamation);
            EXPECT_NE(messages.Last().text.find(std::strerror(fault.nErrno)), std::string::npos)
                << messages.Last().text;
            EXPECT_NE(messages.Last().text.find(bExisting ? "the file that was there is as it was"
                                                          : "No file was written"),
                      std::string::npos)
                << messages.Last().text;
            EXPECT_EQ(m_page.GetListingStatus().find("exported"), std::string::npos);
            if (bExisting) {
                EXPECT_EQ(FileBytes(path), old);
                EXPECT_EQ(QDir(ToQ(folder.Path())).entryList(QDir::Files | QDir::Hidden),
                          QStringList{"keep.csv"});
            } else {
                EXPECT_TRUE(
                    QDir(ToQ(folder.Path())).entryList(QDir::Files | QDir::Hidden).isEmpty());
            }
        }
    }
}

// Export while rows are still being listed: the rows written are exactly those
// the question named, however many more are listed while the user answers
// (slowly) and picks the file.
TEST_P(RowsOutSQLite, ExportWhileListingWritesTheRowsTheQuestionNamed) {
    Raw().Exec("CREATE TABLE n (i INTEGER)");
    std::string insert = "INSERT INTO n VALUES (1)";
    for (int i = 2; i <= 1000; ++i) {
        insert += ", (" + std::to_string(i) + ")";
    }
    Raw().Exec(insert);
    Choose("n");
    const ScopedSlowFetch slow(std::chrono::microseconds(200));
    SetBox("SELECT a.i AS a, b.i AS b FROM n a CROSS JOIN n b");
    m_page.OnApply();
    ASSERT_TRUE(WaitUntil([&] { return m_page.GetRowModel().GetRowCount() > 1000; }));
    ASSERT_TRUE(m_page.IsListing());

    CScriptedMessages messages;
    // The user reads the question a while, and the rows keep coming meanwhile.
    messages.Answer([] {
        QTest::qWait(700);
        return MsgResult::Yes;
    });
    const std::string path = m_folder.File("so-far.csv");
    {
        CModalScript script;
        script.Then([&](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(ToQ(path));
            QTest::qWait(700);
            return int(QDialog::Accepted);
        });
        m_page.OnExportRows();
    }
    ASSERT_EQ(messages.Count(), 1u);
    // "The rows are still being listed: N so far. Export these N rows? ..."
    const std::string& question = messages.Requests()[0].text;
    const std::size_t at = question.find(": ");
    ASSERT_NE(at, std::string::npos) << question;
    const long nNamed = LeadingInteger(question.substr(at + 2));
    EXPECT_GT(m_page.GetRowModel().GetRowCount(), nNamed + 1000) << "rows came meanwhile";
    const CsvRecords records = ReadCsv(FileBytes(path));
    ASSERT_EQ(static_cast<long>(records.size()), nNamed + 1) << m_page.GetListingStatus();
    EXPECT_EQ(records.back(),
              (std::vector<std::optional<std::string>>{std::to_string((nNamed - 1) / 1000 + 1),
                                                       std::to_string((nNamed - 1) % 1000 + 1)}));
    EXPECT_NE(m_page.GetListingStatus().find(std::to_string(nNamed) + " rows exported"),
              std::string::npos)
        << m_page.GetListingStatus();
    m_page.OnStopListing();
    WaitListed(m_page);
}

// One order of NULL on every engine: first ascending, last descending, for the
// data source's sort of the page's table and for Kestrel's own of a statement's rows.
TEST_P(RowsOut, SortingPutsNullFirstAscendingAndLastDescending) {
    Raw().Exec("CREATE TABLE n (id INTEGER, v INTEGER, t VARCHAR(10))");
    for (const char* row :
         {"(1, 5, 'b')", "(2, NULL, NULL)", "(3, 1, 'a')", "(4, NULL, 'c')", "(5, 3, NULL)"}) {
        Raw().Exec("INSERT INTO n VALUES " + std::string(row));
    }
    Choose("n");
    // The ids in the order shown: NULL rows (in either order among themselves) as a set.
    const auto ids = [&] {
        std::vector<std::string> cells = Column(0);
        return cells;
    };
    const auto expect = [&](const std::vector<std::string>& order, std::size_t nNullsAt,
                            const std::set<std::string>& nulls) {
        const std::vector<std::string> shown = ids();
        ASSERT_EQ(shown.size(), 5u);
        EXPECT_EQ(std::set<std::string>(shown.begin() + static_cast<long>(nNullsAt),
                                        shown.begin() + static_cast<long>(nNullsAt + 2)),
                  nulls);
        std::vector<std::string> rest = shown;
        rest.erase(rest.begin() + static_cast<long>(nNullsAt),
                   rest.begin() + static_cast<long>(nNullsAt + 2));
        EXPECT_EQ(rest, order);
    };
    for (const bool bStatement : {false, true}) {
        SCOPED_TRACE(bStatement ? "sorted in Kestrel" : "sorted by the data source");
        if (bStatement) {
            SetBox("SELECT id, v, t FROM n WHERE id > 0");
            m_page.OnApply();
            WaitListed(m_page);
            ASSERT_FALSE(m_page.IsListedTable());
        }
        ClickHeading(1);
        expect({"3", "5", "1"}, 0, {"2", "4"});
        ClickHeading(1);
        expect({"1", "5", "3"}, 3, {"2", "4"});
        ClickHeading(2);
        expect({"3", "1", "4"}, 0, {"2", "5"});
        ClickHeading(2);
        expect({"4", "1", "3"}, 3, {"2", "5"});
    }
}

// A statement's many rows sort on a thread of their own: the rows show as they
// were meanwhile, the page says what it does, Cancel keeps the order, another
// click takes the sort's place and listing again sorts them again.
TEST_P(RowsOutSQLite, SortingManyRowsRunsApartAndCanBeCancelled) {
    Raw().Exec("CREATE TABLE big (id INTEGER, name VARCHAR(30))");
    Raw().Exec(
        "WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < 200000) "
        "INSERT INTO big SELECT x, 'name ' || ((x * 7919) % 200003) FROM g");
    Choose("big");
    SetBox("SELECT id, name FROM big WHERE id > 0");
    m_page.OnApply();
    WaitListed(m_page);
    ASSERT_EQ(m_page.GetRowModel().GetRowCount(), 200000);
    const CRowModel& model = m_page.GetRowModel();
    QPushButton* pCancel = nullptr;
    for (QPushButton* pButton : m_page.findChildren<QPushButton*>()) {
        if (pButton->text() == QStringLiteral("Cancel")) {
            pCancel = pButton;
        }
    }
    ASSERT_NE(pCancel, nullptr);
    EXPECT_FALSE(pCancel->isVisible());

    // Cancel: the rows keep the listing's order, the headings show no sort.
    m_page.OnSortColumn(1);
    ASSERT_TRUE(m_page.IsSorting());
    EXPECT_EQ(m_page.GetListingStatus(), "Sorting 200000 rows by name...");
    EXPECT_TRUE(pCancel->isVisible());
    EXPECT_EQ(model.GetCellText(0, 0), "1");  // as listed until sorted
    QTest::mouseClick(pCancel, Qt::LeftButton);
    EXPECT_FALSE(m_page.IsSorting());
    EXPECT_FALSE(pCancel->isVisible());
    EXPECT_EQ(model.GetCellText(0, 0), "1");
    EXPECT_EQ(IndicatorColumn(), -1);
    EXPECT_EQ(m_page.GetListingStatus(), "200000 rows");

    // A click while it sorts takes its place (the same heading: descending).
    m_page.OnSortColumn(1);
    m_page.OnSortColumn(1);
    WaitListed(m_page);
    EXPECT_EQ(IndicatorColumn(), 1);
    EXPECT_EQ(IndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(model.GetCellText(0, 1), "name 99999");
    EXPECT_EQ(m_page.GetListingStatus(), "200000 rows");

    // Listed again while a sort runs: it goes, and the rows come sorted again.
    m_page.OnSortColumn(0);
    m_page.OnSortColumn(0);  // descending
    ASSERT_TRUE(m_page.IsSorting());
    m_page.OnRefresh();
    WaitListed(m_page);
    EXPECT_EQ(IndicatorColumn(), 0);
    EXPECT_EQ(IndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(model.GetCellText(0, 0), "200000");
    EXPECT_EQ(model.GetCellText(199999, 0), "1");
}

KESTREL_INSTANTIATE_ENGINES(RowsOut);
KESTREL_INSTANTIATE_SQLITE(RowsOutSQLite);
