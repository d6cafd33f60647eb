// Forms and dialogs built from templates: dialog units, controls by number,
// styles, tab order, modal runs through the script.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <set>
#include <stdexcept>

#include "framework/odbc/CException.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CFormWindow.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/QtText.h"
#include "framework/ui/WindowText.h"
#include "resources/DialogTemplate.h"
#include "resources/MenuTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

using namespace kestrel;

namespace {

// The Add Field dialog with a record of what ran.
class CProbeDialog : public CDialog {
public:
    explicit CProbeDialog(int nID = IDD_ADD_FIELD) : CDialog(nID) {}

    // The hooks run inside the overrides below, so a test can throw, end the dialog or open
    // another one at exactly that point.
    std::function<void()> m_onInit;
    std::function<void()> m_onOK;
    int m_nInit = 0;
    int m_nOK = 0;
    int m_nCancel = 0;

protected:
    bool OnInitDialog() override {
        // Counted before the hook runs, so an initialisation that throws is counted too.
        ++m_nInit;
        if (m_onInit) {
            m_onInit();
        }
        return true;
    }
    void OnOK() override {
        ++m_nOK;
        // The hook comes before the base call. If it throws, CDialog::OnOK is not reached and the
        // dialog is not ended, which the failure test relies on.
        if (m_onOK) {
            m_onOK();
        }
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++m_nCancel;
        CDialog::OnCancel();
    }
};

class CProbeForm : public CFormWindow {
public:
    explicit CProbeForm(int nID) : CFormWindow(nID) {}
    int m_nInit = 0;
    // Holds every size passed to OnSize in order, so an empty list means that no size has arrived
    // yet.
    std::vector<QSize> m_sizes;

protected:
    bool OnInitDialog() override {
        ++m_nInit;
        return true;
    }
    void OnSize(int cx, int cy) override { m_sizes.emplace_back(cx, cy); }
};

class CThrow : public CException {
public:
    // The text may be empty; the failure test uses that to get the general message instead of the
    // exception's own.
    explicit CThrow(std::string text) : m_text(std::move(text)) {}
    std::string GetMessageText() const override { return m_text; }

private:
    std::string m_text;
};

}  // namespace

// The layouts themselves: every control lies inside its form (a combo box with
// its closed height), numbered controls are unique, labels with a mnemonic lead
// to a control that takes input.
TEST(Templates, ControlsLieInsideTheirFormsAndNumbersAreUnique) {
    const std::vector<int> ids = GetDialogTemplateIds();
    // The full list is pinned in order, so a template that is added, removed or moved needs a
    // change here as well.
    EXPECT_EQ(ids, (std::vector<int>{100, 101, 130, 131, 133, 134, 135, 136, 137, 138, 139}));
    for (const int nID : ids) {
        const CDialogTemplate& tmpl = GetDialogTemplate(nID);
        EXPECT_EQ(tmpl.fontFace, "MS Sans Serif");
        EXPECT_EQ(tmpl.fontPoints, 8);
        // The set starts empty for each template: a number may come back in another form, but not
        // twice in the same one.
        std::set<int> seen;
        for (const CControlTemplate& control : tmpl.controls) {
            const int cy = control.kind == ControlKind::ComboBox ? 12 : control.cy;
            EXPECT_LE(control.x + control.cx, tmpl.cx) << nID << "/" << control.nID;
            EXPECT_LE(control.y + cy, tmpl.cy) << nID << "/" << control.nID;
            // Controls numbered IDC_STATIC share that number, so they are left out of the
            // uniqueness check but still have to lie inside the form.
            if (control.nID != IDC_STATIC) {
                EXPECT_TRUE(seen.insert(control.nID).second) << nID << "/" << control.nID;
            }
        }
    }
    EXPECT_THROW(GetDialogTemplate(999), std::out_of_range);
}

