// The link label and the about box: the hand cursor's planes, the label's font,
// colour and cursor operations, and what a click opens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QDesktopServices>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QUrl>

#include "app/CAboutDlg.h"
#include "app/CHyperLink.h"
#include "framework/ui/CAppSettings.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/QtText.h"
#include "resources/HandCursor.h"
#include "resources/ResourceIds.h"
#include "tests/common/UiTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Reads one pixel of a 32-pixel-wide, 1-bit plane: each row takes 4 bytes and the leftmost pixel
// is a byte's highest bit. For (10, 5) that is byte 5 * 4 + 1 = 21, shifted right by 7 - 2 = 5.
// There is no range check, so x and y must stay within 0 to 31.
bool Bit(const unsigned char* pPlane, int x, int y) {
    return (pPlane[y * 4 + x / 8] >> (7 - x % 8)) & 1;
}

// Receives what the desktop is asked to open, instead of a browser.
class CUrlRecorder : public QObject {
    Q_OBJECT

public:
    CUrlRecorder() {
        // Only these two schemes are caught; a URL with another scheme would still go to the
        // platform's handler. Qt finds the receiver by the name "Open", so the method has to
        // remain a slot with that spelling.
        for (const char* scheme : {"http", "https"}) {
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
        }
    }
    ~CUrlRecorder() override {
        // The handler table belongs to the whole process, so the registration ends with the
        // recorder and later tests start without it.
        for (const char* scheme : {"http", "https"}) {
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        }
    }
    std::vector<QUrl> m_urls;

public slots:
    void Open(const QUrl& url) { m_urls.push_back(url); }
};

// Runs the about box and hands it to check, then closes it with OK.
void RunAbout(const std::function<void(CAboutDlg&)>& check) {
    // The script has to be in place before DoModal, which blocks until the dialog closes. The step
    // runs inside that call, so capturing check by reference is enough.
    CModalScript script;
    script.Then([&check](QDialog& dialog) {
        auto* pAbout = dynamic_cast<CAboutDlg*>(&dialog);
        // EXPECT rather than ASSERT, because an ASSERT returns no value and this lambda must
        // return an int. With the wrong dialog only the check is skipped; OK is still pressed, so
        // the modal loop can end.
        EXPECT_NE(pAbout, nullptr);
        if (pAbout != nullptr) {
            check(*pAbout);
        }
        CModalScript::Press(dialog, IDOK);
        return int(QDialog::Accepted);
    });
    CAboutDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

}  // namespace

TEST(HandCursor, IsAWhiteHandWithItsHotSpotAtTheFingertip) {
    const CCursorPlanes& planes = GetHandCursorPlanes();
    // The size is asserted because Bit assumes 4 bytes per row; with another width the checks
    // below would read the wrong pixels.
    ASSERT_EQ(planes.cx, 32);
    ASSERT_EQ(planes.cy, 32);
    EXPECT_EQ(planes.xHotSpot, 10);
    EXPECT_EQ(planes.yHotSpot, 5);
    // The two planes combine per pixel: AND 0 with XOR 1 is white, 0 with 0 is black, 1 with 0
    // leaves the screen as it is, and 1 with 1 inverts it.
    const unsigned char* pAnd = planes.pAndPlane;
    const unsigned char* pXor = planes.pXorPlane;

    // The hot spot is inside the hand, white; the corners show the screen.
    EXPECT_FALSE(Bit(pAnd, 10, 5));
    EXPECT_TRUE(Bit(pXor, 10, 5));
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
        EXPECT_TRUE(Bit(pAnd, x, y)) << x << "," << y;
        EXPECT_FALSE(Bit(pXor, x, y)) << x << "," << y;
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Nothing outside the hand inverts the screen.
            EXPECT_FALSE(Bit(pAnd, x, y) && Bit(pXor, x, y)) << x << "," << y;
        }
    }
    // The finger: white in columns 9 to 11 from the tip down; the flat wrist on the last row.
    for (int y = 5; y <= 16; ++y) {
        for (int x = 9; x <= 11; ++x) {
            EXPECT_TRUE(!Bit(pAnd, x, y) && Bit(pXor, x, y)) << x << "," << y;
        }
    }
    for (int x = 0; x < 32; ++x) {
        // An AND bit of 1 is transparent, so on row 31 the hand covers exactly columns 9 to 21, 13
        // pixels wide.
        EXPECT_EQ(Bit(pAnd, x, 31), x < 9 || x > 21) << x;
    }

    // The cursor built from them: hot spot, shape drawn there, corners clear.
    const QCursor cursor = CHyperLink::MakeHandCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(10, 5));
    // Qt's mask has the opposite sense to the AND plane: 1 is opaque and 0 is transparent. In the
    // bitmap 1 is black and 0 is white, so the fingertip reads mask 1, bitmap 0.
    const QImage mask = cursor.mask().toImage();
    const QImage bitmap = cursor.bitmap().toImage();
    ASSERT_EQ(mask.size(), QSize(32, 32));
    EXPECT_EQ(mask.pixelIndex(10, 5), 1);
    EXPECT_EQ(bitmap.pixelIndex(10, 5), 0);  // white
    EXPECT_EQ(bitmap.pixelIndex(8, 5), 1);   // the black outline
    EXPECT_EQ(mask.pixelIndex(0, 0), 0);
    EXPECT_EQ(mask.pixelIndex(31, 31), 0);
}

