/*
 * Turns the selected rows of a table view into tab-separated text and puts it on the clipboard. A
 * triggered copy action collects the selected rows and passes them on to be written line by line,
 * over the shown columns in their visual order. Each cell's text is taken from the model and
 * quoted where needed before it joins the line. The actions belong to the view and are found again
 * by object name.
 */
#include "framework/ui/RowText.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

#include "framework/ui/CWaitCursor.h"
#include "framework/ui/HandlerGuard.h"

namespace kestrel {

namespace {

// AddCopyCommands sets these names and GetCopyAction searches by them, so both must use the same
// constants.
constexpr const char* kCopyName = "kestrelCopy";
constexpr const char* kCopyHeadingsName = "kestrelCopyWithHeadings";

void CopyRows(const QTableView& view, bool bHeadings) {
    const std::vector<int> rows = SelectedRows(view);
    // With nothing selected the clipboard keeps what it holds.
    if (rows.empty()) {
        return;
    }
    const CWaitCursor wait;  // a large selection takes a moment
    QGuiApplication::clipboard()->setText(RowsAsTabText(view, rows, bHeadings));
}

}  // namespace

QString CellText(const QAbstractItemModel& model, int nRow, int nColumn, bool* pNull) {
    const QModelIndex index = model.index(nRow, nColumn);
    // A model that does not know the role returns an invalid variant, which reads as false, so its
    // cells count as not NULL.
    const bool bNull = model.data(index, CellNullRole).toBool();
    if (pNull != nullptr) {
        *pNull = bNull;
    }
    if (bNull) {
        return {};
    }
    const QVariant text = model.data(index, CellTextRole);
    // Only an invalid variant falls back to the display text; a valid but empty text is returned
    // as it is.
    return (text.isValid() ? text : model.data(index, Qt::DisplayRole)).toString();
}

std::vector<int> ShownColumns(const QTableView& view) {
    std::vector<int> columns;
    const QHeaderView* pHeader = view.horizontalHeader();
    // Walks the screen positions and maps each to its model column. If column 2 was dragged to the
    // front of three, the result is 2, 0, 1, and with column 0 hidden it is 2, 1.
    for (int nVisual = 0; nVisual < pHeader->count(); ++nVisual) {
        const int nLogical = pHeader->logicalIndex(nVisual);
        if (nLogical >= 0 && !pHeader->isSectionHidden(nLogical)) {
            columns.push_back(nLogical);
        }
    }
    return columns;
}

std::vector<int> SelectedRows(const QAbstractItemView& view) {
    std::vector<int> rows;
    if (view.selectionModel() == nullptr) {
        return rows;
    }
    for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
        for (int nRow = range.top(); nRow <= range.bottom(); ++nRow) {
            rows.push_back(nRow);
        }
    }
    // Ranges come in no useful order and can share rows when cells were selected separately. Since
    // unique drops only equal neighbours, sorting comes first: rows 5 to 6 and 2 to 5 end as 2, 3,
    // 4, 5, 6.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString TabField(const QString& text) {
    bool bQuote = false;
    for (const QChar c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'"') {
            bQuote = true;
            break;
        }
    }
    if (!bQuote) {
        return text;
    }
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too. The text a"b becomes "a""b".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString RowsAsTabText(const QTableView& view, const std::vector<int>& rows, bool bHeadings) {
    const QAbstractItemModel* pModel = view.model();
    if (pModel == nullptr) {
        return {};
    }
    const std::vector<int> columns = ShownColumns(view);
    QString text;
    // Writes one line, asking the given function for each column's text. Headings and rows both go
    // through it, so they share column order and quoting, and an empty cell still keeps its place
    // between tabs.
    const auto line = [&](auto cell) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                text += QLatin1Char('\t');
            }
            text += TabField(cell(columns[i]));
        }
        text += QLatin1Char('\n');
    };
    if (bHeadings) {
        line([&](int c) {
            return pModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        });
    }
    for (const int nRow : rows) {
        line([&](int c) { return CellText(*pModel, nRow, c); });
    }
    return text;
}

void AddCopyCommands(QTableView& view) {
    for (const bool bHeadings : {false, true}) {
        auto* pAction = new QAction(
            bHeadings ? QStringLiteral("Copy with &headings") : QStringLiteral("&Copy"), &view);
        pAction->setObjectName(QLatin1String(bHeadings ? kCopyHeadingsName : kCopyName));
        pAction->setShortcut(bHeadings ? QKeySequence(QStringLiteral("Ctrl+Shift+C"))
                                       : QKeySequence(QKeySequence::Copy));
        // The list's own keys: Ctrl+C elsewhere (an edit box) stays the edit's.
        pAction->setShortcutContext(Qt::WidgetShortcut);
        pAction->setShortcutVisibleInContextMenu(true);
        QTableView* pView = &view;
        // The view is the context, so the connection ends with it and the captured pointer is not
        // used after that.
        Connect(
            pAction, &QAction::triggered, &view,
            [pView, bHeadings] { CopyRows(*pView, bHeadings); }, HandlerKind::Command);
        // Adding the action to the view makes its shortcut work there and, with the policy set
        // below, lists it in the context menu.
        view.addAction(pAction);
    }
    view.setContextMenuPolicy(Qt::ActionsContextMenu);
}

QAction* GetCopyAction(const QTableView& view, bool bHeadings) {
    // Searching direct children only keeps out an action of the same name that belongs to a widget
    // nested in the view.
    return view.findChild<QAction*>(QLatin1String(bHeadings ? kCopyHeadingsName : kCopyName),
                                    Qt::FindDirectChildrenOnly);
}

}  // namespace kestrel