TEST(Templates, MenuAcceleratorsAndStrings) {
    for (const CAcceleratorTemplate& accel : GetAcceleratorTemplate(IDR_MAINFRAME)) {
        EXPECT_FALSE(
            QKeySequence::fromString(ToQ(accel.keys), QKeySequence::PortableText).isEmpty())
            << accel.keys;
    }
    for (const CMenuPopupTemplate& popup : GetMenuTemplate(IDR_MAINFRAME)) {
        for (const CMenuItemTemplate& item : popup.items) {
            // An item numbered 0 needs no string; any other item must have one under its own
            // command number.
            EXPECT_TRUE(item.nID == 0 || HasResourceString(item.nID)) << item.text;
        }
    }
    EXPECT_EQ(LoadResourceString(IDS_APP_TITLE), "Kestrel");
    EXPECT_EQ(PromptStatusText(ID_FILE_PRINT), "Print the active document");
    EXPECT_EQ(PromptTooltip(ID_APP_ABOUT), "About");
    EXPECT_EQ(GetToolbarTemplate(IDR_MAINFRAME).buttons, (std::vector<int>{57607, 0, 57664}));
}

// Each control lands where x·baseX/4, y·baseY/8 say, with the base units of the dialog font.
TEST(Forms, ControlsLandAtTheirDialogUnitPositions) {
    for (const int nID : {IDD_ADD_FIELD, IDD_KESTREL_FORM, IDD_CREATE_INDEX}) {
        const CDialogTemplate& tmpl = GetDialogTemplate(nID);
        // Both owners are declared outside the branches because units and item refer to the object
        // after the branch ends. Only one of them is filled.
        std::unique_ptr<CDialog> dialog;
        std::unique_ptr<CFormWindow> form;
        const CDialogUnits* units = nullptr;
        std::function<QWidget*(int)> item;
        if (tmpl.child) {
            form = std::make_unique<CFormWindow>(nID);
            units = &form->GetDialogUnits();
            item = [&](int n) { return form->GetDlgItem(n); };
        } else {
            dialog = std::make_unique<CDialog>(nID);
            units = &dialog->GetDialogUnits();
            item = [&](int n) { return dialog->GetDlgItem(n); };
            EXPECT_EQ(dialog->size(), units->MapSize(tmpl.cx, tmpl.cy));
            EXPECT_EQ(FromQ(dialog->windowTitle()), tmpl.caption);
        }
        // The expected base units are measured afresh from the font the units report, so the check
        // does not repeat the values it is testing.
        const QFontMetrics metrics(units->GetFont());
        EXPECT_EQ(units->GetBaseY(), metrics.height());
        // The horizontal unit is the average letter width: 52 letters that take 312 pixels
        // together give 312 / 52 = 6.
        EXPECT_EQ(units->GetBaseX(),
                  qRound(metrics.horizontalAdvance(
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
                         52.0));
        for (const CControlTemplate& control : tmpl.controls) {
            // A shared number cannot pick out one control, so these cannot be looked up and
            // compared.
            if (control.nID == IDC_STATIC) {
                continue;
            }
            // Integer division cuts off the fraction where MulDiv rounds. With x = 7 and a base of
            // 6 this gives 42 / 4 = 10, while MulDiv gives 11, hence the tolerance of one pixel
            // below.
            const QRect expected(
                control.x * units->GetBaseX() / 4, control.y * units->GetBaseY() / 8,
                control.cx * units->GetBaseX() / 4, control.cy * units->GetBaseY() / 8);
            const QRect actual = item(control.nID)->geometry();
            // Exact up to MulDiv's rounding.
            EXPECT_NEAR(actual.x(), expected.x(), 1) << nID << "/" << control.nID;
            EXPECT_NEAR(actual.y(), expected.y(), 1) << nID << "/" << control.nID;
            EXPECT_NEAR(actual.width(), expected.width(), 1) << nID << "/" << control.nID;
            if (control.kind == ControlKind::ComboBox) {
                EXPECT_LT(actual.height(), expected.height()) << "closed combo box";
            } else {
                EXPECT_NEAR(actual.height(), expected.height(), 1) << nID << "/" << control.nID;
            }
        }
    }
    EXPECT_EQ(CDialogUnits::MulDiv(7, 6, 4), 11);  // 10.5 rounds up
    // Halves round away from zero on both sides: -42 / 4 is -10.5 and becomes -11, not -10.
    EXPECT_EQ(CDialogUnits::MulDiv(-7, 6, 4), -11);
}

TEST(Forms, ControlsByNumberStylesAndTabOrder) {
    CDialog dialog(IDD_ADD_FIELD);
    EXPECT_NE(dialog.Item<QLineEdit>(IDC_FIELD_NAME), nullptr);
    EXPECT_NE(dialog.Item<CComboBox>(IDC_FIELD_TYPE), nullptr);
    // An unknown number gives null here, whereas Item throws a logic_error both for an unknown
    // number and for a control of another type.
    EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);
    // Written as a try block because the message is checked too. The control exists but is a line
    // edit, so it is the requested type that fails.
    try {
        dialog.Item<QPushButton>(IDC_FIELD_NAME);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("1007"), std::string::npos) << e.what();
    }
    EXPECT_THROW(dialog.Item<QLineEdit>(4242), std::logic_error);

    // The size field and its label start hidden, yet the size field keeps its place in the tab
    // order checked below, because the focus chain also holds hidden widgets.
    EXPECT_TRUE(dialog.GetDlgItem(IDC_FIELD_SIZE)->isHidden());
    EXPECT_TRUE(dialog.GetDlgItem(IDC_FIELD_SIZE_LABEL)->isHidden());
    EXPECT_TRUE(dialog.Item<QPushButton>(IDOK)->isDefault());
    EXPECT_FALSE(dialog.Item<QPushButton>(IDCANCEL)->isDefault());
    EXPECT_EQ(dialog.Item<QLabel>(IDC_FIELD_SIZE_LABEL)->buddy(),
              dialog.GetDlgItem(IDC_FIELD_SIZE));
    EXPECT_EQ(GetWindowText(dialog.GetDlgItem(IDC_NULLABLE)), "&Nullable");

    // Tab order is template order: the focus chain visits the controls that take input in turn.
    std::vector<int> order;
    QWidget* widget = dialog.GetDlgItem(IDC_FIELD_NAME);
    for (int i = 0; i < 6; ++i) {
        order.push_back(widget->property("kestrelControlId").toInt());
        // The step is taken at least once, or the walk would stay on the control just recorded.
        // Widgets without a control number and those that take no focus, such as labels, are
        // passed over. The chain is a ring, so the walk after the sixth control comes round to the
        // start and ends.
        do {
            widget = widget->nextInFocusChain();
        } while (!widget->property("kestrelControlId").isValid() ||
                 widget->focusPolicy() == Qt::NoFocus);
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_FIELD_NAME, IDC_FIELD_TYPE, IDC_FIELD_SIZE, IDC_NULLABLE,
                                       IDOK, IDCANCEL}));

    // The controls of a form can be reached straight after construction; Create has not been
    // called on any of these three.
    CFormWindow page(IDD_FIELDS_PAGE);
    EXPECT_FALSE(page.GetDlgItem(IDC_DELETE)->isEnabled());
    EXPECT_NE(page.Item<CListCtrl>(IDC_FIELD_LIST), nullptr);
    CFormWindow data(IDD_DATA_PAGE);
    EXPECT_TRUE(data.GetDlgItem(IDC_EDIT)->isHidden());
    EXPECT_FALSE(data.GetDlgItem(IDC_EDIT)->isEnabled());
    CFormWindow view(IDD_KESTREL_FORM);
    EXPECT_NE(view.Item<CTabCtrl>(IDC_TABS), nullptr);
    EXPECT_TRUE(view.Item<CComboBox>(IDC_DATASOURCE)->IsSorted());
}

