#pragma once
// A modal dialog built from a template: caption and fixed client size from the
// template, controls at their dialog-unit positions, found by number.
//
// DoModal runs OnInitDialog (after the controls exist, before the dialog shows),
// then the modal run (scriptable, see CModalScript) and returns IDOK or IDCANCEL.
// Button 1 runs OnOK, button 2, Escape and the close box run OnCancel; Enter
// presses the focused push button, else the default button, else OnOK. The
// handlers run through the handler guard, so their exceptions are reported and
// the dialog stays open.

#include <QDialog>

#include "framework/ui/CTemplateControls.h"
#include "resources/ResourceIds.h"

namespace kestrel {

class CDialog : public QDialog {
    Q_OBJECT

public:
    // pParent nullptr: the main window owns the dialog when it runs.
    explicit CDialog(int nTemplateID, QWidget* pParent = nullptr);

    int DoModal();
    // Ends the modal run with that result.
    void EndDialog(int nResult);

    // The control with that number; nullptr when there is none.
    QWidget* GetDlgItem(int nID) const { return m_controls.Find(nID); }
    // The control as a T; throws std::logic_error when it is missing or of another type.
    template <class T>
    T* Item(int nID) const {
        return m_controls.Get<T>(nID);
    }
    // The control's template entry (styles, text), nullptr when there is none.
    const CControlTemplate* GetControlTemplate(int nID) const {
        return m_controls.FindTemplate(nID);
    }
    // Puts a widget of the dialog's own (a member, say) in the place of control nID.
    void ReplaceDlgItem(int nID, QWidget& control) { m_controls.Replace(nID, control); }
    // Moves the focus to a control; an edit's text is selected, as when tabbing in.
    void GotoDlgCtrl(QWidget* pControl);

    const CDialogUnits& GetDialogUnits() const { return m_controls.GetUnits(); }
    int GetTemplateID() const { return m_controls.GetTemplate().nID; }

protected:
    // Returns true to put the focus on the first tab stop, false when it set the focus itself.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    CTemplateControls m_controls;
    bool m_bEndedEarly = false;
    int m_nEarlyResult = IDCANCEL;
};

}  // namespace kestrel
