#pragma once
// A table listed by key (CKeyPages) with its next page read while the rows
// of this one are listed: the server makes page N+1 while the listing reads
// page N, instead of waiting idle between pages. A connection runs one call
// at a time, so the pages take turns on two connections: a second one to the
// same data source (made from the first's completed connect string, with its
// read-only mode: no login again) and the listing's own. A page is read on a
// connection only once the listing has let go of the page before it there.
//
// Each page is a range of keys, (after, end]: its end is found first (the
// page's rows-th key after its start), then its rows are read. The ranges
// follow each other without a gap, so a row that is in the table for the
// whole listing is listed exactly once, whatever is added or deleted
// meanwhile; the last page has no end.
//
// No Qt. The pages are read on the second connection's worker thread; Next
// and Stop are called on the listing's thread. Not for SQLite: a second
// connection to an in-memory database would see another database.

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class CConnection;
class CGenRecordset;
class CKeyPages;

class CPageAhead {
public:
    // Whether tables listed by key read a page ahead where they can (tests
    // turn it off to compare); returns the previous setting.
    static bool SetEnabled(bool bEnabled);

    // Starts reading the pages after the row whose key's texts are given, on
    // pMain (the listing's connection) and a second connection. nullptr where
    // the pages cannot be read ahead (disabled, SQLite, no ranges, the second
    // connection refused): the listing reads them one after the other then.
    static std::shared_ptr<CPageAhead> Start(std::shared_ptr<const CKeyPages> pPages,
                                             std::shared_ptr<CConnection> pMain,
                                             std::vector<std::string> lastKey);

    // Stops and waits until no page is being read (see Stop).
    ~CPageAhead();
    CPageAhead(const CPageAhead&) = delete;
    CPageAhead& operator=(const CPageAhead&) = delete;

    struct CPage {
        std::shared_ptr<CGenRecordset> pRecordset;  // open on its first row
        bool bLast = false;                         // no page after it
    };
    // The next page once it is read (the caller has let go of the page before
    // it). Rethrows what reading it threw; nothing once isStopping is true.
    std::optional<CPage> Next(const std::function<bool()>& isStopping);
    // Stops reading: cancels a page's statement that runs, then waits until
    // the reading has ended, so that the listing's connection is free.
    void Stop();

private:
    struct CState;
    CPageAhead() = default;
    static void Read(const std::shared_ptr<CState>& pState);
    // The key of a page's last row: the page's rows-th key after the one
    // given; nothing where fewer are left (the page is the last).
    static std::vector<std::string> PageEnd(const CKeyPages& pages,
                                            const std::shared_ptr<CConnection>& pConnection,
                                            const std::vector<std::string>& after);

    std::shared_ptr<CState> m_pState;
};

}  // namespace kestrel
