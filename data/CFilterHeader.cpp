/*
 * Keeps one line edit per column inside the header's viewport, below the headings, and turns
 * typing in them into filterEdited. Boxes are indexed by logical column; SyncBoxes adds missing
 * ones when the column count changes, and PlaceBoxes lays them out whenever sections, geometry or
 * focus change. Typing starts a single-shot pause whose end emits filterEdited(false), while Enter
 * and Escape stop that pause and emit filterEdited(true) themselves. Text, state and tool tip live
 * per box, and ShowState is the one place that turns state and tip into colour and tool tip.
 */
#include "data/CFilterHeader.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QThread>
#include <algorithm>

#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// Room between the boxes and around them.
constexpr int kBoxMargin = 1;

// Mixes each channel linearly: f = 0 gives from, f = 1 gives to. With f = 0.30, a white base and
// green 40 of 255 (0.157), green becomes 1 + (0.157 - 1) * 0.30, about 0.75.
QColor Blend(const QColor& from, const QColor& to, float f) {
    const auto mix = [f](float a, float b) { return a + (b - a) * f; };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

}  // namespace

CFilterHeader::CFilterHeader(QWidget* pParent) : QHeaderView(Qt::Horizontal, pParent) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        // Not inside a wait or a dialog that runs an event loop of its own
        // (its command is not done yet): once it has ended.
        if (QThread::currentThread()->loopLevel() > m_nTypedAtLevel) {
            // The timer is single-shot, so it has to be started again here; the check repeats
            // every kPauseMs until the nested loop has ended, and the typed text is not lost.
            m_pause.start();
            return;
        }
        emit filterEdited(false);
    });
    connect(this, &QHeaderView::sectionResized, this, [this] { PlaceBoxes(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { PlaceBoxes(); });
    connect(this, &QHeaderView::geometriesChanged, this, [this] { PlaceBoxes(); });
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
        SyncBoxes();
        PlaceBoxes();
    });
}

// Only ever adds boxes, so going from 5 columns to 0 and back to 5 reuses the same edits with
// their texts and states. PlaceBoxes must follow, since it hides the surplus ones.
void CFilterHeader::SyncBoxes() {
    // Boxes beyond the columns are hidden, not dropped: a model reset passes
    // through no columns, and the texts stay until the page sets others.
    const auto nColumns = static_cast<std::size_t>(std::max(count(), 0));
    while (m_boxes.size() < nColumns) {
        CBox box;
        box.pEdit = new QLineEdit(viewport());
        box.pEdit->setObjectName(QStringLiteral("kestrelFilter%1").arg(m_boxes.size()));
        box.pEdit->setFrame(true);
        box.pEdit->installEventFilter(this);
        // textEdited comes from the user's typing only, not from setText or clear, so SetTexts
        // cannot set off a filter. Each keystroke restarts the pause, and PlaceBoxes lets the
        // focused box grow with its text.
        connect(box.pEdit, &QLineEdit::textEdited, this, [this] {
            m_nTypedAtLevel = QThread::currentThread()->loopLevel();
            m_pause.start();
            PlaceBoxes();
        });
        box.pEdit->show();
        m_boxes.push_back(std::move(box));
        ShowState(static_cast<int>(m_boxes.size()) - 1);
    }
    // Without columns GetTexts returns nothing, so a pause left running would apply an empty set
    // of texts.
    if (nColumns == 0) {
        m_pause.stop();
    }
    updateGeometry();
}

int CFilterHeader::BoxHeight() const {
    if (!m_boxes.empty()) {
        return m_boxes.front().pEdit->sizeHint().height();
    }
    // Before the first box exists, a temporary edit in the header's font supplies the height.
    QLineEdit probe;
    probe.setFont(font());
    return probe.sizeHint().height();
}

// Adds the boxes' band to Qt's own height, and GetHeadingHeight subtracts the same amount, so the
// two must change together. With a 24 pixel heading and 22 pixel boxes the header is 24 + 22 + 2 =
// 48 high, and 48 - 22 - 2 gives the 24 back.
QSize CFilterHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    if (count() > 0) {
        size.setHeight(size.height() + BoxHeight() + 2 * kBoxMargin);
    }
    return size;
}

