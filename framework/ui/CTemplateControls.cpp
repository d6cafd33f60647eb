/*
 * Turns a dialog template into child widgets of a host and keeps one entry per control, in
 * template order, tying number, template data and widget together. Build must run first: it sets
 * the units and font that Create measures with, then links labels to their buddies and chains the
 * tab order. Lookups walk the entries, so the first match wins when numbers repeat. Entries hold
 * guarded pointers, so a widget deleted elsewhere reads as null and is skipped. Replace swaps the
 * widget inside an entry and leaves its template data as it was.
 */
#include "framework/ui/CTemplateControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "framework/ui/CComboBox.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

namespace S = ControlStyle;

// Labels, group boxes and icons take focus only when the template asks for it; the other kinds
// take it unless the template forbids it.
bool TakesFocus(const CControlTemplate& control) {
    switch (control.kind) {
        case ControlKind::Static:
        case ControlKind::GroupBox:
        case ControlKind::Icon:
            return control.Has(S::TabStop);
        default:
            return !control.Has(S::NoTabStop);
    }
}

// A single "&" before a character marks a mnemonic; "&&" is a literal ampersand.
bool HasMnemonic(const std::string& text) {
    // Stops one short of the end so that text[i + 1] exists; a trailing "&" therefore marks
    // nothing. In "&&&Name" the first two are skipped as a pair and the third, before "N", counts.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&') {
                return true;
            }
            ++i;
        }
    }
    return false;
}

}  // namespace

// Host and template are kept by address, and the entries point into tmpl.controls, so the template
// must outlive this object and its control list must not change.
void CTemplateControls::Build(QWidget& host, const CDialogTemplate& tmpl) {
    if (m_pTemplate != nullptr) {
        throw std::logic_error("The controls of form " + std::to_string(tmpl.nID) +
                               " are built already");
    }
    m_pHost = &host;
    m_pTemplate = &tmpl;
    m_units.emplace(tmpl.fontFace, tmpl.fontPoints);
    // Set before the controls are created, so that they inherit the font and the combo box's size
    // hint and row height are measured with it.
    host.setFont(m_units->GetFont());

    for (const CControlTemplate& control : tmpl.controls) {
        QWidget* widget = Create(control, host);
        if (control.Has(S::Disabled)) {
            widget->setEnabled(false);
        }
        if (control.Has(S::Hidden)) {
            widget->hide();
        }
        m_entries.push_back(CEntry{control.nID, &control, widget});
    }

    // A label with a mnemonic leads to the control after it.
    for (std::size_t i = 0; i + 1 < m_entries.size(); ++i) {
        const CControlTemplate& control = *m_entries[i].pTemplate;
        if (control.kind == ControlKind::Static && !control.Has(S::NoPrefix) &&
            HasMnemonic(control.text)) {
            // The cast cannot fail here, since Create makes a QLabel for each Static. The buddy is
            // simply the next entry, whatever its kind, so template order matters.
            qobject_cast<QLabel*>(m_entries[i].pWidget.data())->setBuddy(m_entries[i + 1].pWidget);
        }
    }
    ApplyTabOrder();
}

