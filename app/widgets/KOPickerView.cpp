/*
 * Runs a bottom sheet with a wheel of text rows, a unit label beside the chosen row, and close and
 * confirm buttons. The show functions build the sheet, store who is to be told, and call
 * present(), which hands the sheet to a KOModalOverlay as its card. Cancelling or confirming first
 * tells the delegate, then the matching closure, and then dismisses the sheet through the overlay.
 * Changes of size, unit or rows all lead back to layoutContent().
 */
#include "KOPickerView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "KTBackKeys.h"
#include "KTBoxView.h"
#include "KTFont.h"
#include "KTLocalization.h"
#include "KTPhoneProfile.h"
#include <KTImage.h>
#include <KTKeyboard.h>

namespace {

double s() {
    return KTPhoneProfile::current().scale();
}
// Scales a design length and rounds it up to a whole point: at scale 1.1, 45 becomes 49.5 and then
// 50. The narrowing to float drops tiny double residues that would otherwise push an exact result
// up by one.
double scaled(double v) {
    return std::ceil(float(v * s()));
}

// The sheet body: white with the two top corners rounded (9 points).
class KOPickerContent : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath path;
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + 9);
        // Qt measures angles anticlockwise, so -90 from 180 turns clockwise from the left side to
        // the top. The 18-point square gives the 9-point radius.
        path.arcTo(QRectF(r.left(), r.top(), 18, 18), 180, -90);
        path.lineTo(r.right() - 9, r.top());
        path.arcTo(QRectF(r.right() - 18, r.top(), 18, 18), 90, -90);
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.fillPath(path, Qt::white);
    }
};

// The confirm button: accent fill, 12-point corners and a soft shadow of its own colour.
class KOCommitButton : public KOButton {
public:
    using KOButton::KOButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The visible button is shorter than the widget: the strip below it holds the glow.
        // layoutContent() adds the same scaled(5) + 4 to the height, so the two must change
        // together.
        const QRectF body = QRectF(rect()).adjusted(0, 0, 0, -scaled(5) - 4);
        // Layers go from the largest and faintest (alpha 16 at i = 4) to the smallest and
        // strongest (alpha 40 at i = 1), so the overlaps darken towards the button.
        for (int i = 4; i >= 1; --i) {
            QColor glow(255, 63, 0, int(0.32 * 255 / (i + 1)));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawRoundedRect(body.translated(0, scaled(5)).adjusted(-i, -i + 2, i, i), 12 + i, 12 + i);
        }
        p.setBrush(QColor(255, 63, 0));
        p.drawRoundedRect(body, 12, 12);
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(body, Qt::AlignCenter, text());
    }
};

} // namespace

KOPickerView::KOPickerView(QWidget* parent) : QWidget(parent) {
    setupUI();
}

KOPickerView::KOPickerView(const QString& title, const QString& unit, const QStringList& dataSource,
                           const QString& destructiveTitle)
    : QWidget(nullptr) {
    // Has to come first, because the setters below write to the labels and the wheel it creates.
    setupUI();
    setTitle(title);
    setUnit(unit);
    setDestructiveTitle(destructiveTitle);
    setDataSource(dataSource);
}

void KOPickerView::setupUI() {
    m_contentView = new KOPickerContent(this);
    m_pickerView = new KOPickerWheel(m_contentView);
    m_pickerView->setRowHeight(scaled(45));
    // The chosen row is drawn in a heavier font. The wheel gets its fonts through this callback,
    // so a change of m_selectIndex shows only after a reload.
    m_pickerView->rowFont = [this](int row) {
        return row == m_selectIndex ? KTFont::medium(scaled(18)) : KTFont::regular(scaled(18));
    };
    connect(m_pickerView, &KOPickerWheel::didSelectRow, this, [this](int row) {
        setSelectIndex(row);
        m_pickerView->reloadAllComponents();
    });
    m_titleLb = new QLabel(m_contentView);
    m_titleLb->setFont(KTFont::medium(scaled(21)));
    m_unitLb = new QLabel(m_contentView);
    m_unitLb->setFont(KTFont::medium(scaled(18)));
    m_cancelBtn = new KOButton(m_contentView);
    m_cancelBtn->setFlat(true);
    m_cancelBtn->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    m_cancelBtn->setIcon(KTImage::named(QStringLiteral("common_pop_icon_close"), QSize(24, 24)));
    m_cancelBtn->setIconSize(QSize(24, 24));
    m_commitBtn = new KOCommitButton(KOLocalized(QStringLiteral("确定")), m_contentView);
    m_commitBtn->setFont(KTFont::medium(scaled(18)));
    connect(m_cancelBtn, &KOButton::touchUpInside, this, &KOPickerView::canceBtnClicked);
    connect(m_commitBtn, &KOButton::touchUpInside, this, &KOPickerView::commitBtnClicked);
    KTBackKeys::setCancelControl(m_cancelBtn);
    KTBackKeys::setDefaultControl(m_commitBtn);
    KTKeyboard::setRoundRing(m_cancelBtn);
}

// Returns nullptr when there is no key window; the sheet is then already due for deletion, so
// callers must check before using it.
KOPickerView* KOPickerView::showPickerViewWithTitle(const QString& title, const QString& unit,
                                                    const QString& destructiveTitle,
                                                    const QStringList& dataSource, QObject* delegate) {
    auto* picker = new KOPickerView(title, unit, dataSource, destructiveTitle);
    picker->setDelegate(delegate);
    return picker->present() ? picker : nullptr;
}

