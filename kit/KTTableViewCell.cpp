/*
 * Keeps the state of one table row and paints its background, hairline and edit circle beneath a
 * content widget that holds the row's own widgets. Selection and highlight changes only repaint;
 * editing also moves the content through layoutContent(). routeTo() turns a widget into child
 * positions, and partAt() walks such positions back to a widget, in this cell or in one built
 * alike.
 */
#include "KTTableViewCell.h"

#include <QPainter>

KTTableViewCell::KTTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier) {
    // Tab reaches a row as a finger does (a tap never takes the focus from a field).
    setFocusPolicy(Qt::TabFocus);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("kt_cellContent"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

namespace {
// Leaves out windows and children that are not widgets. routeTo() and partAt() must count with the
// same list, or their positions would not match.
QList<QWidget*> childWidgets(const QWidget* parent) {
    QList<QWidget*> kids;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            kids.append(w);
    return kids;
}
} // namespace

QList<int> KTTableViewCell::routeTo(const QWidget* part) const {
    QList<int> route;
    if (!part || !isAncestorOf(part))
        return route;
    // Climbs from part to the cell, putting each position in front: the third widget in the
    // content view gives {0, 2} while that view is the cell's first child.
    for (const QWidget* w = part; w != this; w = w->parentWidget())
        route.prepend(int(childWidgets(w->parentWidget()).indexOf(const_cast<QWidget*>(w))));
    return route;
}

QWidget* KTTableViewCell::partAt(const QList<int>& route) const {
    QWidget* w = const_cast<KTTableViewCell*>(this);
    for (int i : route) {
        const QList<QWidget*> kids = childWidgets(w);
        if (i < 0 || i >= kids.size())
            return nullptr;
        w = kids.at(i);
    }
    // An empty route also stands for a widget outside the cell, so it must not lead to the cell
    // itself.
    return route.isEmpty() ? nullptr : w;
}

void KTTableViewCell::setSelected(bool selected, bool) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void KTTableViewCell::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void KTTableViewCell::setEditing(bool editing) {
    if (m_editing == editing)
        return;
    m_editing = editing;
    layoutContent();
    update();
}

void KTTableViewCell::setRowHidden(bool hidden) {
    m_rowHidden = hidden;
    // A row the table has placed follows at once; any other waits until the table places it.
    if (m_indexPath.section >= 0 && parentWidget())
        setVisible(!hidden);
}

void KTTableViewCell::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void KTTableViewCell::setSwipeOffset(double offset) {
    m_swipeOffset = offset;
    layoutContent();
}

void KTTableViewCell::layoutContent() {
    const int left = m_editing ? EditingInset : 0;
    // A swipe moves the content without narrowing it: in an editing cell 320 wide, an offset of 80
    // puts it at x = 44 - 80 = -36, still 276 wide.
    m_content->setGeometry(left - qRound(m_swipeOffset), 0, width() - left, height());
}

void KTTableViewCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void KTTableViewCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // While editing, the filled circle shows the selection and the row keeps its plain background.
    const bool showSelection =
        m_selectionStyle != SelectionStyleNone && !m_editing && (m_highlighted || m_selected);
    p.fillRect(rect(), showSelection ? m_selectedBackground : m_background);
    // The table marks every row but the last of a section for a hairline along its bottom edge.
    if (property("kt_separator").toBool()) {
        const int inset = property("kt_separatorInset").toInt() + (m_editing ? EditingInset : 0);
        p.fillRect(QRectF(inset, height() - 1, width() - inset, 1),
                   property("kt_separatorColor").value<QColor>());
    }
    if (m_editing) {
        p.setRenderHint(QPainter::Antialiasing);
        // Centred in the 44 wide inset: with no swipe the circle spans x = 11 to 33.
        const QRectF circle(EditingInset / 2.0 - 11 - m_swipeOffset, height() / 2.0 - 11, 22, 22);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_tint);
            p.drawEllipse(circle);
            QPen tick(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(tick);
            const QPointF c = circle.center();
            p.drawPolyline(QPolygonF({c + QPointF(-5, 0), c + QPointF(-1.5, 4), c + QPointF(5, -4)}));
        } else {
            p.setPen(QPen(QColor(0xC7, 0xC7, 0xCC), 1.5));
            p.setBrush(Qt::NoBrush);
            // Pulled in by half the pen's width, so the ring stays within the filled circle's
            // bounds.
            p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }
}
