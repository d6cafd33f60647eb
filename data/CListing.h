#pragma once
// One listing of the Data page: the rows of an open recordset, read on the
// connection's worker in the background and handed to the page in batches as
// they arrive, so the first rows show at once and the window stays usable.
// The listing ends at the last row, when it is stopped (the page's Stop, or any
// command that needs the connection), when a row read fails, or when the rows
// listed would pass the memory budget. Its cursor is closed at the end, so the
// connection is free for the next statement.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "data/CHandOff.h"
#include "data/CRowStore.h"

namespace kestrel {

class CGenRecordset;

class CListing : public std::enable_shared_from_this<CListing> {
public:
    // How a listing ended.
    struct CEnd {
        long nRows = 0;
        bool bStopped = false;     // stopped before the last row
        bool bBudget = false;      // ... because of the memory budget
        std::exception_ptr error;  // a row that could not be read
    };
    // Where the batches and the end go; called on the worker, so a sink hands
    // them on to the user interface's thread.
    struct CSink {
        std::function<void(std::shared_ptr<CRowBatch>)> batch;
        std::function<void(const CEnd&)> ended;
    };

    // The bytes the rows of one listing may take (default: a quarter of the
    // physical memory); 0 restores the default.
    static void SetMemoryBudget(std::uint64_t nBytes);
    static std::uint64_t GetMemoryBudget();

    explicit CListing(std::shared_ptr<CGenRecordset> pRecordset);
    // Where the batches and the end go (before Run).
    void SetSink(CSink sink) { m_handOff.SetSink(std::move(sink)); }

    // The work: reads until the end, the stop or the budget (on the worker).
    void Run();
    // Asks the listing to stop after the row it reads; safe from any thread.
    void Stop() { m_handOff.Stop(); }
    bool IsStopping() const { return m_handOff.IsStopping(); }
    // Forgets the sink: nothing more is handed on (the page is going).
    void Detach() { m_handOff.Detach(); }
    // True until Run has ended.
    bool IsRunning() const { return m_handOff.IsRunning(); }
    // Waits until Run has ended, at most the time given; true when it has.
    bool WaitForEnd(std::chrono::milliseconds timeout) { return m_handOff.WaitForEnd(timeout); }

private:
    std::shared_ptr<CGenRecordset> m_pRecordset;
    CHandOff<CSink> m_handOff;
};

}  // namespace kestrel