// Reports through closures instead of a delegate. They are in place before present(), and the
// result is nullptr under the same condition as above.
KOPickerView* KOPickerView::showPickerViewtWithTitle(const QString& title, const QString& unit,
                                                     const QStringList& dataSource,
                                                     std::function<void()> cancelAction,
                                                     const QString& destructiveTitle,
                                                     std::function<void(qint64)> destructiveAction) {
    auto* picker = new KOPickerView(title, unit, dataSource, destructiveTitle);
    picker->setDataSource(dataSource);
    picker->cancelAction = std::move(cancelAction);
    picker->destructiveAction = std::move(destructiveAction);
    return picker->present() ? picker : nullptr;
}

double KOPickerView::getStrWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void KOPickerView::setUnit(const QString& unit) {
    m_unitLb->setText(unit);
    layoutContent();
}

void KOPickerView::setDataSource(const QStringList& list) {
    double width = 0;
    for (const QString& entry : list)
        width = getStrWidth(entry, KTFont::regular(scaled(18)));
    // The unit stands 39 points right of the centred row text: the last entry's half width decides.
    m_unitOffset = width / 2 + scaled(39);
    m_dataSource = list;
    m_pickerView->setRows(list);
    layoutContent();
}

void KOPickerView::setSelectIndex(qint64 row) {
    // Stored before the reload, since the font callback compares each row with it; otherwise the
    // heavier font would stay on the old row.
    m_selectIndex = row;
    m_pickerView->selectRow(int(row), true);
    m_pickerView->reloadAllComponents();
}

KOPickerViewDelegate* KOPickerView::delegateInterface() const {
    // Null when no delegate is set or when it does not implement the interface, so callers test
    // the result each time.
    return dynamic_cast<KOPickerViewDelegate*>(m_delegate.data());
}

double KOPickerView::sheetHeight() const {
    return scaled(468.5);
}

double KOPickerView::commitBottomInset() const {
    const auto& phone = KTPhoneProfile::current();
    // Both sides must be large enough: 390 x 844 adds 34 points, while 414 x 736 is wide enough
    // but too short and adds none. The 34 is not scaled.
    const double bottomInset = (phone.width >= 375 && phone.height >= 812) ? 34 : 0;
    return scaled(20) + bottomInset;
}

void KOPickerView::layoutContent() {
    m_contentView->setGeometry(rect());
    const int w = width();
    const int h = height();
    // The title is sized and placed first because the close button is centred on its middle line.
    m_titleLb->adjustSize();
    m_titleLb->move(int(scaled(20)), int(scaled(27.5)));
    const int closeSide = int(scaled(40));
    m_cancelBtn->setGeometry(w - 10 - closeSide, m_titleLb->geometry().center().y() - closeSide / 2,
                             closeSide, closeSide);
    const int wheelHeight = 216;
    const int margin = int(scaled(20));
    m_pickerView->setGeometry(margin, (h - wheelHeight) / 2, qMax(0, w - 2 * margin), wheelHeight);
    m_unitLb->adjustSize();
    // The offset counts from the sheet's centre: at scale 1 a last entry 40 wide gives 20 + 39 =
    // 59, so in a sheet 375 wide the unit starts at 246.
    m_unitLb->move(int(w / 2.0 + m_unitOffset), (h - m_unitLb->height()) / 2);
    const int commitHeight = int(scaled(60)) + int(scaled(5)) + 4; // room for the glow below
    // The top is worked out from the visible 60-point body, not the taller widget, so the body
    // ends exactly at the bottom inset and the glow falls within it.
    m_commitBtn->setGeometry(margin, int(h - commitBottomInset() - scaled(60)), qMax(0, w - 2 * margin),
                             commitHeight);
}

void KOPickerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

bool KOPickerView::present() {
    // A sheet already on an overlay counts as shown, so a repeated call does not wrap it in a
    // second one.
    if (m_overlay)
        return true;
    auto* overlay =
        new KOModalOverlay(KOOverlayStyle::bottomSheet(QColor(34, 34, 34, int(0.45 * 255))), this);
    if (!overlay->placeOnKeyWindow()) {
        // Nowhere to show it: the sheet goes with the overlay that holds it.
        overlay->deleteLater();
        return false;
    }
    // Kept only once placement has worked, since dismiss(), maskView() and isDismissing() take a
    // set m_overlay to mean the sheet is up.
    m_overlay = overlay;
    // The overlay holds the sheet, so the sheet outlives every tap it reports.
    overlay->outsideTapBlock = [this] { canceBtnClicked(); };
    // The entrance needs a finished layout, so the sheet gets its size, and through resizeEvent()
    // its contents' positions, before runEntrance().
    resize(overlay->width(), int(sheetHeight()));
    QWidget::show();
    overlay->runEntrance();
    return true;
}

void KOPickerView::dismiss() {
    if (m_overlay)
        m_overlay->closeOverlay();
}

QWidget* KOPickerView::maskView() const {
    return m_overlay ? m_overlay->maskView() : nullptr;
}

bool KOPickerView::isDismissing() const {
    return m_overlay && m_overlay->isClosing();
}

// Serves both the close button and a tap on the dimming, so the two give the same answer.
void KOPickerView::canceBtnClicked() {
    // Once closing, the sheet has given its answer: a tap during the slide-out changes nothing.
    if (isDismissing())
        return;
    if (auto* d = delegateInterface())
        d->pickSelectViewCancelled(this);
    if (cancelAction)
        cancelAction();
    dismiss();
}

void KOPickerView::commitBtnClicked() {
    if (isDismissing())
        return;
    // The row is taken from the wheel itself and reported as a position in the list, not as its
    // text. With no row neither the confirm nor the cancel callbacks run, but the sheet still
    // closes.
    const int row = m_pickerView->selectedRow();
    // An empty list has no row to report.
    if (row >= 0) {
        if (auto* d = delegateInterface())
            d->pickSelectViewDestructed(this, row);
        if (destructiveAction)
            destructiveAction(row);
    }
    dismiss();
}
