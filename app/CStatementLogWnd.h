#pragma once
// View > Statement log: a window of its own listing what the statement log
// holds (framework/odbc/StatementLog.h), oldest first, newest last: when each
// call started, how long it took, the statement or catalog call, and its
// result. It follows the log while it is open; rows can be copied (Ctrl+C,
// Copy all), and the log can be cleared. Nothing is written anywhere.

#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/odbc/StatementLog.h"

class QTableView;

namespace kestrel {

class CStatementLogModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { colTime, colDuration, colStatement, colResult, colCount };

    explicit CStatementLogModel(CStatementLog& log, QObject* pParent = nullptr);

    // Takes what was recorded since, and lets go of what the log let go of.
    // True when rows came.
    bool Update();
    const CLogEntry& GetEntry(int nRow) const { return *m_entries[static_cast<std::size_t>(nRow)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    CStatementLog& m_log;
    std::vector<std::shared_ptr<const CLogEntry>> m_entries;
    std::uint64_t m_nLastSeq = 0;
};

class CStatementLogWnd : public QWidget {
    Q_OBJECT

public:
    explicit CStatementLogWnd(QWidget* pParent, CStatementLog& log = CStatementLog::Instance());

    // Shows what the log holds now (the window also looks a few times a second).
    void Refresh();
    void OnCopyAll();
    void OnClear();

    QTableView& GetList() const { return *m_pList; }
    const CStatementLogModel& GetModel() const { return m_model; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    CStatementLog& m_log;
    CStatementLogModel m_model;
    QTableView* m_pList;
    QTimer m_poll;
};

}  // namespace kestrel