int CFilterHeader::GetHeadingHeight() const {
    return count() > 0 ? height() - BoxHeight() - 2 * kBoxMargin : height();
}

void CFilterHeader::PlaceBoxes() {
    const int nTop = GetHeadingHeight() + kBoxMargin;
    const int nHeight = BoxHeight();
    for (std::size_t c = 0; c < m_boxes.size(); ++c) {
        QLineEdit* pEdit = m_boxes[c].pEdit;
        const int nColumn = static_cast<int>(c);
        if (nColumn >= count() || isSectionHidden(nColumn)) {
            pEdit->hide();
            continue;
        }
        const int x = sectionViewportPosition(nColumn);
        int w = std::max(sectionSize(nColumn) - 2 * kBoxMargin, 0);
        const QFontMetrics metrics = pEdit->fontMetrics();
        const int nRoom = 2 * metrics.averageCharWidth() + 8;  // the box's frame and margins
        if (pEdit->hasFocus()) {
            // Typed into, a box over a narrow column grows over its neighbours
            // as its text needs (up to the list's right edge).
            const int nWanted =
                std::max(metrics.horizontalAdvance(pEdit->text()), 8 * metrics.averageCharWidth()) +
                nRoom;
            // Never narrower than the column, never past the viewport's edge unless the column
            // itself is. For a 40 pixel column at x = 200 in a 300 pixel viewport, w starts at 38;
            // a wanted 122 is cut to 300 - 200 - 1 = 99, and 99 is used.
            w = std::max(w, std::min(nWanted, viewport()->width() - x - kBoxMargin));
            pEdit->raise();
        } else {
            pEdit->setCursorPosition(0);  // its beginning shows in a narrow box
        }
        pEdit->setGeometry(x + kBoxMargin, nTop, w, nHeight);
        // "Filter" where it fits, nothing in a box too narrow for it.
        const QString hint = QStringLiteral("Filter");
        pEdit->setPlaceholderText(metrics.horizontalAdvance(hint) + nRoom <= w ? hint : QString());
        pEdit->show();
    }
}

// Qt may resize the header here without any section changing, so the boxes are placed again
// afterwards.
void CFilterHeader::updateGeometries() {
    QHeaderView::updateGeometries();
    PlaceBoxes();
}

void CFilterHeader::paintSection(QPainter* pPainter, const QRect& rect, int nLogicalIndex) const {
    if (count() == 0) {
        QHeaderView::paintSection(pPainter, rect, nLogicalIndex);
        return;
    }
    // The heading above, the boxes' band below it.
    QRect heading = rect;
    // Qt centres the heading in the rectangle it is given, so it gets only the upper part; with
    // the full height its text would slide under the boxes.
    heading.setHeight(std::max(GetHeadingHeight(), 0));
    QHeaderView::paintSection(pPainter, heading, nLogicalIndex);
    pPainter->fillRect(
        QRect(rect.left(), heading.bottom() + 1, rect.width(), rect.height() - heading.height()),
        palette().brush(QPalette::Window));
}

bool CFilterHeader::eventFilter(QObject* pObject, QEvent* pEvent) {
    if (pEvent->type() == QEvent::FocusIn || pEvent->type() == QEvent::FocusOut) {
        if (qobject_cast<QLineEdit*>(pObject) != nullptr) {
            // After Qt has moved the focus.
            QTimer::singleShot(0, this, [this] { PlaceBoxes(); });
        }
    }
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pEdit = qobject_cast<QLineEdit*>(pObject);
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // The keypad's Enter carries KeypadModifier, which is masked out so that it works like
        // Return. With Ctrl, Shift or Alt held the key is left to the edit.
        if (pEdit != nullptr && (pKey->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (pKey->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    m_pause.stop();
                    emit filterEdited(true);
                    return true;
                case Qt::Key_Escape:
                    // Escape in an empty box has nothing to clear and goes on to the default
                    // handling.
                    if (pEdit->text().isEmpty()) {
                        break;
                    }
                    // clear() does not emit textEdited, so the change has to be announced
                    // explicitly below. Stopping the pause keeps the same texts from being applied
                    // a second time.
                    pEdit->clear();
                    m_pause.stop();
                    emit filterEdited(true);
                    return true;
                case Qt::Key_Down:
                    // The pause is left running, so text typed just before Down is still applied
                    // when it ends.
                    emit leftToRows();
                    return true;
                default:
                    break;
            }
        }
    }
    return QHeaderView::eventFilter(pObject, pEvent);
}