TEST(Forms, StaticTextsShowAmpersandsAsTold) {
    CDialog about(IDD_ABOUTBOX);
    auto* version = about.Item<QLabel>(IDC_VERSION);
    // QLabel treats an ampersand as a mnemonic mark only when it has a buddy, so without one the
    // text shows its ampersands as they are.
    EXPECT_EQ(version->buddy(), nullptr);
    EXPECT_EQ(version->textFormat(), Qt::PlainText);
    CDialog index(IDD_CREATE_INDEX);
    // A table name may hold an ampersand or something that looks like markup, and both must come
    // back unchanged.
    SetWindowText(index.GetDlgItem(IDC_TABLE_NAME), "A&B <b>");
    EXPECT_EQ(GetWindowText(index.GetDlgItem(IDC_TABLE_NAME)), "A&B <b>");
    EXPECT_EQ(index.Item<QLabel>(IDC_TABLE_NAME)->buddy(), nullptr);
}

// A member widget can take a control's place (the about box's link labels do).
TEST(Forms, ReplaceDlgItemKeepsPlaceTextAndNumber) {
    class CLink : public QLabel {};
    CDialog about(IDD_ABOUTBOX);
    // Declared after the dialog so that it is destroyed first and leaves its parent by itself. The
    // other way round, the dialog would delete a child that lives on the stack.
    CLink link;
    const QRect where = about.GetDlgItem(IDC_LINK)->geometry();
    about.ReplaceDlgItem(IDC_LINK, link);
    EXPECT_EQ(about.GetDlgItem(IDC_LINK), &link);
    EXPECT_EQ(link.parentWidget(), &about);
    EXPECT_EQ(link.geometry(), where);
    // The index is the link's position in the template, so a control inserted before it shifts
    // this number.
    EXPECT_EQ(FromQ(link.text()), GetDialogTemplate(IDD_ABOUTBOX).controls[4].text);
    EXPECT_TRUE(about.GetControlTemplate(IDC_LINK)->Has(ControlStyle::Notify));
}

