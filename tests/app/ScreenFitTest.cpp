// Kestrel's window at the scale factor of the run on a 1280 × 900 screen (the
// offscreen platform; CMakeLists.txt runs this at QT_SCALE_FACTOR 1, 1.5 and
// 2): it opens inside the available screen with every control of the form and
// of each page in view, no scroll bar over the page buttons, and its icons
// drawn at the screen's pixel density.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <cstdlib>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

qreal ScaleFactor() {
    const char* value = std::getenv("QT_SCALE_FACTOR");
    return value != nullptr ? std::atof(value) : 1.0;
}

std::string Describe(const QWidget* pWidget) {
    return FromQ(QString::fromLatin1(pWidget->metaObject()->className()) + QLatin1Char(' ') +
                 pWidget->property("kestrelControlId").toString() + QLatin1Char(' ') +
                 pWidget->objectName());
}

}  // namespace

TEST(ScreenFit, TheWindowOpensInsideTheScreenWithEveryControlOfEachPageInView) {
    CSqliteSource source("Screen Fit",
                         {"CREATE TABLE orders (id INTEGER PRIMARY KEY, name VARCHAR(20))"});
    CKestrel kestrel({source.Describe()}, {"--data-source", source.name, "--table", "orders"});
    ASSERT_TRUE(kestrel.Started());
    CMainFrame& frame = kestrel.Frame();
    CKestrelView& view = kestrel.View();
    ASSERT_TRUE(view.GetTabs()->isEnabled());

    // The screen as the scale factor makes it, in device-independent pixels.
    const QRect available = frame.screen()->availableGeometry();
    const qreal scale = ScaleFactor();
    EXPECT_EQ(available.size(), QSize(qRound(1280 / scale), qRound(900 / scale)));
    EXPECT_TRUE(available.contains(frame.frameGeometry()))
        << frame.frameGeometry().width() << "x" << frame.frameGeometry().height() << " in "
        << available.width() << "x" << available.height();

    QScrollArea* pArea = frame.GetViewArea();
    EXPECT_FALSE(pArea->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(pArea->verticalScrollBar()->isVisible());
    const QRect viewport = pArea->viewport()->rect();
    for (int nTab = 0; nTab < view.GetTabs()->GetItemCount(); ++nTab) {
        SCOPED_TRACE(view.GetTabs()->GetItemText(nTab));
        view.GetTabs()->SetCurSel(nTab);
        emit view.GetTabs()->selChange();
        QCoreApplication::processEvents();
        int nChecked = 0;
        // The template's controls, and the widgets of a page laid out in code (SQL).
        const bool bCodeLayout = view.GetCurrentPage() == &view.GetSqlPage();
        for (const QWidget* pControl : view.findChildren<QWidget*>()) {
            const bool bControl = pControl->property("kestrelControlId").isValid() ||
                                  (bCodeLayout && view.GetSqlPage().isAncestorOf(pControl));
            if (!bControl || !pControl->isVisible()) {
                continue;
            }
            const QRect shown(pControl->mapTo(pArea->viewport(), QPoint(0, 0)), pControl->size());
            EXPECT_TRUE(viewport.contains(shown)) << Describe(pControl);
            ++nChecked;
        }
        EXPECT_GT(nChecked, 10);
    }
}

TEST(ScreenFit, ARememberedWindowLargerThanTheScreenOpensInsideIt) {
    // As a window left large on a bigger screen, or at a smaller scale factor.
    {
        CKestrel kestrel({});
        ASSERT_TRUE(kestrel.Started());
        kestrel.Frame().setGeometry(QRect(-50, -40, 2000, 1500));
        kestrel.Exit();
    }
    CKestrel kestrel({});
    ASSERT_TRUE(kestrel.Started());
    CMainFrame& frame = kestrel.Frame();
    EXPECT_TRUE(frame.screen()->availableGeometry().contains(frame.frameGeometry()));
}

TEST(ScreenFit, IconsAreDrawnAtTheScreensPixelDensity) {
    CKestrel kestrel({});
    ASSERT_TRUE(kestrel.Started());
    CMainFrame& frame = kestrel.Frame();
    const qreal dpr = frame.devicePixelRatioF();
    EXPECT_DOUBLE_EQ(dpr, ScaleFactor());

    const QSize buttonSize = frame.GetToolBar()->iconSize();
    for (const int nID : {ID_FILE_PRINT, ID_APP_ABOUT}) {
        const QIcon icon = frame.GetToolbarButton(nID)->icon();
        ASSERT_FALSE(icon.isNull());
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            // As many pixels as the screen has there: drawn anew, not enlarged.
            EXPECT_EQ(icon.pixmap(buttonSize, dpr, mode).size(), buttonSize * dpr) << nID;
        }
    }
    for (const int side : {16, 32, 48}) {
        EXPECT_EQ(QApplication::windowIcon().pixmap(QSize(side, side), dpr).size(),
                  QSize(side, side) * dpr);
    }
}