std::vector<std::string> CFilterHeader::GetTexts() const {
    std::vector<std::string> texts;
    // Bounded by the column count as well, which leaves out the texts kept in surplus hidden
    // boxes.
    for (std::size_t c = 0; c < m_boxes.size() && static_cast<int>(c) < count(); ++c) {
        texts.push_back(FromQ(m_boxes[c].pEdit->text()));
    }
    return texts;
}

void CFilterHeader::SetTexts(const std::vector<std::string>& texts) {
    // A pause still running from earlier typing would otherwise apply the texts set here as if the
    // user had typed them.
    m_pause.stop();
    for (std::size_t c = 0; c < m_boxes.size(); ++c) {
        m_boxes[c].pEdit->setText(c < texts.size() ? ToQ(texts[c]) : QString());
    }
    PlaceBoxes();
}

// Null for a negative column or one without a box; the setters rely on this as their bounds check.
// A surplus box kept hidden is still returned.
QLineEdit* CFilterHeader::GetBox(int nColumn) const {
    return nColumn >= 0 && static_cast<std::size_t>(nColumn) < m_boxes.size()
               ? m_boxes[static_cast<std::size_t>(nColumn)].pEdit
               : nullptr;
}

void CFilterHeader::SetBoxState(int nColumn, BoxState state, const QString& reason) {
    if (GetBox(nColumn) == nullptr) {
        return;
    }
    CBox& box = m_boxes[static_cast<std::size_t>(nColumn)];
    box.state = state;
    box.reason = reason;
    ShowState(nColumn);
}

CFilterHeader::BoxState CFilterHeader::GetBoxState(int nColumn) const {
    return GetBox(nColumn) != nullptr ? m_boxes[static_cast<std::size_t>(nColumn)].state
                                      : BoxState::Plain;
}

void CFilterHeader::SetBoxEnabled(int nColumn, bool bEnabled, const QString& tip) {
    if (QLineEdit* pEdit = GetBox(nColumn)) {
        pEdit->setEnabled(bEnabled);
        m_boxes[static_cast<std::size_t>(nColumn)].tip = tip;
        ShowState(nColumn);
    }
}

void CFilterHeader::SetBoxTip(int nColumn, const QString& tip) {
    if (GetBox(nColumn) != nullptr) {
        m_boxes[static_cast<std::size_t>(nColumn)].tip = tip;
        ShowState(nColumn);
    }
}

// Expects a column that has a box, as its callers have made sure. The tint starts from the
// header's palette each time, so repeated calls do not darken it, and Plain restores the normal
// colour.
void CFilterHeader::ShowState(int nColumn) {
    const CBox& box = m_boxes[static_cast<std::size_t>(nColumn)];
    // The header's own palette, tinted: towards the highlight while the
    // filter applies, towards red when it is refused.
    QPalette colours = palette();
    const QColor base = colours.color(QPalette::Base);
    if (box.state == BoxState::Applied) {
        colours.setColor(QPalette::Base, Blend(base, colours.color(QPalette::Highlight), 0.18F));
    } else if (box.state == BoxState::Refused) {
        colours.setColor(QPalette::Base, Blend(base, QColor(220, 40, 40), 0.30F));
    }
    box.pEdit->setPalette(colours);
    // The box's own tip is kept while a refusal shows its reason, and returns with the next state
    // that is not Refused.
    box.pEdit->setToolTip(box.state == BoxState::Refused ? box.reason : box.tip);
}

}  // namespace kestrel