TEST(Forms, ChildFormCreatesOnceAndSizesEvenWhileHidden) {
    QWidget parent;
    CProbeForm form(IDD_FIELDS_PAGE);
    EXPECT_FALSE(form.IsCreated());
    form.resize(50, 50);
    EXPECT_TRUE(form.m_sizes.empty());  // before Create nothing reaches OnSize
    EXPECT_TRUE(form.Create(&parent));
    // A second Create is refused and does not run OnInitDialog again, so the count below stays at
    // 1.
    EXPECT_FALSE(form.Create(&parent));
    EXPECT_EQ(form.m_nInit, 1);
    EXPECT_EQ(form.parentWidget(), &parent);
    EXPECT_EQ(form.size(), form.GetTemplateSize());
    EXPECT_TRUE(form.isHidden());

    // Qt holds back the resize event of a hidden widget until it is shown, yet the form has to
    // learn its new size at once to lay out its controls.
    MoveWindow(&form, QRect(4, 22, 300, 150));
    ASSERT_FALSE(form.m_sizes.empty());
    EXPECT_EQ(form.m_sizes.back(), QSize(300, 150));
}

TEST(Forms, EnterInAChildFormPressesItsDefaultButton) {
    CFormWindow page(IDD_DATA_PAGE);
    page.Create(nullptr);
    int nApply = 0;
    QObject::connect(page.Item<QPushButton>(IDC_APPLY), &QPushButton::clicked, [&] { ++nApply; });
    page.show();
    // The window must be on screen before the edit can take the focus and the key.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* edit = page.Item<QLineEdit>(IDC_SELECT);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(nApply, 1);
}

// What the user does in the dialog, and the result DoModal gives.
TEST(ModalRun, ScriptDrivesTheDialog) {
    struct Case {
        const char* name;
        // The returned number becomes the result only if the dialog is still open. The cases that
        // close it return -7, which must not come out of DoModal; the last case leaves it open,
        // and its 42 does.
        std::function<int(CProbeDialog&)> act;
        int expected;
        int nOK;
        int nCancel;
    } cases[] = {
        {"OK button",
         [](CProbeDialog& d) {
             QTest::keyClicks(d.GetDlgItem(IDC_FIELD_NAME), "Age");
             EXPECT_TRUE(CModalScript::Press(d, IDOK));
             return -7;
         },
         IDOK, 1, 0},
        {"Cancel button",
         [](CProbeDialog& d) {
             CModalScript::Press(d, IDCANCEL);
             return -7;
         },
         IDCANCEL, 0, 1},
        {"Escape",
         [](CProbeDialog& d) {
             QTest::keyClick(&d, Qt::Key_Escape);
             return -7;
         },
         IDCANCEL, 0, 1},
        {"close box",
         [](CProbeDialog& d) {
             // The close box has to pass through OnCancel exactly once, just like Escape and the
             // Cancel button.
             d.close();
             return -7;
         },
         IDCANCEL, 0, 1},
        {"Enter in an edit presses the default button",
         [](CProbeDialog& d) {
             QTest::keyClick(d.GetDlgItem(IDC_FIELD_NAME), Qt::Key_Return);
             return -7;
         },
         IDOK, 1, 0},
        {"Enter with the default button disabled does nothing",
         [](CProbeDialog& d) {
             d.GetDlgItem(IDOK)->setEnabled(false);
             QTest::keyClick(d.GetDlgItem(IDC_FIELD_NAME), Qt::Key_Return);
             // Press reports false for a disabled button, and OnOK stays uncounted on both ways
             // in.
             EXPECT_FALSE(CModalScript::Press(d, IDOK));
             return 42;
         },
         42, 0, 0},
    };
    for (const Case& c : cases) {
        CProbeDialog dialog;
        bool bInitFirst = false;
        CModalScript script;
        script.Then([&](QDialog& d) {
            // The step must find the dialog already initialised, exactly once, and visible.
            bInitFirst = dialog.m_nInit == 1 && d.isVisible();
            return c.act(dynamic_cast<CProbeDialog&>(d));
        });
        EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
        EXPECT_TRUE(bInitFirst) << c.name;
        EXPECT_EQ(dialog.m_nOK, c.nOK) << c.name;
        EXPECT_EQ(dialog.m_nCancel, c.nCancel) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(script.Captions(), std::vector<std::string>{"Add Field"}) << c.name;
    }
}

