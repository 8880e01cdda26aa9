/*
 * Builds a modal card from two text labels and a button, puts it on the key window and sizes it to
 * its texts. A show call places the card, stores the completion, fills the labels, lays them out
 * and starts the entrance, in that order. The button leads to dismiss(), which hands the closing
 * to the base class. A slot shared by the closing callback and the destructor carries the
 * completion past the card's own life.
 */
#include "widgets/KOStatusAlert.h"

#include <QLabel>
#include <QPointer>
#include <cmath>

#include "KTBoxView.h"
#include "KTButton.h"
#include "KTFont.h"
#include "KTLocalization.h"
#include "KTPhoneProfile.h"
#include "widgets/KOLabel.h"

namespace {

QLabel* makeLabel(QWidget* parent, const QFont& font) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(true);
    KOLabel::setTextColor(l, Qt::black);
    return l;
}

// An empty label takes no height. Otherwise the wrapped height at this width counts, with the size
// hint standing in when Qt reports none.
int heightFor(QLabel* l, int width) {
    if (l->text().isEmpty())
        return 0;
    const int h = l->heightForWidth(width);
    return h > 0 ? h : l->sizeHint().height();
}

} // namespace

// The cast relies on card() handing back the very box created in this base call. The labels and
// button are its children, so m_contentView must stay declared before them.
KOStatusAlert::KOStatusAlert(QWidget* parent)
    : KOModalOverlay(KOOverlayStyle::springingCard(), new KTBoxView, parent), m_hubView(maskView()),
      m_contentView(static_cast<KTBoxView*>(card())),
      m_titleLabel(makeLabel(m_contentView, KTFont::font(QStringLiteral("PingFangSC-Medium"), 18))),
      m_messageLabel(makeLabel(m_contentView, KTFont::font(QStringLiteral("PingFangSC-Regular"), 16))),
      m_commitBtn(new KTButton(m_contentView)) {
    m_contentView->setBackgroundColor(Qt::white);
    m_contentView->setCornerRadius(12);
    m_commitBtn->setTitleFont(KTFont::font(QStringLiteral("PingFangSC-Medium"), 18));
    m_commitBtn->setTitleColor(QColor(255, 63, 0));
    m_commitBtn->setTitle(KOLocalized(QStringLiteral("确定")));
    connect(m_commitBtn, &KTButton::touchUpInside, this, &KOStatusAlert::dismiss);
}

KOStatusAlert* KOStatusAlert::showWithImageName(const QString& imageName, const QString& title,
                                                const QString& msg, Completion completion) {
    if (title.isEmpty() && msg.isEmpty())
        return nullptr;
    Q_UNUSED(imageName); // the card shows no icon
    auto* card = new KOStatusAlert;
    if (!card->placeOnKeyWindow()) {
        // Nowhere to show it.
        card->deleteLater();
        return nullptr;
    }
    // Set only after placement succeeded: a card that found no window returns null and its
    // completion does not run.
    card->completion = std::move(completion);
    // A single text shows once, in title style: a message without a title takes the title's
    // place rather than appearing in both labels.
    if (title.isEmpty()) {
        card->m_titleLabel->setText(msg);
        card->m_messageLabel->clear();
    } else {
        card->m_titleLabel->setText(title);
        card->m_messageLabel->setText(msg);
    }
    // The texts decide the card's height, so the layout comes after they are set and before the
    // entrance starts.
    card->updateConstraints();
    card->runEntrance();
    return card;
}

KOStatusAlert* KOStatusAlert::showWithImageName(const QString& imageName, const QString& title,
                                                const QString& msg, const QString& okTitle,
                                                Completion completion) {
    KOStatusAlert* card = showWithImageName(imageName, title, msg, std::move(completion));
    // Changing the title after the layout is fine, because the button's size comes from the screen
    // width alone. An empty okTitle keeps the default one.
    if (card && !okTitle.isEmpty())
        card->m_commitBtn->setTitle(okTitle);
    return card;
}

void KOStatusAlert::dismissStatusAlert() {
    // Exactly this class: a subclass is some other card.
    dismissAllOfExactType<KOStatusAlert>(KOWindowCate::KO_KeyWindow());
}

KOStatusAlert::~KOStatusAlert() {
    // The slot exists only once dismiss() has begun, so a card deleted without it leaves no
    // completion behind to run.
    if (m_closingCompletion)
        *m_closingCompletion = completion;
}

void KOStatusAlert::dismiss() {
    // A second press during the closing must not replace the slot or close again.
    if (isClosing())
        return;
    QPointer<KOStatusAlert> self(this);
    m_closingCompletion = std::make_shared<Completion>();
    // The completion is read once the card has gone, so one set while it closes still runs; a
    // card swept away meanwhile has left it behind.
    closeOverlay([self, left = m_closingCompletion] {
        // Works on a copy, so the function stays alive even if running it deletes the card.
        const Completion done = self ? self->completion : *left;
        if (done)
            done();
    });
}

bool KOStatusAlert::isSingleTextLayout() const {
    return m_titleLabel->text().isEmpty() || m_messageLabel->text().isEmpty();
}

void KOStatusAlert::updateConstraints() {
    const double W = KTPhoneProfile::current().width;
    // A width of 375 gives a card of 300, a button of 60 and labels of 300 - 44 - 1 = 255.
    // Narrowing to float before ceil drops tiny double errors that could add a pixel.
    const int cw = int(std::ceil(float(W / 375.0 * 300.0)));
    const int buttonH = qRound(W / 375.0 * 60.0);
    const int side = 22; // 22.5 points, to the whole pixel
    const int lw = cw - 2 * side - 1;
    int buttonTop = 0;
    // Only the title label shows here, which is why a lone message is put into it. A text 25 high
    // puts the button at 48 + 25 + 32 = 105.
    if (isSingleTextLayout()) {
        const int th = qMax(18, heightFor(m_titleLabel, lw));
        m_titleLabel->setGeometry(side, 48, lw, th);
        m_messageLabel->setGeometry(side, 48 + th + 12, lw, 24);
        m_messageLabel->hide();
        buttonTop = 48 + th + 32;
    } else {
        const int th = heightFor(m_titleLabel, lw);
        m_titleLabel->setGeometry(side, 40, lw, th);
        const int mh = qMax(24, heightFor(m_messageLabel, lw));
        m_messageLabel->setGeometry(side, 40 + th + 12, lw, mh);
        m_messageLabel->show();
        // With a title of 25 and a message of 24 this is 40 + 25 + 12 + 24 + 28 = 129.
        buttonTop = 40 + th + 12 + mh + 28;
    }
    m_commitBtn->setGeometry(0, buttonTop, cw, buttonH);
    const int ch = buttonTop + buttonH;
    m_hubView->setGeometry(rect());
    m_contentView->setGeometry((width() - cw) / 2, (height() - ch) / 2, cw, ch);
}
