#pragma once
// A static text that changes its own font and colour, shows a hand cursor and,
// once made a link, opens its target through the desktop when clicked. Before
// that it is in command mode: a click (only a control with the notify style
// reports one) goes to the main window as the command of the control's number.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QLabel>
#include <memory>
#include <string>

namespace kestrel {

class CDialog;

class CHyperLink : public QLabel {
    Q_OBJECT

public:
    CHyperLink();
    ~CHyperLink() override;

    // Takes the place of control nID of the dialog, with its text and styles.
    void SubclassDlgItem(int nID, CDialog& parent);

    // Rebuilds the font from the current one: a face (nullptr keeps it), the
    // height and width in pixels (0: the face's normal one), bold, italic,
    // underline (0 off, other on); -1 keeps a value. nUseColor: -1 keeps the
    // colour settings, 0 stops the custom colour (the palette's text colour is
    // drawn), other values draw in color (an invalid one: the palette's link colour).
    void ChangeFont(const char* lpszFaceName, int nHeight, int nWidth, int nBold, int nItalic,
                    int nUnderline, int nUseColor, QColor color = {});
    // Returns the previous state; the same state rebuilds nothing.
    bool SetUnderline(bool bUnderline);
    void SetColor(bool bUseColor, QColor color);
    // Sizes the font to the control: 0 height, 1 width, 2 both; other modes do nothing.
    void FitFont(int nMode);
    void SetHandCursor(bool bOn);
    // Shows text and makes the control a link to lpszURL (nullptr or empty: the text).
    void SetLink(const std::string& text, const char* lpszURL = nullptr);

    bool IsCommandMode() const { return m_bCommandMode; }
    bool UsesColor() const { return m_bUseColor; }
    // The custom colour drawn in; the palette's link colour when none was given.
    QColor GetColor() const;
    const std::string& GetURL() const { return m_strURL; }
    // The control's own cursor and font; nullptr when it has built none.
    const QCursor* GetCursorHandle() const { return m_hCursor.get(); }
    const QFont* GetFontHandle() const;

    // The hand cursor built from the stored planes.
    static QCursor MakeHandCursor();

protected:
    // The pointer is over the control: true when the control's own cursor was set.
    bool OnSetCursor();
    void OnClicked();
    void OnPaint();

    bool event(QEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // What a font is made from, in the manner of a logical font.
    struct CFontDescription {
        std::string strFaceName;
        int nHeight = 0;  // cell height in pixels; 0: the face's normal size
        int nWidth = 0;   // average character width in pixels; 0: the face's normal width
        int nWeight = 400;
        bool bItalic = false;
        bool bUnderline = false;
    };
    struct CFontObject {
        CFontDescription description;
        QFont font;
    };

    CFontDescription DescribeCurrentFont() const;
    QFont BuildFont(const CFontDescription& description) const;

    bool m_bCommandMode = true;
    bool m_bUnderline = false;
    bool m_bUseColor = false;
    QColor m_color;
    std::unique_ptr<QCursor> m_hCursor;
    std::unique_ptr<CFontObject> m_font;
    std::string m_strURL;
    bool m_bNotify = false;  // the control's notify style: it reports clicks
    int m_nID = -1;          // the control's number
};

}  // namespace kestrel