TEST(ModalRun, NestedDialogsAndBoxesTakeTheirTurns) {
    CScriptedMessages messages;
    // The answer is queued in advance for the Confirm call that the outer dialog's OK handler
    // makes.
    messages.Answer(MsgResult::Yes);
    CModalScript script;
    std::vector<std::string> steps;
    CProbeDialog outer(IDD_CREATE_TABLE);
    // This runs before CDialog::OnOK ends the outer dialog, so the inner dialog and the box open
    // while the outer run is still going on.
    outer.m_onOK = [&] {
        CProbeDialog inner(IDD_ADD_FIELD);
        steps.push_back("inner " + std::to_string(inner.DoModal()));
        steps.push_back(CMessageService::Confirm("Sure?") ? "yes" : "no");
    };
    script
        .Then([&](QDialog& d) {
            steps.push_back("outer");
            CModalScript::Press(d, IDOK);
            return 0;
        })
        .Then([&](QDialog& d) {
            steps.push_back("inner");
            CModalScript::Press(d, IDCANCEL);
            return 0;
        });
    EXPECT_EQ(outer.DoModal(), IDOK);
    // IDCANCEL is 2, hence "inner 2". It follows "inner" because the script's step runs during the
    // inner DoModal, and the text with the result is added after it returns.
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "inner 2", "yes"}));
    EXPECT_EQ(script.Captions(), (std::vector<std::string>{"Create table", "Add Field"}));
    EXPECT_EQ(script.Pending(), 0U);

    // A dialog nobody expected is closed as by the user, and counted.
    CProbeDialog unexpected;
    // The script is still in force but has no steps left, so this run is the unexpected one.
    EXPECT_EQ(unexpected.DoModal(), IDCANCEL);
    EXPECT_EQ(unexpected.m_nCancel, 1);
    EXPECT_EQ(script.Unexpected(), 1U);
}

// A failing handler is reported and the dialog stays; a failing initialisation
// is reported and the dialog still opens.
TEST(ModalRun, FailuresInHandlersAreReportedAndTheDialogStays) {
    CScriptedMessages messages;
    CModalScript script;
    CProbeDialog dialog;
    dialog.m_onInit = [] { throw CThrow(""); };
    dialog.m_onOK = [] { throw CThrow("Field size must be between 1 and 255"); };
    script.Then([&](QDialog& d) {
        // The failed initialisation has already been reported by the time the script gets the
        // dialog.
        EXPECT_EQ(messages.Count(), 1U);
        // The button is enabled here, but the handler threw before the base call, so the dialog
        // did not end and Press gives false.
        EXPECT_FALSE(CModalScript::Press(d, IDOK));
        // Nothing has closed the dialog so far, so this value ends the run.
        return IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(messages.Count(), 2U);
    // An exception without text is reported with this general message, so the user never gets an
    // empty box.
    EXPECT_EQ(messages.Requests()[0].text, "Internal application error.");
    EXPECT_EQ(messages.Requests()[1].text, "Field size must be between 1 and 255");
    EXPECT_EQ(messages.Requests()[1].icon, MsgIcon::Stop);
}

TEST(ModalRun, EndDialogDuringInitialisationEndsTheRun) {
    CModalScript script;
    CProbeDialog dialog;
    dialog.m_onInit = [&] { dialog.EndDialog(IDCANCEL); };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The dialog ended before the script got its turn, so no run is counted and it does not stay
    // on screen.
    EXPECT_EQ(script.Runs(), 0U);
    EXPECT_FALSE(dialog.isVisible());
}