QWidget* CTemplateControls::Create(const CControlTemplate& control, QWidget& host) const {
    const CDialogUnits& units = *m_units;
    const QRect rect = units.MapRect(control.x, control.y, control.cx, control.cy);
    QWidget* widget = nullptr;

    switch (control.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(&host);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            // Plain text: "&" is a mnemonic only with a buddy, and never markup.
            label->setTextFormat(Qt::PlainText);
            label->setText(ToQ(control.text));
            widget = label;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(&host);
            edit->setFrame(control.Has(S::Border));
            widget = edit;
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = new CComboBox(&host);
            combo->SetSorted(control.Has(S::Sorted));
            // The template's height includes the dropped list; the closed box is one line.
            const int closed = std::min(combo->sizeHint().height(), rect.height());
            // With a template height of 100, a closed box of 24 and rows of 16, (100 - 24) / 16
            // shows 4 rows. A template no taller than the closed box gives 0, which is raised to
            // 1; the row height is kept above 0 for the division.
            const int rowHeight = std::max(combo->fontMetrics().height(), 1);
            combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / rowHeight));
            combo->setGeometry(rect.x(), rect.y(), rect.width(), closed);
            widget = combo;
            break;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(ToQ(control.text), &host);
            button->setDefault(control.Has(S::DefaultButton));
            widget = button;
            break;
        }
        case ControlKind::CheckBox:
            widget = new QCheckBox(ToQ(control.text), &host);
            break;
        case ControlKind::ListBox: {
            auto* list = new CListBox(&host);
            list->SetSorted(control.Has(S::Sorted));
            list->setFrameShape(control.Has(S::Border) ? QFrame::StyledPanel : QFrame::NoFrame);
            list->setVerticalScrollBarPolicy(control.Has(S::VScroll) ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
            widget = list;
            break;
        }
        case ControlKind::ListView: {
            auto* list = new CListCtrl(&host);
            list->SetMultipleSelection(control.Has(S::MultipleSelection));
            list->SetShowSelectionAlways(control.Has(S::ShowSelAlways));
            list->setFrameShape(control.Has(S::Border) ? QFrame::StyledPanel : QFrame::NoFrame);
            widget = list;
            break;
        }
        case ControlKind::TabControl: {
            auto* tabs = new CTabCtrl(&host);
            tabs->SetTabStop(!control.Has(S::NoTabStop));
            widget = tabs;
            break;
        }
        case ControlKind::GroupBox: {
            auto* group = new QGroupBox(ToQ(control.text), &host);
            group->lower();  // a frame behind the controls it surrounds
            widget = group;
            break;
        }
        case ControlKind::Icon: {
            auto* icon = new QLabel(&host);
            const int side =
                host.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &host);
            icon->setPixmap(QApplication::windowIcon().pixmap(side, side));
            icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Grows to the icon's size where the template is smaller, so the picture is not cut
            // off: 20 by 20 with a 32 pixel icon becomes 32 by 32.
            icon->setGeometry(rect.x(), rect.y(), std::max(side, rect.width()),
                              std::max(side, rect.height()));
            widget = icon;
            break;
        }
    }

    // Combo boxes and icons have set their own geometry above, and the plain template rectangle
    // would undo it.
    if (control.kind != ControlKind::ComboBox && control.kind != ControlKind::Icon) {
        widget->setGeometry(rect);
    }
    // SetTabStop has already set the policy of the tab control and its bar together.
    if (control.kind != ControlKind::TabControl) {
        widget->setFocusPolicy(TakesFocus(control) ? Qt::StrongFocus : Qt::NoFocus);
    }
    widget->setProperty("kestrelControlId", control.nID);
    return widget;
}

