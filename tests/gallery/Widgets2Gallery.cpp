#include "Gallery.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "KTPhoneProfile.h"
#include "widgets/KOImageCategory.h"
#include "widgets/KOInsetGroupedCell.h"
#include "widgets/KOPickerWheel.h"
#include "widgets/LinkLabel.h"

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-link-label"), [] {
    auto* box = new QWidget;
    box->setStyleSheet(QStringLiteral("background:#F7F7F7;"));
    box->resize(KTPhoneProfile::current().width, 160);
    auto* label = new LinkLabel(box);
    label->setGeometry(20, 10, 335, 60);
    label->setFont(QFont(label->font().family(), 12));
    label->setTextColor(QColor(0x8A, 0x8A, 0x8A));
    label->setLinkTextColor(QColor(255, 63, 0));
    label->setText(QStringLiteral("登录即代表您已阅读并同意《用户协议》和《隐私政策》"));
    label->addRegularString(QStringLiteral("《用户协议》"));
    label->addRegularString(QStringLiteral("《隐私政策》"));
    auto* segments = new LinkLabel(box);
    segments->setGeometry(20, 80, 335, 60);
    auto model = std::make_shared<LinkLabelModel>();
    model->message = QStringLiteral("固件说明见 https://korvel.example.com/fw ，请在联网时升级。");
    model->replaceUrlWithString(QStringLiteral("网页链接"));
    segments->setLinkTextColor(QColor(255, 63, 0));
    segments->setMessageModels({model});
    return box;
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-inset-grouped-cells"), [] {
    auto* box = new QWidget;
    box->setStyleSheet(QStringLiteral("background:#F7F7F7;"));
    box->resize(KTPhoneProfile::current().width, 260);
    const unsigned types[] = {CellCornerTypeTop, CellCornerTypeNone, CellCornerTypeBottom, CellCornerTypeAll};
    const char* titles[] = {"语言", "主题", "清除缓存", "关于"};
    int y = 16;
    for (int i = 0; i < 4; ++i) {
        auto* cell = new KOInsetGroupedCell(box);
        cell->setGeometry(0, y, box->width(), 52);
        cell->setLeftRightMagin(16);
        cell->setLayerCornerRadius(12);
        cell->setCellCornerType(types[i]);
        auto* title = new QLabel(QString::fromUtf8(titles[i]), cell);
        title->move(32, 16);
        y += i == 2 ? 52 + 16 : 52;
    }
    return box;
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-image-helpers"), [] {
    auto* label = new QLabel;
    QImage src(120, 80, QImage::Format_ARGB32_Premultiplied);
    {
        QLinearGradient g(0, 0, 120, 80);
        g.setColorAt(0, QColor(0xFF, 0x7A, 0x2F));
        g.setColorAt(1, QColor(0xFF, 0x3F, 0x00));
        QPainter p(&src);
        p.fillRect(src.rect(), g);
    }
    QImage canvas(KTPhoneProfile::current().width, 140, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(0xF7, 0xF7, 0xF7));
    QPainter p(&canvas);
    p.drawImage(10, 10, KOImageCategory::imageByRoundCornerRadius(src, 16));
    p.drawImage(140, 10, KOImageCategory::imageByRoundCornerRadius(src, 16, 4, QColor(0x1F, 0x1F, 0x1F)));
    p.drawImage(
        270, 10,
        KOImageCategory::imageByResizeToSize(src, {80, 80}, KOImageCategory::ContentModeScaleAspectFit));
    p.end();
    label->setPixmap(QPixmap::fromImage(canvas));
    label->resize(canvas.size());
    return static_cast<QWidget*>(label);
});

KORVEL_GALLERY_ITEM(QStringLiteral("widgets2-picker-wheel"), [] {
    auto* wheel = new KOPickerWheel;
    wheel->setStyleSheet(QStringLiteral("background:white;"));
    QStringList rows;
    for (int i = 1; i <= 12; ++i)
        rows << QString::number(i * 10);
    wheel->setRows(rows);
    wheel->selectRow(3, false);
    wheel->rowFont = [wheel](int row) {
        QFont f(wheel->font().family(), 18);
        f.setWeight(row == wheel->selectedRow() ? QFont::Medium : QFont::Normal);
        return f;
    };
    wheel->resize(KTPhoneProfile::current().width, 216);
    return static_cast<QWidget*>(wheel);
});
