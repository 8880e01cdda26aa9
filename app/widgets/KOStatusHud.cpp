#include "KOStatusHud.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "KTFont.h"
#include "KTLocalization.h"
#include "KTPhoneProfile.h"
#include "widgets/KOLayerShadowView.h"
#include "widgets/KOShadowPainter.h"
#include "widgets/KOSnapshotScale.h"
#include "widgets/KOWindowCate.h"
#include <KTImage.h>
#include <KTKeyboard.h>

namespace {
// Room around the card for its drop shadow (offset 1, 3 and blur 5).
constexpr int kShadowMargin = 10;
constexpr int kBannerHeight = 55;
constexpr double kRadius = 12;
double k() {
    return KTPhoneProfile::current().scale();
}
} // namespace

// The part of the banner's shadow that falls outside its card. The banner is masked to its card,
// so that a press beside the card reaches what the user sees there; this sibling, just beneath it
// and transparent to presses, draws the shadow where the mask cuts the banner's own drawing off.
class KOStatusHudRim : public QWidget {
public:
    explicit KOStatusHudRim(KOStatusHud* hud) : QWidget(hud->parentWidget()), m_hud(hud) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hud->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_hud && KOLayerShadowView::followsAfter(event))
            follow();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        if (!m_hud)
            return;
        QPainter p(this);
        p.setClipRegion(QRegion(rect()).subtracted(m_hud->cardRect()));
        p.drawImage(QPointF(0, 0), m_hud->shadowPicture());
    }

private:
    void follow() {
        if (!m_hud)
            return;
        setGeometry(m_hud->geometry());
        setVisible(!m_hud->isHidden());
        stackUnder(m_hud);
    }

    QPointer<KOStatusHud> m_hud;
};

KOStatusHud::KOStatusHud(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Children in the order icon, close button, title, option button.
    m_statusIcon = new QLabel(this);
    m_statusIcon->setScaledContents(true);
    m_cancelBtn = new KOButton(this);
    m_cancelBtn->setFlat(true);
    m_cancelBtn->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    m_cancelBtn->setIcon(KTImage::named(QStringLiteral("common_btn_closed"), QSize(30, 30)));
    m_cancelBtn->setIconSize(QSize(30, 30));
    KTKeyboard::setRoundRing(m_cancelBtn);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(KTFont::regular(12));
    m_titleLabel->setWordWrap(false);
    m_optionBtn = new KOButton(this);
    m_optionBtn->setFlat(true);
    m_optionBtn->setFont(KTFont::regular(12));
    m_optionBtn->setStyleSheet(QStringLiteral("border:none;background:transparent;color:rgb(255,63,0);"));
    m_optionBtn->setText(KOLocalized(QStringLiteral("查看详情")));
    connect(m_cancelBtn, &KOButton::touchUpInside, this, &KOStatusHud::dismiss);
    connect(m_optionBtn, &KOButton::touchUpInside, this, &KOStatusHud::optionClick);
}

KOStatusHud::~KOStatusHud() {
    delete m_rim.data();
}

KOStatusHud* KOStatusHud::showWithImageName(const QString& imageName, const QString& title, double offsetY,
                                            QWidget* inView, std::function<void()> completion) {
    if (!inView)
        return nullptr;
    KOStatusHud* existing = nullptr;
    for (QObject* child : inView->children())
        if (auto* hud = qobject_cast<KOStatusHud*>(child))
            existing = hud;
    if (existing)
        return existing; // keeps its icon, title, completion and place; no second grow-in
    auto* hud = new KOStatusHud(inView);
    hud->completion = std::move(completion);
    hud->m_titleLabel->setText(title);
    hud->m_statusIcon->setPixmap(KTImage::named(imageName, QSize(20, 20)));
    hud->m_optionBtn->setText(KOLocalized(QStringLiteral("查看详情")));
    hud->m_offsetY = offsetY;
    hud->m_host = inView;
    inView->installEventFilter(hud);
    hud->m_rim = new KOStatusHudRim(hud);
    hud->place();
    hud->show();
    hud->raise();
    // A sheet open on the view stays in front: the banner goes under its backdrop, dimmed with
    // the page, and its "view details" cannot push a page over the sheet.
    for (QObject* child : inView->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != hud && widget->isVisible() && KOWindowCate::isOverlay(widget)) {
            hud->stackUnder(widget);
            break;
        }
    }
    hud->scale(0.0, 1.0, 1.0, 1.0);
    return hud;
}

