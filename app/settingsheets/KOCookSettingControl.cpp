#include "settingsheets/KOCookSettingControl.h"

#include "KTBackKeys.h"
#include "KTKeyboard.h"
#include "KTWindow.h"

#include "settingsheets/KOQuilOvenFunModel.h"
#include "widgets/KOQuilSwitch.h"

#include <KTImage.h>

#include <KTAnimator.h>
#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>
#include <KTView.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {
const int kRowHeight = 60;
const QColor kPanelColor(0x2A, 0x2A, 0x2F);
} // namespace

KOCookSettingTableViewCell::KOCookSettingTableViewCell(QWidget* parent) : QWidget(parent) {
    // A row takes a press, so it takes the keyboard's focus too: 取消烹饪 has no other way.
    setFocusPolicy(Qt::TabFocus);
    m_icon = new QLabel(this);
    m_icon->setScaledContents(true);
    m_contentLabel = new QLabel(this);
    m_contentLabel->setFont(KTFont::regular(16));
    m_contentLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_resultLabel = new QLabel(this);
    m_resultLabel->setFont(KTFont::regular(16));
    m_resultLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // The dark panel's own look: a dark off track, not the light one of the mode page.
    m_switchBtn = new KOQuilSwitch(KOQuilSwitch::StyleDark, this);
    for (QWidget* w : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_contentLabel),
                       static_cast<QWidget*>(m_resultLabel)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_switchBtn, &QAbstractButton::clicked, this, [this]() {
        if (clickCookSettingTableViewCellBtn)
            clickCookSettingTableViewCellBtn(m_switchBtn);
    });
}

void KOCookSettingTableViewCell::keyPressEvent(QKeyEvent* event) {
    // The arrows walk the panel's rows as they walk every list's: Down and Right to the next,
    // Up and Left to the one before.
    const int k = event->key();
    const bool arrow = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
    if (arrow && !(event->modifiers() & ~Qt::KeypadModifier))
        if (KTKeyboard* keys = KTKeyboard::of(window())) {
            keys->moveFocus(k == Qt::Key_Down || k == Qt::Key_Right);
            return;
        }
    QWidget::keyPressEvent(event);
}

void KOCookSettingTableViewCell::bindCookSettingModel(const KOCookSettingModelPtr& model) {
    m_model = model;
    if (!model)
        return;
    m_contentLabel->setText(model->settingTitle);
    m_icon->setPixmap(KTImage::named(model->settingImageName, QSize(70, 70)));
    switch (model->settingType) {
    case CookSettingTypeHotWind:
        m_switchTag = 3;
        // The row means its switch: one stop, and Return or Space toggles hot air (the row's own
        // tap would close the panel and change nothing).
        KTKeyboard::setRowControl(this, m_switchBtn);
        m_switchBtn->show();
        m_resultLabel->hide();
        m_switchBtn->setChecked(KOQuilText::integerValue(model->settingDefaultValue) != 0);
        break;
    case CookSettingTypeProbe:
        m_switchTag = 5;
        // The row opens the probe's target and the switch turns the probe off: two stops.
        KTKeyboard::setRowControl(this, nullptr);
        m_switchBtn->show();
        if (!model->settingDefaultValue.isNull()) {
            m_resultLabel->setText(model->settingDefaultValue +
                                   (model->tempUnit == 0 ? QStringLiteral("°C") : QStringLiteral("°F")));
            m_resultLabel->show();
            m_switchBtn->setChecked(true);
        } else {
            m_resultLabel->hide();
            m_switchBtn->setChecked(false);
        }
        break;
    default:
        m_switchTag = 0;
        KTKeyboard::setRowControl(this, nullptr);
        m_switchBtn->hide();
        m_resultLabel->hide();
    }
    layoutRow();
}

void KOCookSettingTableViewCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRow();
}

