#include "recipedetail/KOMenuDetailCells.h"

#include <KTButton.h>
#include <KTFont.h>
#include <KTImageView.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

const QString KOMenuDetailSettingCell::ReuseIdentifier = QStringLiteral("cellId");
const QString KOMenuDetailMajorCell::ReuseIdentifier = QStringLiteral("majorCellId");
const QString KOMenuDetailCookStepCell::ReuseIdentifier = QStringLiteral("KOMenuDetailCookStepCell");
const QString KOMenuDetailBlankCell::ReuseIdentifier = QStringLiteral("normalCellId");

KOMenuDetailSettingCell::KOMenuDetailSettingCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    contentView()->setStyleSheet(QStringLiteral("background: white;"));
}

void KOMenuDetailSettingCell::setItem(const KOMenuDetailItemViewModel& item) {
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < item.settings.size(); ++i) {
        auto* button = new QPushButton(item.settings[i] + item.unit, contentView());
        button->setObjectName(QStringLiteral("settingValue%1").arg(i));
        button->setCheckable(true);
        button->setFont(KTFont::regular(14));
        button->setStyleSheet(QStringLiteral("QPushButton { background: #F7F7F7; color: #1F1F1F; border: "
                                             "none; border-radius: 16px; padding: 0 14px; }"
                                             "QPushButton:checked { background: #FFE7D9; color: #FF7A2F; }"));
        button->setChecked(i == item.selectSettingsIndex);
        connect(button, &QAbstractButton::clicked, this, [this, i]() {
            for (int k = 0; k < m_buttons.size(); ++k)
                m_buttons[k]->setChecked(k == i);
            if (pickCallBack)
                pickCallBack(i);
        });
        button->show();
        m_buttons.append(button);
    }
    resizeEvent(nullptr);
}

void KOMenuDetailSettingCell::resizeEvent(QResizeEvent* event) {
    if (event)
        KTTableViewCell::resizeEvent(event);
    int x = 16;
    int y = 8;
    for (QPushButton* b : m_buttons) {
        const int w = QFontMetrics(KTFont::regular(14)).horizontalAdvance(b->text()) + 40;
        if (x + w > contentView()->width() - 16 && x > 16) {
            x = 16;
            y += 42;
        }
        b->setGeometry(x, y, w, 32);
        x += w + 10;
    }
}

KOMenuDetailMajorCell::KOMenuDetailMajorCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    contentView()->setStyleSheet(QStringLiteral("background: white;"));
    m_note = new QLabel(contentView());
    m_note->setObjectName(QStringLiteral("majorNote"));
    m_note->setFont(KTFont::regular(15));
    m_note->setStyleSheet(QStringLiteral("color: #1F1F1F;"));
    m_title = new QLabel(contentView());
    m_title->setObjectName(QStringLiteral("majorTitle"));
    m_title->setFont(KTFont::regular(15));
    m_title->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
    m_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void KOMenuDetailMajorCell::setItem(const KOMenuDetailItemViewModel& item) {
    m_note->setText(item.note);
    m_title->setText(item.title);
}

void KOMenuDetailMajorCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    m_note->setGeometry(16, 0, w / 2 - 16, contentView()->height());
    m_title->setGeometry(w / 2, 0, w / 2 - 16, contentView()->height());
}

KOMenuDetailCookStepCell::KOMenuDetailCookStepCell(QWidget* parent)
    : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    contentView()->setStyleSheet(QStringLiteral("background: white;"));
    m_title = new QLabel(contentView());
    m_title->setObjectName(QStringLiteral("stepTitle"));
    m_title->setFont(KTFont::medium(15));
    m_title->setStyleSheet(QStringLiteral("color: #FF7A2F;"));
    m_content = new QLabel(contentView());
    m_content->setObjectName(QStringLiteral("stepContent"));
    m_content->setFont(KTFont::regular(15));
    m_content->setStyleSheet(QStringLiteral("color: #1F1F1F;"));
    m_content->setWordWrap(true);
    m_image = new KTImageView(contentView());
    m_image->setContentMode(KTImageView::ScaleAspectFill);
    m_image->setCornerRadius(8);
}

void KOMenuDetailCookStepCell::setItem(const KOMenuDetailItemViewModel& item) {
    m_title->setText(item.title);
    m_content->setText(item.content);
    m_hasImage = !item.image.isEmpty();
    m_image->setVisible(m_hasImage);
    if (m_hasImage)
        m_image->setUrl(QUrl(item.image));
}

int KOMenuDetailCookStepCell::heightFor(const KOMenuDetailItemViewModel& item, int width) {
    const QRect text = QFontMetrics(KTFont::regular(15))
                           .boundingRect(QRect(0, 0, width - 32, 10000), Qt::TextWordWrap, item.content);
    const int imageH = item.image.isEmpty() ? 0 : (width - 32) * 9 / 16 + 12;
    return 12 + 22 + 8 + text.height() + 12 + imageH;
}

void KOMenuDetailCookStepCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    m_title->setGeometry(16, 12, w - 32, 22);
    const QRect text = QFontMetrics(m_content->font())
                           .boundingRect(QRect(0, 0, w - 32, 10000), Qt::TextWordWrap, m_content->text());
    m_content->setGeometry(16, 42, w - 32, text.height());
    m_image->setGeometry(16, 42 + text.height() + 12, w - 32, (w - 32) * 9 / 16);
}

KOMenuDetailBlankCell::KOMenuDetailBlankCell(QWidget* parent) : KTTableViewCell(ReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyleNone);
    contentView()->setStyleSheet(QStringLiteral("background: white;"));
    m_text = new QLabel(contentView());
    m_text->setObjectName(QStringLiteral("blankText"));
    m_text->setFont(KTFont::regular(15));
    m_text->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
    m_text->setWordWrap(true);
}

void KOMenuDetailBlankCell::setItem(const KOMenuDetailItemViewModel& item) {
    m_text->setText(item.title);
    m_text->setStyleSheet(item.cellType == MenuDetailCellTypeNoData ? QStringLiteral("color: #8A8A8A;")
                                                                    : QStringLiteral("color: #1F1F1F;"));
}

void KOMenuDetailBlankCell::resizeEvent(QResizeEvent* event) {
    KTTableViewCell::resizeEvent(event);
    m_text->setGeometry(16, 0, contentView()->width() - 32, contentView()->height());
}
