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

#include "framework/ui/CTemplateForm.h"
#include "resources/ResourceIds.h"

namespace kestrel {

class CDialog : public QDialog, public CTemplateForm {
    Q_OBJECT

public:
    // pParent nullptr: the main window owns the dialog when it runs.
    explicit CDialog(int nTemplateID, QWidget* pParent = nullptr);

    int DoModal();
    // Ends the modal run with that result.
    void EndDialog(int nResult);

    // Moves the focus to a control; an edit's text is selected, as when tabbing in.
    void GotoDlgCtrl(QWidget* pControl);

protected:
    // Returns true to put the focus on the first tab stop, false when it set the focus itself.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    bool m_bEndedEarly = false;
    int m_nEarlyResult = IDCANCEL;
};

}  // namespace kestrel
