#pragma once
// Form and dialog layouts as data: controls with their numbers, kinds, texts and
// rectangles in dialog units. Qt-free; framework/ui builds widgets from them.

#include <string>
#include <vector>

namespace kestrel {

enum class ControlKind {
    Static,      // text label
    Edit,        // one-line edit box
    ComboBox,    // drop-down list (not editable); the height includes the dropped list
    PushButton,  // push button
    CheckBox,    // automatic check box
    ListBox,     // list of texts
    ListView,    // list in report mode (rows of columns)
    TabControl,  // row of tabs over a framed area
    GroupBox,    // untitled frame
    Icon,        // the application icon
};

// Style bits of a control. A kind's usual behaviour needs no bit (edits, combo
// boxes, buttons, check boxes and lists are tab stops unless NoTabStop is set).
namespace ControlStyle {
inline constexpr unsigned None = 0;
inline constexpr unsigned Sorted = 1u << 0;         // combo box, list box
inline constexpr unsigned DefaultButton = 1u << 1;  // push button: Enter presses it
inline constexpr unsigned Hidden = 1u << 2;         // created hidden
inline constexpr unsigned Disabled = 1u << 3;       // created disabled
inline constexpr unsigned TabStop = 1u << 4;    // reached with Tab (kinds that are not by default)
inline constexpr unsigned NoTabStop = 1u << 5;  // not reached with Tab
inline constexpr unsigned SingleSelection = 1u << 6;    // list view / list box: one row at a time
inline constexpr unsigned MultipleSelection = 1u << 7;  // list view: several rows
inline constexpr unsigned ShowSelAlways = 1u << 8;      // selection shown without focus
inline constexpr unsigned Notify = 1u << 9;    // static reports clicks; list box reports changes
inline constexpr unsigned VScroll = 1u << 10;  // vertical scroll bar when needed
inline constexpr unsigned AutoHScroll = 1u << 11;       // edit scrolls horizontally
inline constexpr unsigned Border = 1u << 12;            // framed
inline constexpr unsigned NoPrefix = 1u << 13;          // static: "&" is shown as written
inline constexpr unsigned NoIntegralHeight = 1u << 14;  // list box: height not rounded to rows
inline constexpr unsigned ReportView = 1u << 15;        // list view in report mode
}  // namespace ControlStyle

struct CControlTemplate {
    int nID = -1;  // -1 for unnamed statics (several may share it)
    ControlKind kind = ControlKind::Static;
    std::string text;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    unsigned style = ControlStyle::None;

    bool Has(unsigned bits) const { return (style & bits) == bits; }
};

struct CDialogTemplate {
    int nID = 0;
    std::string caption;  // empty for child forms
    std::string fontFace;
    int fontPoints = 8;
    int cx = 0;  // client size in dialog units
    int cy = 0;
    bool child = false;                      // a child form without caption or frame
    std::vector<CControlTemplate> controls;  // template order = tab order
};

// The template with that number; throws std::out_of_range for an unknown one.
const CDialogTemplate& GetDialogTemplate(int nID);

// Numbers of every template there is, ascending.
std::vector<int> GetDialogTemplateIds();

}  // namespace kestrel