void KOStatusHud::dismissFormView(QWidget* view) {
    if (!view)
        return;
    // A banner that starts to go adds its shrinking picture to the view and restacks its shadow
    // there: the banners are gathered first.
    const QList<KOStatusHud*> huds = view->findChildren<KOStatusHud*>(Qt::FindDirectChildrenOnly);
    for (KOStatusHud* hud : huds)
        hud->dismiss();
}

void KOStatusHud::dismiss() {
    if (m_dismissing)
        return;
    m_dismissing = true;
    QPointer<KOStatusHud> self(this);
    scale(
        1.0, 0.8, 1.0, 0.0,
        [self] {
            if (self)
                self->deleteLater();
        },
        true);
}

void KOStatusHud::scale(double fromScale, double toScale, double fromAlpha, double toAlpha,
                        std::function<void()> completion, bool hideWhenDone) {
    // The picture that stands in for the banner meanwhile is taken unmasked, shadow and all.
    clearMask();
    KOSnapshotScale::run(this, fromScale, toScale, fromAlpha, toAlpha, 250, std::move(completion),
                         hideWhenDone);
    if (m_host)
        setMask(cardRect());
}

void KOStatusHud::optionClick() {
    if (completion)
        completion();
}

QRect KOStatusHud::cardGeometry() const {
    return cardRect().translated(pos());
}

QRect KOStatusHud::cardRect() const {
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

void KOStatusHud::place() {
    if (!m_host)
        return;
    const int side = int(std::ceil(16 * k()));
    const QRect card(side, int(std::lround(m_offsetY)), m_host->width() - 2 * side, kBannerHeight);
    setGeometry(card.adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin));
    // Only the card takes presses; the clear rim around it, where the shadow falls, lets them
    // through to what lies beneath (the rim sibling draws the shadow there).
    setMask(cardRect());
    layoutContent();
}

void KOStatusHud::layoutContent() {
    const QRect card = cardRect();
    const int cy = card.center().y();
    const int iconSide = qMin(20, int(kBannerHeight - 24 * k()));
    m_statusIcon->setGeometry(card.left() + 16, cy - iconSide / 2, iconSide, iconSide);
    m_cancelBtn->setGeometry(card.right() + 1 - int(std::ceil(5 * k())) - 30, cy - 15, 30, 30);
    const int titleLeft = m_statusIcon->geometry().right() + 1 + int(std::ceil(10 * k()));
    const int titleWidth = m_titleLabel->sizeHint().width();
    m_titleLabel->setGeometry(titleLeft, cy - m_titleLabel->sizeHint().height() / 2, titleWidth,
                              m_titleLabel->sizeHint().height());
    const int optionLeft = titleLeft + titleWidth + 12;
    const int optionMaxRight = m_cancelBtn->geometry().left() - 5;
    const int optionWidth = qMax(0, qMin(m_optionBtn->sizeHint().width(), optionMaxRight - optionLeft));
    m_optionBtn->setGeometry(optionLeft, cy - 15, optionWidth, 30);
}

bool KOStatusHud::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

const QImage& KOStatusHud::shadowPicture() {
    if (m_shadow.isNull() || m_shadow.size() != size() * devicePixelRatioF()) {
        const QRectF card(cardRect());
        QPainterPath path;
        path.addRoundedRect(card, kRadius, kRadius);
        KOShadowSpec spec;
        spec.path = path;
        spec.color = QColor(152, 152, 152, int(0.3 * 255));
        spec.blurRadius = 5;
        spec.offset = QPointF(1, 3);
        spec.drawShape = false;
        m_shadow = KOShadowPainter::render(spec, size(), devicePixelRatioF());
    }
    return m_shadow;
}

void KOStatusHud::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(cardRect());
    QPainterPath path;
    path.addRoundedRect(card, kRadius, kRadius);
    p.drawImage(QPointF(0, 0), shadowPicture());
    p.fillPath(path, Qt::white);
}