void KOCookSettingTableViewCell::layoutRow() {
    const int cy = height() / 2;
    m_icon->setGeometry(16, 12, 35, 35);
    m_switchBtn->setGeometry(width() - 16 - 41, cy - 12, 41, 25);
    m_resultLabel->adjustSize();
    m_resultLabel->move(m_switchBtn->x() - 12 - m_resultLabel->width(), cy - m_resultLabel->height() / 2);
    // The title runs up to what stands on its right (the reading, the switch, or the row's end),
    // so a longer translation is not cut while the row has room for it.
    int right = width() - 16;
    if (!m_switchBtn->isHidden())
        right = (m_resultLabel->isHidden() ? m_switchBtn->x() : m_resultLabel->x()) - 12;
    const int left = 16 + 35 + 16;
    m_contentLabel->setGeometry(left, cy - 12, qMax(0, right - left), 24);
}

void KOCookSettingTableViewCell::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()) && clicked)
        clicked();
}

KOCookSettingControl::KOCookSettingControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cookSettingControl"));
    m_contentView = new QWidget(this);
    m_tableView = new QWidget(m_contentView);
    m_tableView->setObjectName(QStringLiteral("cookSettingTable"));
    m_tableView->setAutoFillBackground(true);
    QPalette p = m_tableView->palette();
    p.setColor(QPalette::Window, kPanelColor);
    m_tableView->setPalette(p);
    m_cancelBtn = new KOButton(m_contentView);
    m_cancelBtn->setObjectName(QStringLiteral("cookSettingBack"));
    m_cancelBtn->setText(KOLocalized(QStringLiteral("返回")));
    m_cancelBtn->setFont(KTFont::medium(18));
    m_cancelBtn->setStyleSheet(QStringLiteral("QPushButton { background: #2A2A2F; color: white; border: none;"
                                              " border-radius: 12px; }"));
    connect(m_cancelBtn, &KOButton::touchUpInside, this, [this]() { clickCancelBtn(); });
    KTBackKeys::setCancelControl(m_cancelBtn);
}

void KOCookSettingControl::setDataSource(const QList<KOCookSettingModelPtr>& rows) {
    qDeleteAll(m_cells);
    m_cells.clear();
    m_dataSource = rows;
    for (int i = 0; i < rows.size(); ++i) {
        auto* cell = new KOCookSettingTableViewCell(m_tableView);
        cell->bindCookSettingModel(rows.at(i));
        QPointer<KOCookSettingControl> weakSelf(this);
        std::weak_ptr<KOCookSettingModel> weakModel = rows.at(i);
        cell->clickCookSettingTableViewCellBtn = [weakSelf, weakModel, cell](KOQuilSwitch* sw) {
            auto model = weakModel.lock();
            if (weakSelf && model)
                weakSelf->switchChanged(model, sw, cell->switchTag());
        };
        cell->clicked = [weakSelf, i]() {
            if (weakSelf)
                weakSelf->didSelectRow(i);
        };
        cell->show();
        m_cells.append(cell);
    }
    // The panel opens on its first row that leaves the cook running: the Return that opened it
    // and one more must not stop the cook. With no such row, on "返回".
    const auto keepsCooking =
        std::find_if(m_cells.cbegin(), m_cells.cend(), [](KOCookSettingTableViewCell* c) {
            return c->model() && c->model()->settingType != CookSettingTypeCancel;
        });
    KTKeyboard::setFirstFocus(m_cancelBtn, keepsCooking == m_cells.cend());
    if (keepsCooking != m_cells.cend())
        KTKeyboard::setFirstFocus(*keepsCooking);
    layoutContent();
}

void KOCookSettingControl::switchChanged(const KOCookSettingModelPtr& model, KOQuilSwitch* sw, int tag) {
    if (tag == 5 && !sw->isChecked())
        model->settingType = CookSettingTypeProbeOff;
    model->settingDefaultValue = sw->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (cookSettingControlSelectedIndex)
        cookSettingControlSelectedIndex(model);
    // The close belongs to this showing: a new showing cancels it (showInView).
    QPointer<KOCookSettingControl> weakSelf(this);
    m_switchClose = KTScheduler::shared().after(100, [weakSelf]() {
        if (weakSelf)
            weakSelf->dissmiss(nullptr);
    });
}

