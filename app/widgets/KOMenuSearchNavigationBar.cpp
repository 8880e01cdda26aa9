#include "widgets/KOMenuSearchNavigationBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <cmath>

#include "KTButton.h"
#include "KTFont.h"
#include "KTLocalization.h"
#include "KTPhoneProfile.h"
#include "KTView.h"
#include "widgets/KOView.h"
#include <KTImage.h>

KOMenuSearchNavigationBar::KOMenuSearchNavigationBar(QWidget* parent)
    : KTBoxView(parent), m_titleLab(new QLabel(this)), m_bgView(nullptr), m_cancelBtn(nullptr),
      m_textField(nullptr), m_icon(nullptr) {
    setBackgroundColor(Qt::white);
    m_bgView = new KTBoxView(this);
    m_icon = new QLabel(m_bgView);
    m_textField = new QLineEdit(m_bgView);
    // Made after the field: the window's own focus order is the order the widgets were made in,
    // and a window that becomes active with no control in focus gives it to the first there. The
    // field comes first, as it does in reading order.
    m_cancelBtn = new KTButton(this);

    m_titleLab->setText(KOLocalized(QStringLiteral("菜谱")));
    m_titleLab->setFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 24));
    QPalette pal = m_titleLab->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    m_titleLab->setPalette(pal);

    m_bgView->setBackgroundColor(Qt::white);
    m_bgView->setCornerRadius(9);

    m_cancelBtn->setTitle(KOLocalized(QStringLiteral("取消")));
    m_cancelBtn->setTitleColor(QColor(175, 179, 193));
    m_cancelBtn->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 14));
    m_cancelBtn->setContentAlignment(KTButton::ContentRight);
    // A stop after the field while it shows (searching); browsing, it waits beyond the bar's
    // right edge, where no key reaches it.
    m_cancelBtn->setFocusPolicy(Qt::TabFocus);
    m_cancelBtn->setBackgroundColor(Qt::transparent);
    // Transparent until the page fades it in.
    KTView::setAlpha(m_cancelBtn, 0);
    connect(m_cancelBtn, &KTButton::touchUpInside, this, [this] { cancelAction(); });

    m_icon->setPixmap(KTImage::named(QStringLiteral("menu_icon_search")));
    m_textField->setFrame(false);
    m_textField->setFont(KTFont::font(QStringLiteral("PingFangSC-Regular"), 14));
    m_textField->setClearButtonEnabled(true);
    // The field's own clear button comes and goes with the text; the bar also keeps it away while
    // the field is not being edited (run after the field's own handling of the same change).
    connect(m_textField, &QLineEdit::textChanged, this, [this] { updateClearButton(); });
    m_textField->setPlaceholderText(KOLocalized(QStringLiteral("搜一搜你想吃的")));
    QPalette fp = m_textField->palette();
    fp.setColor(QPalette::Text, Qt::black);
    fp.setColor(QPalette::PlaceholderText, QColor(216, 219, 229));
    fp.setColor(QPalette::Base, Qt::transparent);
    m_textField->setPalette(fp);
    m_textField->installEventFilter(this);

    resize(KTPhoneProfile::current().width, 44 + 20);
}

bool KOMenuSearchNavigationBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_textField && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateClearButton();
    // The search key does nothing while the field is empty.
    if (watched == m_textField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !isReturnKeyEnabled())
            return true;
    }
    return KTBoxView::eventFilter(watched, event);
}

void KOMenuSearchNavigationBar::updateClearButton() {
    // The keyboard moving on to the field's own clear button is still editing the field.
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = m_textField->hasFocus() || (focus && focus->parentWidget() == m_textField &&
                                                     qobject_cast<const QToolButton*>(focus));
    for (QToolButton* clear : m_textField->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (!editing)
            clear->hide();
        else if (!m_textField->text().isEmpty())
            clear->show();
    }
}

KOMenuSearchNavigationBar::Frames KOMenuSearchNavigationBar::framesFor(bool searching) const {
    const double W = width(), H = height();
    Frames f;
    const double titleW = qMax(m_titleMinimumWidth, double(m_titleLab->sizeHint().width()));
    const double titleY = H - 10 - 35;
    f.title = QRectF(searching ? -titleW : 16, titleY, titleW, 35);
    const double cancelW = m_cancelBtn->sizeHint().width();
    // The field is centred on the title; the cancel button follows the field (browsing: the title,
    // which shares its centre).
    f.cancel = QRectF(searching ? W - 16 - cancelW : W, titleY, cancelW, 35);
    const double bgLeft = f.title.right() + 16;
    const double bgRight = f.cancel.left() - 16;
    f.bg = QRectF(bgLeft, titleY, qMax(0.0, bgRight - bgLeft), 35);
    return f;
}

void KOMenuSearchNavigationBar::apply(const Frames& f) {
    m_titleLab->setGeometry(f.title.toRect());
    m_cancelBtn->setGeometry(f.cancel.toRect());
    m_bgView->setGeometry(f.bg.toRect());
    const QSize iconSize = KTImage::naturalSize(QStringLiteral("menu_icon_search"));
    const int ih = iconSize.isValid() ? iconSize.height() : 16;
    const int iw = iconSize.isValid() ? iconSize.width() : 16;
    const int iconX = 16; // 16.5 in points: the nearest whole pixel
    m_icon->setGeometry(iconX, (m_bgView->height() - ih) / 2, iw, ih);
    const int fieldX = iconX + iw + 15;
    m_textField->setGeometry(fieldX, 0, qMax(0, m_bgView->width() - fieldX), m_bgView->height());
}

void KOMenuSearchNavigationBar::setTitleMinimumWidth(double width) {
    m_titleMinimumWidth = width;
    m_animation.stop();
    apply(framesFor(m_searching));
}

void KOMenuSearchNavigationBar::resizeEvent(QResizeEvent*) {
    m_animation.stop();
    apply(framesFor(m_searching));
}

void KOMenuSearchNavigationBar::animateToTitleLeftOffset(double titleLeftOffset, double bgRightOffset,
                                                         std::function<void()> complete) {
    if (std::isnan(titleLeftOffset) || std::isnan(bgRightOffset))
        return;
    m_searching = titleLeftOffset != 16;
    const Frames from{QRectF(m_titleLab->geometry()), QRectF(m_cancelBtn->geometry()),
                      QRectF(m_bgView->geometry())};
    const Frames to = framesFor(m_searching);
    auto lerp = [](const QRectF& a, const QRectF& b, double t) {
        return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                      a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
    };
    // A switch that replaces a running one still reports the end of the first (stopping it
    // runs its completion).
    m_animation.stop();
    m_pendingComplete = complete;
    QPointer<KOMenuSearchNavigationBar> self(this);
    m_animation = KTAnimator::animate(
        this, {}, 300, {},
        [this, from, to, lerp](double t) {
            apply({lerp(from.title, to.title, t), lerp(from.cancel, to.cancel, t), lerp(from.bg, to.bg, t)});
        },
        [self](bool) {
            // Finished or cut short (a resize lays the bar out at once), the owner is told: its
            // block may be what leaves the page.
            if (!self)
                return;
            if (auto done = std::exchange(self->m_pendingComplete, nullptr))
                done();
        });
}

void KOMenuSearchNavigationBar::cancelAction() {
    if (cancelBtnBlock)
        cancelBtnBlock();
}
