/*
 * Builds a modal card of option rows and reports which row was tapped. showAlertTitle() fills in
 * title, body and rows in that order and then shows the card. Each of these steps records what is
 * present and runs layoutCard() again, which stacks the parts from m_hasTitle, m_hasContent and
 * m_buttons. A tapped row becomes an index through its button's tag, goes to sureBlock and closes
 * the card.
 */
#include "KrvOptionAlert.h"

#include <cmath>

#include "KTBackKeys.h"
#include "KTFont.h"
#include "KTPhoneProfile.h"
#include "KTWindow.h"

namespace {

constexpr int kRowHeight = 50;
constexpr int kButtonTagBase = 1001;

// Rounds up to whole pixels: a scale of 1.104 gives 331.2, hence 332.
int cardWidth() {
    return int(std::ceil(float(300 * KTPhoneProfile::current().scale())));
}

// At most two lines of the title.
int twoLineHeight(QLabel* label, int width) {
    // A shorter title keeps its own height. A longer one is cut after its second line, because the
    // label is aligned to the top.
    const int full = label->heightForWidth(width);
    const int twoLines = QFontMetrics(label->font()).lineSpacing() * 2;
    return qMin(full, twoLines);
}

} // namespace

KrvOptionAlert::KrvOptionAlert(QWidget* parent)
    : KOModalOverlay(KOOverlayStyle::growingCard(), nullptr, parent) {
    m_backtView = card();
    m_titleView = new QWidget(m_backtView);
    m_titleLable = new QLabel(m_titleView);
    // Plain text shows a caller's markup characters as they are, where QLabel would otherwise
    // detect rich text.
    m_titleLable->setTextFormat(Qt::PlainText);
    m_titleLable->setFont(KTFont::medium(18));
    m_titleLable->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_titleLable->setWordWrap(true);
    m_titleLable->setStyleSheet(QStringLiteral("color:black;"));
    m_contentView = new QWidget(m_backtView);
    m_contentLable = new QLabel(m_contentView);
    m_contentLable->setTextFormat(Qt::PlainText);
    m_contentLable->setFont(KTFont::regular(16));
    m_contentLable->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_contentLable->setWordWrap(true);
    m_contentLable->setStyleSheet(QStringLiteral("color:black;"));
    m_bottomView = new QWidget(m_backtView);
    // Escape closes the list as a tap outside it does: no option is chosen.
    KTBackKeys::setCancelAction(this, [this] { tappedOutsideCard(); });
}

void KrvOptionAlert::showAlertTitle(const QString& title, const QString& content,
                                    const QList<KrvAlertButton>& buttons,
                                    std::function<void(int)> clickBlock) {
    auto* alert = new KrvOptionAlert;
    // Set before the card is shown, so that no tap can come ahead of the callback.
    alert->sureBlock = std::move(clickBlock);
    const bool hasTitle = alert->createTitle(title);
    const bool hasContent = alert->createContent(content, hasTitle);
    alert->createButtons(buttons, hasContent);
    alert->showAnimate(true);
}

void KrvOptionAlert::dismiss() {
    // The application's own key window, not KO_KeyWindow's choice: with no key window there is
    // nothing to sweep.
    dismissAllOfExactType<KrvOptionAlert>(KTWindow::keyWindow());
}

bool KrvOptionAlert::createTitle(const QString& title) {
    m_hasTitle = !title.isEmpty();
    // An empty title hides the view and leaves the label's text alone; layoutCard() goes by the
    // flag.
    m_titleView->setVisible(m_hasTitle);
    if (m_hasTitle)
        m_titleLable->setText(title);
    layoutCard();
    return m_hasTitle;
}

bool KrvOptionAlert::createContent(const QString& content, bool isHaveTitle) {
    Q_UNUSED(isHaveTitle)
    m_hasContent = !content.isEmpty();
    m_contentView->setVisible(m_hasContent);
    if (m_hasContent)
        m_contentLable->setText(content);
    layoutCard();
    return m_hasContent;
}