// Links each focusable control to the one before it, stepping over the rest: edit, label, button
// gives the single pair edit, button. It goes by the template's styles, not the widget's present
// policy, so it can be run again after Replace.
void CTemplateControls::ApplyTabOrder() const {
    QWidget* previous = nullptr;
    for (const CEntry& entry : m_entries) {
        QWidget* widget = entry.pWidget;
        if (widget == nullptr || !TakesFocus(*entry.pTemplate)) {
            continue;
        }
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

const CDialogTemplate& CTemplateControls::GetTemplate() const {
    if (m_pTemplate == nullptr) {
        throw std::logic_error("The form has no controls yet");
    }
    return *m_pTemplate;
}

const CDialogUnits& CTemplateControls::GetUnits() const {
    if (!m_units) {
        throw std::logic_error("The form has no controls yet");
    }
    return *m_units;
}

QSize CTemplateControls::GetTemplateSize() const {
    return GetUnits().MapSize(GetTemplate().cx, GetTemplate().cy);
}

// A deleted widget's entry is passed over, so a later control with the same number can be found;
// FindTemplate still answers for the deleted one.
QWidget* CTemplateControls::Find(int nID) const {
    for (const CEntry& entry : m_entries) {
        if (entry.nID == nID && entry.pWidget != nullptr) {
            return entry.pWidget;
        }
    }
    return nullptr;
}

const CControlTemplate* CTemplateControls::FindTemplate(int nID) const {
    for (const CEntry& entry : m_entries) {
        if (entry.nID == nID) {
            return entry.pTemplate;
        }
    }
    return nullptr;
}

// A null widget means the number was not found, and expected is then not used. Before Build the
// form's number is given as "?".
void CTemplateControls::ThrowWrongControl(int nID, const QWidget* pWidget,
                                          const char* expected) const {
    const std::string form = m_pTemplate ? std::to_string(m_pTemplate->nID) : std::string("?");
    if (pWidget == nullptr) {
        throw std::logic_error("Form " + form + " has no control " + std::to_string(nID));
    }
    throw std::logic_error("Control " + std::to_string(nID) + " of form " + form + " is a " +
                           pWidget->metaObject()->className() + ", not a " + expected);
}

void CTemplateControls::Replace(int nID, QWidget& control) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [nID](const CEntry& entry) {
        return entry.nID == nID && entry.pWidget != nullptr;
    });
    if (it == m_entries.end()) {
        ThrowWrongControl(nID, nullptr, "");
    }
    QWidget* old = it->pWidget;
    // Without this return the widget would be deleted below while its entry still stood for it.
    if (old == &control) {
        return;
    }
    // Comes first because setParent hides the widget, and stackUnder needs both widgets under the
    // same parent.
    control.setParent(m_pHost);
    control.setGeometry(old->geometry());
    control.setFocusPolicy(old->focusPolicy());
    control.setEnabled(old->isEnabled());
    // isHidden tells whether the control itself was hidden. isVisible would be false for all
    // controls while the host is not yet shown, and the new one would then stay hidden.
    control.setVisible(!old->isHidden());
    control.setProperty("kestrelControlId", nID);
    // Text is carried over only between two labels or two buttons; with other kinds the new widget
    // keeps its own content.
    if (auto* oldLabel = qobject_cast<QLabel*>(old)) {
        if (auto* newLabel = qobject_cast<QLabel*>(&control)) {
            newLabel->setTextFormat(oldLabel->textFormat());
            newLabel->setAlignment(oldLabel->alignment());
            newLabel->setWordWrap(oldLabel->wordWrap());
            newLabel->setText(oldLabel->text());
        }
    } else if (auto* oldButton = qobject_cast<QAbstractButton*>(old)) {
        if (auto* newButton = qobject_cast<QAbstractButton*>(&control)) {
            newButton->setText(oldButton->text());
        }
    }
    control.stackUnder(old);
    // Buddies move while the old widget still exists, since a label drops its buddy once that is
    // destroyed.
    for (const CEntry& entry : m_entries) {
        if (auto* label = qobject_cast<QLabel*>(entry.pWidget.data());
            label && label->buddy() == old) {
            label->setBuddy(&control);
        }
    }
    it->pWidget = &control;
    delete old;
    // The new widget joined the focus chain at a place of its own, so the chain is linked afresh
    // from the entries, which by now hold it.
    ApplyTabOrder();
}

bool CTemplateControls::PressDefaultButton() const {
    if (m_pHost == nullptr) {
        return false;
    }
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    // Focus may lie in another window, so the button counts only when it is inside this host. It
    // need not be the default button, nor one from the template.
    if (focused != nullptr && m_pHost->isAncestorOf(focused) && focused->isEnabled()) {
        focused->click();
        return true;
    }
    for (const CEntry& entry : m_entries) {
        auto* button = qobject_cast<QPushButton*>(entry.pWidget.data());
        // A hidden default button is passed over and the search goes on; a disabled one ends it.
        // Nothing here is touched after click(), whose handlers may close the form.
        if (button != nullptr && entry.pTemplate->Has(S::DefaultButton) && !button->isHidden()) {
            if (button->isEnabled()) {
                button->click();
            }
            return true;
        }
    }
    return false;
}

QWidget* CTemplateControls::FirstTabStop() const {
    for (const CEntry& entry : m_entries) {
        QWidget* widget = entry.pWidget;
        // Reads the widget's current policy, so a tab control set to ClickFocus is passed over.
        // isHidden lets this work before the form is shown.
        if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            !widget->isHidden()) {
            return widget;
        }
    }
    return nullptr;
}

}  // namespace kestrel
