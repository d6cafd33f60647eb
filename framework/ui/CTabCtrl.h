#pragma once
// A row of tabs over a framed area. The pages are ordinary child widgets of the
// tab control, placed by their owner (GetItemRect gives the tabs' rectangles in
// the control's own coordinates). Disabling the control disables its pages.
// Only a tab chosen by the user raises selChange.

#include <QWidget>
#include <string>

class QTabBar;

namespace kestrel {

class CTabCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CTabCtrl(QWidget* pParent = nullptr);

    // Inserts a tab at nItem (at the end when past it); returns its index or -1.
    int InsertItem(int nItem, const std::string& text);
    int GetItemCount() const;
    std::string GetItemText(int nItem) const;
    // The current tab, -1 when there is none.
    int GetCurSel() const;
    // Makes a tab current without notification; returns the previous one or -1.
    int SetCurSel(int nItem);
    // A tab's rectangle in the tab control's coordinates; empty for a bad index.
    QRect GetItemRect(int nItem) const;
    // Whether Tab reaches the control.
    void SetTabStop(bool bTabStop);

    QTabBar* GetTabBar() const { return m_pBar; }

signals:
    void selChange();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void LayoutBar();
    QRect FrameRect() const;

    QTabBar* m_pBar = nullptr;
    bool m_bSilent = false;  // changes made by program: no selChange
};

}  // namespace kestrel
