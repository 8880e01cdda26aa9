/*
 * Lays out searched words as a wrapping cloud of tags inside a table row and forwards taps to a
 * delegate. The constructor fixes the cloud's place, width and look; setTags() then swaps the
 * words, and height() must follow to fit the cloud, which starts with no height. Keyboard focus
 * works on tag indexes, with geometry and activation both taken from the cloud.
 */
#include "recipes/KORecipeSearchHistoryCell.h"

#include <KTFont.h>
#include <KTPhoneProfile.h>
#include <KTTagCloudView.h>
#include <KTView.h>

KORecipeSearchHistoryCell::KORecipeSearchHistoryCell(const QString& reuseIdentifier, QWidget* parent)
    : KTTableViewCell(reuseIdentifier, parent) {
    KTView::setBackgroundColor(this, Qt::white);
    KTView::setBackgroundColor(contentView(), Qt::white);
    // The member starts at 0, so the margin becomes 20; on a 375 wide screen the cloud is 375 - 40
    // - 6 = 329 wide.
    if (m_leftDistance == 0)
        m_leftDistance = 20;
    const int w = KTPhoneProfile::current().width;
    m_cloud = new KTTagCloudView(contentView());
    m_cloud->setObjectName(QStringLiteral("historyTags"));
    m_cloud->setGeometry(qRound(m_leftDistance), 2, qRound(w - 2 * m_leftDistance - 6), 0);
    m_cloud->setScrollEnabled(false);
    // A tap on a tag is not a move of the keyboard focus: the search field stays in editing.
    m_cloud->setFocusPolicy(Qt::NoFocus);
    // Selection is on, as by default; the selected look equals the normal one, so a tap shows nothing.
    m_cloud->setEnableTagSelection(true);
    m_cloud->setHorizontalSpacing(16);
    m_cloud->setVerticalSpacing(10);
    KTTagConfig config;
    config.font = KTFont::regular(14);
    config.textColor = QColor(0xAF, 0xB3, 0xC1);
    config.selectedTextColor = config.textColor;
    config.backgroundColor = QColor(0xF5, 0xF6, 0xF8);
    config.selectedBackgroundColor = config.backgroundColor;
    // Half of exactHeight, which makes the ends of a pill full half circles; focusPartOutline()
    // reads the same radius.
    config.cornerRadius = 15;
    config.selectedCornerRadius = 15;
    config.extraSize = QSize(24, 12);
    config.exactHeight = 30;
    m_cloud->setDefaultConfig(config);
    m_cloud->didTapTag = [this](int index, const QString& text, bool selected) {
        // The guard is a QPointer that clears itself when its object dies, so a late tap cannot
        // reach a dead delegate. A null guard also silences taps.
        if (m_delegate && m_delegateGuard)
            m_delegate->textTagCollectionView(m_cloud, text, index, selected);
    };
}

void KORecipeSearchHistoryCell::setDelegate(KORecipeSearchHistoryCellDelegate* delegate, QObject* guard) {
    m_delegate = delegate;
    m_delegateGuard = guard;
}

void KORecipeSearchHistoryCell::setTags(const QStringList& tags) {
    m_tags = tags;
    m_cloud->removeAllTags();
    m_cloud->addTags(tags);
}

double KORecipeSearchHistoryCell::height() {
    const QRect frame = m_cloud->geometry();
    const int content = m_cloud->contentHeight();
    // Only the height changes. Content of 70 gives a row of 80: 2 above the cloud and 8 below.
    m_cloud->setGeometry(frame.x(), frame.y(), frame.width(), content);
    m_height = content + 10;
    return m_height;
}

int KORecipeSearchHistoryCell::heightForWidth(int) const {
    return qRound(m_cloud->contentHeight() + 10.0);
}

int KORecipeSearchHistoryCell::focusPartCount() const {
    return m_cloud->tagCount();
}

int KORecipeSearchHistoryCell::focusPart() const {
    // The stored index can outlive a longer tag list; past the end it reads as -1, no part.
    return m_focusPart < m_cloud->tagCount() ? m_focusPart : -1;
}

QRect KORecipeSearchHistoryCell::focusPartRect(int part) const {
    const QRect tag = m_cloud->tagRect(part);
    // Tag rectangles are relative to the cloud's content widget, so they are mapped into the
    // cell's coordinates.
    return QRect(m_cloud->contentWidget()->mapTo(this, tag.topLeft()), tag.size());
}

KTOutline KORecipeSearchHistoryCell::focusPartOutline(int part) const {
    // A pill: the ring goes around it, rounded as it is.
    return KTOutline::rounded(QRectF(focusPartRect(part)), m_cloud->defaultConfig().cornerRadius, false);
}

void KORecipeSearchHistoryCell::activateFocusPart(int part) {
    m_cloud->tapTag(part);
}