TEST(HyperLink, ChangesFontColourAndCursorAsAsked) {
    QWidget parent;
    // Declared after the parent so that it is destroyed first and detaches itself; in the other
    // order the parent would try to delete a label that lives on the stack.
    CHyperLink link;
    link.setParent(&parent);
    link.setGeometry(0, 0, 200, 30);
    link.setText(QStringLiteral("Label"));
    EXPECT_TRUE(link.IsCommandMode());
    EXPECT_EQ(link.GetFontHandle(), nullptr);
    EXPECT_EQ(link.GetCursorHandle(), nullptr);

    // The same underline state rebuilds nothing and returns it.
    EXPECT_FALSE(link.SetUnderline(false));
    EXPECT_EQ(link.GetFontHandle(), nullptr);
    // The return value is the state before the call: false here, although the underline is now on,
    // and true when the same call is repeated below.
    EXPECT_FALSE(link.SetUnderline(true));
    ASSERT_NE(link.GetFontHandle(), nullptr);
    EXPECT_TRUE(link.font().underline());
    // Kept to compare identity: an unchanged pointer shows that the calls up to FitFont(3) built
    // no new font.
    const QFont* pFont = link.GetFontHandle();
    EXPECT_TRUE(link.SetUnderline(true));
    EXPECT_EQ(link.GetFontHandle(), pFont);

    // Mode 3 fits nothing; mode 0 makes the font as tall as the label.
    link.FitFont(3);
    EXPECT_EQ(link.GetFontHandle(), pFont);
    link.FitFont(0);
    // Measured from the font the label really uses. Font heights move in steps, so a fit may fall
    // a little short of the label's 30 pixels but must not exceed them.
    const int height = QFontMetrics(link.font()).height();
    EXPECT_LE(height, 30);
    EXPECT_GE(height, 26);
    EXPECT_TRUE(link.font().underline());

    link.SetColor(true, QColor(10, 20, 30));
    EXPECT_TRUE(link.UsesColor());
    EXPECT_EQ(link.GetColor(), QColor(10, 20, 30));
    // One call makes the font bold and italic and drops the custom colour, while the height
    // reached by FitFont(0) has to survive it.
    link.ChangeFont(nullptr, -1, -1, 1, 1, -1, 0);
    EXPECT_FALSE(link.UsesColor());
    EXPECT_EQ(link.font().weight(), QFont::Bold);
    EXPECT_TRUE(link.font().italic());
    EXPECT_EQ(QFontMetrics(link.font()).height(), height);

    link.SetHandCursor(true);
    ASSERT_NE(link.GetCursorHandle(), nullptr);
    EXPECT_EQ(link.GetCursorHandle()->hotSpot(), QPoint(10, 5));
    link.SetHandCursor(false);
    EXPECT_EQ(link.GetCursorHandle(), nullptr);
}

