#include "settingsheets/KOPreheatSheet.h"

#include "widgets/KOWindowCate.h"
#include <KTImage.h>

#include <KTFont.h>
#include <KTLocalization.h>
#include <KTPhoneProfile.h>
#include <KTScheduler.h>
#include <KTUserDefaults.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

KOPreheatSheet* KOPreheatSheet::showWithOperationCallBack(Completion completion, QWidget* host) {
    auto* sheet = new KOPreheatSheet;
    sheet->m_completion = std::move(completion);
    QWidget* window = host ? host : KOWindowCate::KO_KeyWindow();
    if (window)
        KOWindowCate::addOverlay(window, sheet);
    else
        sheet->resize(KTPhoneProfile::current().size());
    sheet->layoutContent();
    sheet->show();
    return sheet;
}

KOPreheatSheet::KOPreheatSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("preheatSheet"));
    m_imageNames = {QStringLiteral("mode_btn_down"), QStringLiteral("mode_btn_updown"),
                    QStringLiteral("mode_btn_airfry")};
    m_titles = {KOLocalized(QStringLiteral("烘焙")), KOLocalized(QStringLiteral("烘烤")),
                KOLocalized(QStringLiteral("空气炸"))};
    m_contentView = new QWidget(this);
    m_titleLabel = new QLabel(KOLocalized(QStringLiteral("请选择一种模式以预热")), m_contentView);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(KTFont::medium(21));
    m_titleLabel->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    for (int i = 0; i < m_titles.size(); ++i) {
        // A white card: the name on the left, the icon on the right.
        auto* row = new QPushButton(m_contentView);
        row->setObjectName(QStringLiteral("preheatRow%1").arg(i));
        row->setStyleSheet(
            QStringLiteral("QPushButton { background: white; border: none; border-radius: 9px; }"));
        auto* title = new QLabel(m_titles.at(i), row);
        title->setObjectName(QStringLiteral("title"));
        title->setFont(KTFont::medium(16));
        title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* icon = new QLabel(row);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setScaledContents(true);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(row, &QPushButton::clicked, this, [this, i]() { didSelectItem(i); });
        m_rows.append(row);
    }
    m_cancelBtn = new QPushButton(m_contentView);
    m_cancelBtn->setObjectName(QStringLiteral("preheatClose"));
    m_cancelBtn->setFlat(true);
    m_cancelBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_cancelBtn->setIcon(QIcon(KTImage::named(QStringLiteral("preheat_btn_close"), QSize(80, 80))));
    connect(m_cancelBtn, &QPushButton::clicked, this, [this]() { tapCallBack(); });
    const QStringList names = rowImageNames();
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)
            ->findChild<QLabel*>(QStringLiteral("icon"))
            ->setPixmap(KTImage::named(names.at(i), QSize(100, 100)));
}

QString KOPreheatSheet::themeSubfix() {
    if (!m_hasThemeSubfix) {
        const QVariant theme = KTUserDefaults::standard().object(QStringLiteral("KOAppThemeImage"));
        m_themeSubfix =
            !theme.isValid() || theme.toString() == QLatin1String("1") ? QStringLiteral("_new") : QString();
        m_hasThemeSubfix = true;
    }
    return m_themeSubfix;
}

QStringList KOPreheatSheet::rowImageNames() {
    QStringList names;
    for (const QString& base : std::as_const(m_imageNames))
        names << KTFormat::string(QStringLiteral("%@_n%@"), {base, themeSubfix()});
    return names;
}

void KOPreheatSheet::close(std::function<void()> then) {
    if (m_closing)
        return;
    m_closing = true;
    m_contentView->move(0, height());
    update();
    QPointer<KOPreheatSheet> weakSelf(this);
    KTScheduler::shared().after(250, [weakSelf, then = std::move(then)]() {
        if (then)
            then();
        if (weakSelf)
            KOWindowCate::removeOverlay(weakSelf);
    });
}

void KOPreheatSheet::dismiss() {
    close(nullptr);
}

void KOPreheatSheet::tapCallBack() {
    dismiss();
}

void KOPreheatSheet::didSelectItem(int index) {
    if (index < 0 || index >= m_titles.size())
        return;
    QPointer<KOPreheatSheet> weakSelf(this);
    close([weakSelf, index]() {
        if (!weakSelf || !weakSelf->m_completion)
            return;
        // Reported once: the block goes with its first report.
        const Completion completion = std::exchange(weakSelf->m_completion, nullptr);
        completion(true, index);
    });
}

void KOPreheatSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void KOPreheatSheet::mouseReleaseEvent(QMouseEvent* event) {
    // The veil above the panel closes the sheet.
    if (!m_contentView->geometry().contains(event->position().toPoint()))
        tapCallBack();
}

void KOPreheatSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor veil(0xF5, 0xF6, 0xF8);
    veil.setAlphaF(m_closing ? 0.0 : 0.75);
    p.fillRect(rect(), veil);
}

void KOPreheatSheet::layoutContent() {
    const int w = width() > 0 ? width() : KTPhoneProfile::current().width;
    const int h = height() > 0 ? height() : KTPhoneProfile::current().height;
    const double s = w / 375.0;
    const int b = KTPhoneProfile::current().safeArea.bottom();
    const int titleTop = qRound(20 * s);
    const int rowsTop = titleTop + 21 + qRound(57 * s);
    const int rowsHeight = 310;
    const int contentHeight = rowsTop + rowsHeight + qRound(140 * s) + b;
    m_contentView->setGeometry(0, m_closing ? h : h - contentHeight, w, contentHeight);
    m_titleLabel->setGeometry(0, titleTop, w, 28);
    for (int i = 0; i < m_rows.size(); ++i) {
        QPushButton* row = m_rows.at(i);
        row->setGeometry(20, rowsTop + i * 110, w - 40, 90);
        row->findChild<QLabel*>(QStringLiteral("title"))->setGeometry(48, 0, w / 2, 90);
        row->findChild<QLabel*>(QStringLiteral("icon"))->setGeometry(w - 40 - 48 - 50, 20, 50, 50);
    }
    const int side = qRound(40 * s);
    m_cancelBtn->setGeometry((w - side) / 2, contentHeight - qRound(30 * s) - b - side, side, side);
    m_cancelBtn->setIconSize(QSize(side, side));
}
