#include "KTCollectionViewCell.h"

#include <QResizeEvent>

KTCollectionViewCell::KTCollectionViewCell(const QString& reuseIdentifier, QWidget* parent)
    : KTCollectionReusableView(reuseIdentifier, parent) {
    // Tab reaches a cell as a finger does (a tap never takes the focus from a field).
    setFocusPolicy(Qt::TabFocus);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("kt_cellContent"));
}

void KTCollectionViewCell::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void KTCollectionViewCell::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void KTCollectionViewCell::resizeEvent(QResizeEvent* event) {
    KTCollectionReusableView::resizeEvent(event);
    m_content->setGeometry(rect());
}
