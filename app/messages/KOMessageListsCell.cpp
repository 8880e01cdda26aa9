/*
 * Builds a message row as a white rounded card on a transparent cell and keeps the card's geometry
 * in step with the content view. The constructor creates the card's children once; layoutCard
 * places them, run both from the cell's own resize and from the event filter on the content view.
 * The edit mark is no child widget: paintEvent draws it from the editing and selected state, so
 * both setters ask for a repaint.
 */
#include "messages/KOMessageListsCell.h"

#include <KTFont.h>
#include <KTImage.h>
#include <KTImageView.h>
#include <KTLabel.h>

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

const QString KOMessageListsCell::ReuseIdentifier = QStringLiteral("KOMessageListsCell");

KOMessageListsCell::KOMessageListsCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    setBackgroundColor(Qt::transparent);
    m_bg = new QWidget(contentView());
    m_bg->setObjectName(QStringLiteral("bgView"));
    m_bg->setAttribute(Qt::WA_StyledBackground);
    // The selector matches the object name set above, which keeps the white box and its corners
    // off the child widgets.
    m_bg->setStyleSheet(QStringLiteral("#bgView { background: white; border-radius: 12px; }"));
    m_picture = new KTImageView(QStringLiteral("message_icon_read"), m_bg);
    m_picture->setContentMode(KTImageView::Center);
    m_title = new KTLabel(QString(), Qt::black, KTFont::medium(16), m_bg);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setNumberOfLines(1);
    m_time = new QLabel(m_bg);
    m_time->setObjectName(QStringLiteral("timeLabel"));
    m_time->setFont(KTFont::regular(14));
    m_time->setStyleSheet(QStringLiteral("color: rgb(175, 179, 193); background: transparent;"));
    // The edit mode narrows the content beside the check marks without resizing the row: the
    // card follows the content's own width.
    contentView()->installEventFilter(this);
}

QString KOMessageListsCell::markImageName() const {
    return isSelected() ? QStringLiteral("mine_records_select_s") : QStringLiteral("mine_records_select_n");
}

void KOMessageListsCell::setSelected(bool selected, bool animated) {
    KTTableViewCell::setSelected(selected, animated);
    update();
}

void KOMessageListsCell::setEditing(bool editing) {
    KTTableViewCell::setEditing(editing);
    update();
}

void KOMessageListsCell::paintEvent(QPaintEvent*) {
    if (!isEditing())
        return;
    // The app's check mark in place of the platform's circle.
    QPainter p(this);
    const QPixmap mark = KTImage::named(markImageName(), QSize(20, 20));
    // Centres the 20-pixel mark in the EditingInset strip; in a row 96 high its top is 48 - 10 =
    // 38. A positive swipe offset moves it left.
    p.drawPixmap(QRect(EditingInset / 2 - 10 - qRound(swipeOffset()), height() / 2 - 10, 20, 20), mark);
}

void KOMessageListsCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    layoutCard();
}

bool KOMessageListsCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == contentView() && event->type() == QEvent::Resize)
        layoutCard();
    // The resize is only observed; the base still decides whether the event is consumed.
    return KTTableViewCell::eventFilter(watched, event);
}

void KOMessageListsCell::layoutCard() {
    const int w = contentView()->width();
    const int h = contentView()->height();
    // Content 375 wide gives a card of 343 and a text width of 343 - 72 - 16 = 255. Both widths
    // stop at 0 in a narrow row.
    m_bg->setGeometry(16, 0, std::max(0, w - 32), h);
    // The fixed offsets suit a row 96 high: 28 + 40 + 28 centres the icon.
    m_picture->setGeometry(16, 28, 40, 40);
    const int left = 16 + 40 + 16;
    const int width = std::max(0, m_bg->width() - left - 16);
    m_title->setGeometry(left, 22, width, 24);
    m_time->setGeometry(left, 22 + 24 + 10, width, 20);
}

QWidget* KOMessageListsCell::makeSwipeDeleteButton(int rowHeight, std::function<void()> action) {
    // Has no parent yet, so the caller must take ownership.
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("swipeDeleteButton"));
    button->setFlat(true);
    // A row 96 high gives a button 90 wide.
    button->setFixedSize(qRound(rowHeight * 0.9375), rowHeight);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: rgb(245, 246, 248); }"));
    button->setIcon(QIcon(KTImage::named(QStringLiteral("mine_records__delete"), button->size())));
    button->setIconSize(button->size());
    QObject::connect(button, &QPushButton::clicked, button, [action]() {
        // Calling an empty std::function would throw.
        if (action)
            action();
    });
    return button;
}