void KrvOptionAlert::createButtons(const QList<KrvAlertButton>& buttons, bool isHaveContent) {
    Q_UNUSED(isHaveContent)
    qDeleteAll(m_bottomView->children());
    // The old buttons were children of m_bottomView and have just been deleted, so their pointers
    // must go before layoutCard() walks the list.
    m_buttons.clear();
    m_bottomView->setVisible(!buttons.isEmpty());
    for (int i = 0; i < buttons.size(); ++i) {
        // Each row's line goes in before its button, so it shows through the clear button.
        auto* line = new QWidget(m_bottomView);
        // layoutCard() finds the lines by this name.
        line->setObjectName(QStringLiteral("separator"));
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, QColor(238, 238, 238));
        line->setPalette(pal);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* b = new KOButton(buttons.at(i).title, m_bottomView);
        b->setFlat(true);
        b->setFont(buttons.at(i).font);
        // An invalid colour falls back to black. QColor::name() gives #rrggbb, so a colour's alpha
        // is dropped.
        b->setStyleSheet(
            QStringLiteral("border:none;background:transparent;color:%1;")
                .arg(buttons.at(i).color.isValid() ? buttons.at(i).color.name() : QStringLiteral("black")));
        // The third row carries 1003, which click() turns back into index 2.
        b->setProperty("tag", kButtonTagBase + i);
        connect(b, &KOButton::touchUpInside, this, [this, b] { click(b); });
        m_buttons << b;
    }
    layoutCard();
}

// Stacks the parts downwards. With a card 300 wide the column is 255 and starts at 22; a title 20
// high ends at 60, a body 40 high runs from 72 to 112, two rows take 140 to 240, and the card is
// 240 high.
void KrvOptionAlert::layoutCard() {
    const int w = cardWidth();
    const int column = w - 45;
    const int left = (w - column) / 2;
    int titleBottom = 40;
    if (m_hasTitle) {
        const int h = twoLineHeight(m_titleLable, column);
        m_titleView->setGeometry(left, 40, column, h);
        m_titleLable->setGeometry(0, 0, column, h);
        titleBottom = 40 + h;
    } else {
        m_titleView->setGeometry(left, 40, column, 0);
    }
    int contentBottom = titleBottom;
    if (m_hasContent) {
        const int top = m_hasTitle ? titleBottom + 12 : 40;
        const int h = m_contentLable->heightForWidth(column);
        m_contentView->setGeometry(left, top, column, h);
        m_contentLable->setGeometry(0, 0, column, h);
        contentBottom = top + h;
    } else {
        m_contentView->setGeometry(left, m_hasTitle ? titleBottom : 40, column, 0);
    }
    // Without title and body the rows start at 72: the top margin of 40 plus 32.
    const int rowsTop = m_hasContent ? contentBottom + 28 : titleBottom + 32;
    const int rowsHeight = kRowHeight * int(m_buttons.size());
    m_bottomView->setGeometry(left, rowsTop, column, rowsHeight);
    // Children come back in the order they were created, so line i belongs to button i.
    const auto lines =
        m_bottomView->findChildren<QWidget*>(QStringLiteral("separator"), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i < lines.size())
            lines.at(i)->setGeometry(0, kRowHeight * i, column, 1);
        m_buttons.at(i)->setGeometry(0, kRowHeight * i, column, kRowHeight - 1);
    }
    // The card ends where the rows end.
    const int cardHeight = rowsTop + rowsHeight;
    m_backtView->setGeometry((width() - w) / 2, (height() - cardHeight) / 2, w, cardHeight);
}

void KrvOptionAlert::click(KOButton* button) {
    const int index = button->property("tag").toInt() - kButtonTagBase;
    if (sureBlock)
        sureBlock(index);
    hidden();
}

void KrvOptionAlert::hidden() {
    hiddenAnimate(true);
}