void KOCookSettingControl::didSelectRow(int row) {
    if (row < 0 || row >= m_dataSource.size())
        return;
    const KOCookSettingModelPtr model = m_dataSource.at(row);
    QPointer<KOCookSettingControl> weakSelf(this);
    dissmiss([weakSelf, model](bool) {
        if (weakSelf && weakSelf->cookSettingControlSelectedIndex)
            weakSelf->cookSettingControlSelectedIndex(model);
    });
}

void KOCookSettingControl::showInView(QWidget* view) {
    // A new showing supersedes a close still under way: its end must not take this one away.
    ++m_showGeneration;
    m_switchClose.cancel();
    m_closing = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setParent(view);
    if (view)
        setGeometry(view->rect());
    QWidget::show();
    raise();
    // As modal as a dialog: keys and focus stay on it, and what floats over the pages goes under.
    if (auto* window = qobject_cast<KTWindow*>(this->window()))
        window->addCoveringLayer(this);
    layoutContent();
    // The panel fades in while the list and the back button rise from below.
    KTView::setAlpha(this, 0);
    const double from = m_contentView->height();
    setContentDrop(from);
    KTAnimator::animate(this, "present", 500, KTTiming::spring(1.0, 0.5), [this, from](double t) {
        KTView::setAlpha(this, KTAnimator::lerp(0.0, 1.0, t));
        setContentDrop(KTAnimator::lerp(from, 0.0, t));
    });
}

void KOCookSettingControl::dissmiss(std::function<void(bool)> done) {
    if (m_closing)
        return;
    m_closing = true;
    // A closing panel is only a picture: taps go to the page beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<KOCookSettingControl> weakSelf(this);
    const quint64 generation = m_showGeneration;
    const double fromAlpha = KTView::alpha(this);
    const double fromDrop = m_contentDrop;
    KTAnimator::animate(
        this, "present", 250, KTTiming::easeInOut(),
        [this, fromAlpha, fromDrop](double t) {
            KTView::setAlpha(this, KTAnimator::lerp(fromAlpha, 0.0, t));
            setContentDrop(KTAnimator::lerp(fromDrop, m_contentView->height(), t));
        },
        [weakSelf, generation, done = std::move(done)](bool finished) {
            if (done)
                done(finished);
            if (!weakSelf || weakSelf->m_showGeneration != generation)
                return;
            weakSelf->hide();
            weakSelf->setParent(nullptr);
            weakSelf->m_closing = false;
        });
}

void KOCookSettingControl::setContentDrop(double drop) {
    m_contentDrop = drop;
    layoutContent();
}

void KOCookSettingControl::clickCancelBtn() {
    dissmiss(nullptr);
}

void KOCookSettingControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void KOCookSettingControl::mouseReleaseEvent(QMouseEvent*) {
    // A tap on the dimmed area closes the panel.
    clickCancelBtn();
}

void KOCookSettingControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 204));
}

void KOCookSettingControl::layoutContent() {
    const int w = width() > 0 ? width() : KTPhoneProfile::current().width;
    const int h = height() > 0 ? height() : KTPhoneProfile::current().height;
    const int tableHeight = int(m_cells.size()) * kRowHeight;
    const int safeBottom = KTPhoneProfile::current().safeArea.bottom();
    const int contentHeight = tableHeight + 12 + 55 + qMax(0, safeBottom - 2);
    m_contentView->setGeometry(0, h - contentHeight + qRound(m_contentDrop), w, contentHeight);
    m_tableView->setGeometry(16, 0, w - 32, tableHeight);
    m_tableView->setVisible(tableHeight > 0);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w - 32, tableHeight), 12, 12);
    if (tableHeight > 0)
        m_tableView->setMask(QRegion(path.toFillPolygon().toPolygon()));
    for (int i = 0; i < m_cells.size(); ++i)
        m_cells.at(i)->setGeometry(0, i * kRowHeight, w - 32, kRowHeight);
    m_cancelBtn->setGeometry(16, tableHeight + 12, w - 32, 55);
}