TEST(AboutBox, ShowsTheVersionInASerifFaceAndTheAddressAsALink) {
    // Stored values in this group would replace the default texts, so it is emptied before the
    // dialog is built.
    CAppSettings::Open()->remove(QStringLiteral("About"));
    CUrlRecorder recorder;
    RunAbout([](CAboutDlg& dlg) {
        // The version: the dialog's font in Times New Roman's place, as tall as the label.
        EXPECT_EQ(dlg.GetDlgItem(IDC_VERSION), &dlg.GetVersionLabel());
        EXPECT_EQ(dlg.GetVersionLabel().text(),
                  QStringLiteral("Kestrel Version " KESTREL_PROJECT_VERSION));
        // QFontInfo reports the face that was actually matched, not the one requested, so either
        // of the two families is accepted.
        const QFontInfo face(dlg.GetVersionLabel().font());
        EXPECT_TRUE(face.family() == QStringLiteral("Liberation Serif") ||
                    face.family() == QStringLiteral("Times New Roman"))
            << FromQ(face.family());
        EXPECT_EQ(dlg.GetVersionLabel().font().weight(), dlg.font().weight());
        EXPECT_FALSE(dlg.GetVersionLabel().font().italic());
        const int height = QFontMetrics(dlg.GetVersionLabel().font()).height();
        EXPECT_LE(height, dlg.GetVersionLabel().height());
        EXPECT_GE(height, dlg.GetVersionLabel().height() - 3);
        EXPECT_TRUE(dlg.GetVersionLabel().IsCommandMode());
        EXPECT_EQ(dlg.GetVersionLabel().GetCursorHandle(), nullptr);

        // The link: the palette's link colour, underlined, the hand; a click
        // opens the full address.
        EXPECT_EQ(dlg.GetDlgItem(IDC_LINK), &dlg.GetLink());
        EXPECT_EQ(dlg.GetLink().text(), QStringLiteral("www.larkspur.example"));
        EXPECT_EQ(dlg.GetLink().GetURL(), "https://www.larkspur.example");
        EXPECT_FALSE(dlg.GetLink().IsCommandMode());
        EXPECT_TRUE(dlg.GetLink().UsesColor());
        EXPECT_EQ(dlg.GetLink().GetColor(), dlg.GetLink().palette().color(QPalette::Link));
        EXPECT_TRUE(dlg.GetLink().font().underline());
        ASSERT_NE(dlg.GetLink().GetCursorHandle(), nullptr);
        EXPECT_EQ(dlg.GetLink().GetCursorHandle()->hotSpot(), QPoint(10, 5));
        // The position is in the label's own coordinates. The click is delivered before the call
        // returns, so the recorder has the URL by the time RunAbout ends.
        QTest::mouseClick(&dlg.GetLink(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The version label reports no clicks.
        QTest::mouseClick(&dlg.GetVersionLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    });
    // Two labels were clicked but one URL is expected, which shows that the version label opened
    // nothing. The assertion also guards the index below.
    ASSERT_EQ(recorder.m_urls.size(), 1U);
    EXPECT_EQ(recorder.m_urls[0], QUrl(QStringLiteral("https://www.larkspur.example")));
}

TEST(AboutBox, ALightAndADarkThemeShowTheLinkAndTheVersionReadably) {
    const QPalette saved = QApplication::palette();
    for (const QPalette& theme : {saved, DarkPalette()}) {
        // Set before RunAbout constructs the dialog, so the box is built under the theme being
        // tested.
        QApplication::setPalette(theme);
        RunAbout([&theme](CAboutDlg& dlg) {
            const QColor window = dlg.palette().color(QPalette::Window);
            EXPECT_EQ(window, theme.color(QPalette::Window));
            EXPECT_EQ(dlg.GetLink().GetColor(), theme.color(QPalette::Link));
            EXPECT_GE(ContrastRatio(dlg.GetLink().GetColor(), window), 4.5);
            // What is drawn: the link's underline in the link colour, the
            // version in the theme's text colour.
            const struct {
                CHyperLink* pLabel;
                QColor color;
            } drawn[] = {{&dlg.GetLink(), theme.color(QPalette::Link)},
                         {&dlg.GetVersionLabel(), theme.color(QPalette::WindowText)}};
            for (const auto& d : drawn) {
                // Renders the label off screen, so the test looks at painted pixels and not just
                // at the colours the label reports.
                const QImage image = d.pLabel->grab().toImage();
                int nPixels = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        // Only exact matches count. Smoothed glyph edges blend with the background
                        // and are missed, so the test relies on solid strokes and the underline to
                        // pass the threshold.
                        nPixels += QColor(image.pixel(x, y)) == d.color ? 1 : 0;
                    }
                }
                EXPECT_GT(nPixels, 10) << FromQ(d.pLabel->text());
            }
        });
    }
    // The palette is shared by the whole application; without this, later tests would run in the
    // dark theme.
    QApplication::setPalette(saved);
}

TEST(AboutBox, TakesTheMakersTextsFromTheSettings) {
    CAppSettings::WriteProfileString("About", "WebAddress", "http://kestrel.example/about");
    CAppSettings::WriteProfileString("About", "Notice", "Made by the Kestrel team");
    RunAbout([](CAboutDlg& dlg) {
        EXPECT_EQ(dlg.GetLink().text(), QStringLiteral("kestrel.example/about"));
        EXPECT_EQ(dlg.GetLink().GetURL(), "http://kestrel.example/about");
        bool bNotice = false;
        // The notice is looked up by its text among all the labels in the dialog, so the test
        // depends on neither an identifier nor a position.
        for (const QLabel* pLabel : dlg.findChildren<QLabel*>()) {
            bNotice = bNotice || pLabel->text() == QStringLiteral("Made by the Kestrel team");
        }
        EXPECT_TRUE(bNotice);
    });
    // Settings outlast the dialog, so the group is removed to keep these texts out of later about
    // boxes.
    CAppSettings::Open()->remove(QStringLiteral("About"));
}

TEST(HyperLink, ALinkWithoutTargetOpensItsShownText) {
    CUrlRecorder recorder;
    RunAbout([](CAboutDlg& dlg) {
        // With a single argument the target stays empty, and the click has to fall back on the
        // label's text.
        dlg.GetLink().SetLink("www.kestrel.example");
        EXPECT_TRUE(dlg.GetLink().GetURL().empty());
        QTest::mouseClick(&dlg.GetLink(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    });
    ASSERT_EQ(recorder.m_urls.size(), 1U);
    // The shown text has no scheme, and parsed as it stands it would have an empty host. A
    // matching host, received through a handler for http or https, shows that a scheme was added
    // before opening.
    EXPECT_EQ(recorder.m_urls[0].host(), QStringLiteral("www.kestrel.example"));
}

#include "HyperLinkTest.moc"
