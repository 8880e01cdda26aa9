/*
 * Drives the alert cards of KPAlertView and KOStatusAlert through their static show functions and
 * checks layout, wording, focus and the order of callbacks. A typical test shows a card, moves a
 * manual clock past the fade-in, taps or presses a key, and then moves the clock again in steps
 * chosen to land before and after the end of the fade-out. Callbacks are recorded in string
 * journals or counters on the test's stack, so the order between delegate calls and blocks can be
 * compared as plain lists. Cards that have closed may still await deferred deletion, which is why
 * several tests flush deletes before showing the next card or asking the helper what it holds. The
 * language and the scheduler are process-wide state, and the tests that change them set them back
 * at their end.
 */
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "KTButton.h"
#include "KTLocalization.h"
#include "KTView.h"
#include "OverlayFixture.h"
#include "widgets/KOModalOverlay.h"
#include "widgets/KOPickerView.h"
#include "widgets/KOStatusAlert.h"
#include "widgets/KOView.h"
#include "widgets/KOWindowCate.h"
#include "widgets/KPAlertView.h"

#include "KTKeyboard.h"
#include "TestKeyboardWalk.h"
#include "TestTextCheck.h"

namespace {

// QRect::bottom() is the last row inside the rectangle, so one is added to get the first row below
// it. A label at y 40 with height 24 gives 64, which lets the checks write gaps as plain sums.
int bottom(const QWidget* w) {
    return w->geometry().bottom() + 1;
}

// Writes the delegate calls into a journal that the test owns and that its blocks can append to as
// well. Sharing one list is what makes the order between delegate and blocks testable. The pointer
// is not owned, so the list must outlive the delegate.
class RecordingDelegate : public QObject, public KPAlertDelegate {
public:
    explicit RecordingDelegate(QStringList* journal) : m_journal(journal) {}
    void alertViewClickedButtonAtIndex(KPAlertView*, quint64 index, const QString& title) override {
        m_journal->append(QStringLiteral("clicked %1 %2").arg(index).arg(title));
    }
    void alertViewCancelled(KPAlertView*) override { m_journal->append(QStringLiteral("cancelled")); }
    void alertViewDestructed(KPAlertView*) override { m_journal->append(QStringLiteral("destructed")); }

private:
    QStringList* m_journal;
};

// Collects the masks that are direct children of the window and not hidden. Qt keeps sibling
// widgets in stacking order, so the last entry is the topmost mask. isHidden() is asked rather
// than isVisible(), so the answer does not depend on the window itself being on screen.
QList<QWidget*> alertMasks(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* w :
         window->findChildren<QWidget*>(QStringLiteral("KPAlertMask"), Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            out << w;
    return out;
}

} // namespace

using AlertViewTest = OverlayTest;
using StatusAlertTest = OverlayTest;

TEST_F(AlertViewTest, LayoutsForTitleOnlyMessageOnlyAndTwoButtons) {
    // The null message and null cancel title leave out the label and the button altogether, so
    // their getters return null. The lone button then takes the full 300 of the card's width.
    KPAlertView* titleOnly =
        KPAlertView::showSmartOvenAlertWithTitle(QStringLiteral("您的账号已在其它设备登录"), true, QString(),
                                                 QString(), nullptr, QStringLiteral("知道了"), nullptr);
    EXPECT_EQ(titleOnly->width(), 300);
    EXPECT_EQ(titleOnly->titleLabel()->width(), 255);
    EXPECT_EQ(titleOnly->titleLabel()->y(), 48);
    EXPECT_EQ(titleOnly->messageLabel(), nullptr);
    EXPECT_EQ(titleOnly->cancelButton(), nullptr);
    ASSERT_NE(titleOnly->destructiveButton(), nullptr);
    // With a title alone the spacing is wider than with two texts: the title starts at 48 and the
    // button follows 32 below it, against 40 and 28 in the two-text card further down.
    EXPECT_EQ(titleOnly->destructiveButton()->geometry(),
              QRect(0, bottom(titleOnly->titleLabel()) + 32, 300, 60));
    EXPECT_EQ(bottom(titleOnly->destructiveButton()), titleOnly->height());
    // The centres may differ by up to one pixel because widget positions are whole numbers: a card
    // 141 high in a window 812 high has to sit half a pixel off the true centre.
    EXPECT_LE((QRectF(titleOnly->geometry()).center() - QRectF(window->rect()).center()).manhattanLength(),
              1.0);

    // The mirror case: a null title moves the message up to 40, and the missing destructive title
    // leaves the cancel button alone at full width, 34 below the message.
    KPAlertView* messageOnly = KPAlertView::showSmartOvenAlertWithTitle(
        QString(), true, QStringLiteral("确定删除吗？"), QStringLiteral("取消"), nullptr, QString(), nullptr);
    EXPECT_EQ(messageOnly->titleLabel(), nullptr);
    EXPECT_EQ(messageOnly->messageLabel()->y(), 40);
    EXPECT_GE(messageOnly->messageLabel()->height(), 24);
    EXPECT_EQ(messageOnly->cancelButton()->geometry(),
              QRect(0, bottom(messageOnly->messageLabel()) + 34, 300, 60));

    KPAlertView* empty = KPAlertView::showSmartOvenAlertWithTitle(
        QStringLiteral("标题"), true, QStringLiteral(""), QString(), nullptr, QStringLiteral("好"), nullptr);
    EXPECT_EQ(empty->messageLabel(), nullptr); // "" is absent

    KPAlertView* both = KPAlertView::showSmartOvenAlertWithTitle(
        QStringLiteral("标题"), true, QStringLiteral("内容"), QStringLiteral("取消"), nullptr,
        QStringLiteral("确定"), nullptr);
    EXPECT_EQ(both->titleLabel()->y(), 40);
    EXPECT_EQ(both->messageLabel()->y(), bottom(both->titleLabel()) + 12);
    // Two buttons halve the card: 300 / 2 = 150, with cancel on the left from x 0 and the
    // destructive one on the right from x 150. Both are 60 high and end on the card's lower edge.
    EXPECT_EQ(both->cancelButton()->geometry(), QRect(0, bottom(both->messageLabel()) + 28, 150, 60));
    EXPECT_EQ(both->destructiveButton()->geometry(), QRect(150, both->height() - 60, 150, 60));
    EXPECT_EQ(both->destructiveButton()->currentTitleColor(), QColor(255, 63, 0));
    // Rewriting the message while shown grows the card.
    const int before = both->height();
    // Six characters repeated 20 times make 120, far too many for one line of a card 300 wide, so
    // the label must wrap and the card must be laid out again. The button check afterwards proves
    // that the buttons moved down with the new height.
    both->setMessage(QStringLiteral("很长的内容，").repeated(20));
    EXPECT_GT(both->height(), before);
    EXPECT_EQ(bottom(both->cancelButton()), both->height());
}

// The proofing warning of the mode page in every language: both buttons' titles are whole in
// their halves of the card ("Iniciar: fermentar" whole, not cut).
TEST_F(AlertViewTest, TheProofingWarningsButtonsAreWholeInEveryLanguage) {
    for (const QString& language : KTLocalization::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        // Must come before the card is built, because the texts are looked up while the arguments
        // of the show call are evaluated.
        KTLocalization::setLanguage(language);
        KPAlertView* alert = KPAlertView::showSmartOvenAlertWithTitle(
            KOLocalized(QStringLiteral("烤箱温度过高")), true,
            KTFormat::string(
                KOLocalized(QStringLiteral(
                    "烤箱当前温度%@%@，高于您设置的发酵温度。建议打开箱门静置几分钟后再点击“开始发酵”")),
                {QStringLiteral("45"), QStringLiteral("°C")}),
            KOLocalized(QStringLiteral("取消")), nullptr, KOLocalized(QStringLiteral("开始发酵")), nullptr);
        ASSERT_TRUE(alert);
        // Read as the user reads it: faded in.
        clock->advance(250);
        // An empty result means that nothing of the text is cut off. The message is checked along
        // with both buttons because its length varies with the language too.
        EXPECT_EQ(KTTestSupport::cutOf(alert->cancelButton()), "");
        EXPECT_EQ(KTTestSupport::cutOf(alert->destructiveButton()), "");
        EXPECT_EQ(KTTestSupport::cutOf(alert->messageLabel()), "");
        // The message names the button the user is to tap by the button's own words.
        EXPECT_TRUE(alert->messageLabel()->text().contains(alert->destructiveButton()->currentTitle()));
        // Closes this language's card before the loop builds the next one.
        KPAlertView::dissmiss();
    }
    // The language is global, and later tests compare against Chinese texts.
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// The unbind question in Traditional Chinese breaks its lines between words, never inside one
// ("行動裝置" stays on one line), as the message label lays it out at its width.
TEST_F(AlertViewTest, TheUnbindQuestionBreaksItsLinesBetweenWords) {
    KTLocalization::setLanguage(QStringLiteral("zh_TW"));
    KPAlertView* alert = KPAlertView::showSmartOvenAlertWithTitle(
        KOLocalized(QStringLiteral("设备解绑")), true,
        KOLocalized(QStringLiteral("解绑后，该账号将不能再使用移动端控制设备")),
        KOLocalized(QStringLiteral("取消")), nullptr, KOLocalized(QStringLiteral("确定")), nullptr);
    ASSERT_TRUE(alert);
    clock->advance(250);
    QLabel* label = alert->messageLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(KTTestSupport::cutOf(label), "");
    // The lines as the label draws them: its text laid out at its width in its font.
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    // A QTextDocument has a margin of its own by default, which would narrow the lines and move
    // the breaks away from where the label puts them.
    doc.setDocumentMargin(0);
    doc.setPlainText(label->text());
    doc.setTextWidth(label->contentsRect().width());
    // Asking for the size also makes the document lay itself out. Without that the blocks could
    // still report no lines and the loop below would collect nothing.
    ASSERT_GT(doc.size().height(), 0); // laid out
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            // A line knows its start and length within its block, so the text is cut out of the
            // block and not out of the whole document.
            const QTextLine line = block.layout()->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    ASSERT_GE(lines.size(), 1);
    const QString joined = lines.join(QString());
    // Offset in the joined text at which the current line ends, which is where the next break
    // falls.
    int at = 0;
    // The last line is left out because the end of the text is not a break between lines.
    for (const QString& line : lines.mid(0, lines.size() - 1)) {
        at += int(line.size());
        for (const QString& word : {QStringLiteral("行動裝置"), QStringLiteral("帳號"),
                                    QStringLiteral("綁定"), QStringLiteral("控制")}) {
            // Finds the first occurrence; a word that the translation does not contain gives -1
            // and is passed over.
            const int start = int(joined.indexOf(word));
            if (start >= 0) {
                // A break at either edge of a word is fine, hence the strict comparisons. For a
                // word of four characters starting at 8, breaks at 8 and 12 pass while 9, 10 and
                // 11 fail.
                EXPECT_FALSE(at > start && at < start + int(word.size()))
                    << word.toStdString() << " broken in " << lines.join(QLatin1Char('|')).toStdString();
            }
        }
    }
    KPAlertView::dissmiss();
    KTLocalization::setLanguage(QStringLiteral("zh_CN"));
}

// Follows a tap through the fade-out: nothing is reported at 200 ms, and by 250 ms the delegate
// has heard the click, then the cancelling or destruction, and the button's block has run last.
// Cancel reports index 0 and the destructive button index 1.
TEST_F(AlertViewTest, ButtonsReportAfterTheFadeInOrder) {
    QStringList journal;
    RecordingDelegate delegate(&journal);
    for (const bool destructive : {false, true}) {
        SCOPED_TRACE(destructive);
        journal.clear();
        KPAlertView* card = KPAlertView::showSmartOvenAlertWithTitle(
            QStringLiteral("标题"), true, QStringLiteral("内容"), QStringLiteral("取消"),
            [&] { journal.append(QStringLiteral("cancel block")); }, QStringLiteral("删除"),
            [&] { journal.append(QStringLiteral("destructive block")); });
        card->setDelegate(&delegate);
        clock->advance(250);
        EXPECT_EQ(KTView::alpha(card->mask()), 1.0);
        // The card and its mask may be deleted once the fade ends. The guarded pointer turns null
        // in that case, so the later check accepts a deleted mask as well as a hidden one.
        QPointer<QWidget> mask = card->mask();
        QTest::mouseClick(destructive ? card->destructiveButton() : card->cancelButton(), Qt::LeftButton);
        // Stops short of the end of the fade: the mask is already partly transparent, yet the
        // journal must still be empty. The next 50 ms complete the 250.
        clock->advance(200);
        EXPECT_TRUE(journal.isEmpty());
        EXPECT_LT(KTView::alpha(mask), 1.0);
        clock->advance(50);
        EXPECT_TRUE(mask.isNull() || mask->isHidden());
        const QStringList expected =
            destructive ? QStringList{QStringLiteral("clicked 1 删除"), QStringLiteral("destructed"),
                                      QStringLiteral("destructive block")}
                        : QStringList{QStringLiteral("clicked 0 取消"), QStringLiteral("cancelled"),
                                      QStringLiteral("cancel block")};
        EXPECT_EQ(journal, expected);
        EXPECT_TRUE(alertMasks(window.get()).isEmpty());
        // Gets rid of the closed card before the next pass, so that the two passes do not share
        // widgets.
        flushDeletes();
    }
}

// By keyboard: a question whose confirm destroys something opens with the focus and the ring on
// "取消", so that Return keeps what it would destroy; the confirm takes a Tab first. An ordinary
// question (sign out) opens on its confirm. Either way Return presses the button with the focus.
TEST_F(AlertViewTest, AQuestionThatDestroysOpensOnCancelAndReturnPressesTheFocusedButton) {
    // QApplication::focusWidget() reports focus within the active window, so the window has to be
    // active before the focus can be checked.
    QApplication::setActiveWindow(window.get());
    window->resize(375, 812);
    QWidget* ring = KTKeyboard::of(window.get())->focusRing();
    // True when the ring is on screen and also drawn around the given widget; a ring left around
    // the previous button would fail.
    const auto ringAround = [&](QWidget* w) {
        return ring->isVisible() && KTTestSupport::ringMarks(ring, w);
    };
    for (const bool destroys : {true, false}) {
        SCOPED_TRACE(destroys ? "destroys" : "ordinary");
        for (const bool tabFirst : {false, true}) {
            SCOPED_TRACE(tabFirst ? "Tab, Return" : "Return");
            QStringList journal;
            // Both show functions have the same signature, so one pointer can hold either and the
            // same call and texts serve both kinds of question. The only difference left is which
            // button gets the focus.
            const auto show = destroys ? &KPAlertView::showDestroyingAlertWithTitle
                                       : &KPAlertView::showSmartOvenAlertWithTitle;
            KPAlertView* card = show(
                QStringLiteral("设备解绑"), true, QStringLiteral("解绑后，该用户将不能再使用手机端控制设备"),
                QStringLiteral("取消"), [&] { journal.append(QStringLiteral("cancel")); },
                QStringLiteral("确定"), [&] { journal.append(QStringLiteral("confirm")); });
            ASSERT_TRUE(card);
            clock->advance(250);
            QApplication::processEvents();
            // The button expected to hold the focus on opening, and the one a single Tab should
            // reach. The roles swap between the two kinds of question.
            KTButton* first = destroys ? card->cancelButton() : card->destructiveButton();
            KTButton* second = destroys ? card->destructiveButton() : card->cancelButton();
            EXPECT_EQ(QApplication::focusWidget(), first)
                << KTTestSupport::describe(QApplication::focusWidget()).toStdString();
            EXPECT_TRUE(ringAround(first));
            // The look is the same: the confirm keeps its colour.
            EXPECT_EQ(card->destructiveButton()->titleColor(KTButton::StateNormal), QColor(255, 63, 0));
            if (tabFirst) {
                KTTestSupport::pressKey(window.get(), Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), second);
                EXPECT_TRUE(ringAround(second));
            }
            KTTestSupport::pressKey(window.get(), Qt::Key_Return);
            // Longer than the 250 ms of the fade, after which the pressed button's block has run.
            clock->advance(300);
            flushDeletes();
            // Confirming takes either a destroying question with a Tab or an ordinary one without:
            // true == true and false == false. The two mixed cases end on cancel.
            const bool confirmed = destroys == tabFirst;
            EXPECT_EQ(journal, QStringList{confirmed ? QStringLiteral("confirm") : QStringLiteral("cancel")});
            EXPECT_TRUE(alertMasks(window.get()).isEmpty());
        }
    }
}

// A second tap while the card fades, on the same button or the other one, runs nothing more: in
// the card every page uses and in the framed form with blocks.
TEST_F(AlertViewTest, ASecondTapWhileClosingRunsNothingMore) {
    // One row for each form of card; the action text is both the button's title and the entry its
    // block writes to the journal.
    struct Case {
        const char* action;
        bool framed;
    };
    for (const Case& c : {Case{"删除", false}, Case{"确定", true}}) {
        SCOPED_TRACE(c.action);
        QStringList journal;
        RecordingDelegate delegate(&journal);
        const QString action = QString::fromUtf8(c.action);
        const auto cancel = [&] { journal << QStringLiteral("cancel block"); };
        const auto run = [&] { journal << action; };
        KPAlertView* card =
            c.framed ? KPAlertView::showAlertWithTitle(QStringLiteral("标题"), true, QStringLiteral("内容"),
                                                       QStringLiteral("取消"), cancel, action, run)
                     : KPAlertView::showSmartOvenAlertWithTitle(QStringLiteral("标题"), true,
                                                                QStringLiteral("内容"),
                                                                QStringLiteral("取消"), cancel, action, run);
        card->setDelegate(&delegate);
        // Turns the mask into a third way to close, so that the tap on it below could do something
        // if closing did not shut it out.
        card->setCanMaskTapCancel(true);
        clock->advance(250);
        QPointer<QWidget> mask = card->mask();
        QTest::mouseClick(card->destructiveButton(), Qt::LeftButton);
        // Well inside the fade, while the buttons and the mask still exist and can receive clicks.
        // The three taps that follow try the same button, the other button and the dimmed area.
        clock->advance(100);
        QTest::mouseClick(card->destructiveButton(), Qt::LeftButton);
        QTest::mouseClick(card->cancelButton(), Qt::LeftButton);
        QTest::mouseClick(mask.data(), Qt::LeftButton, {}, QPoint(5, 5));
        // Brings the total since the first tap to 250 ms, the end of the fade. The extra 500 ms
        // below would reveal a second close that started from one of the later taps and reported
        // late.
        clock->advance(150);
        EXPECT_TRUE(mask.isNull() || mask->isHidden());
        clock->advance(500);
        // The whole journal is compared, so a repeated entry fails the test just as a missing one
        // does.
        EXPECT_EQ(journal, (QStringList{QStringLiteral("clicked 1 %1").arg(action),
                                        QStringLiteral("destructed"), action}));
        flushDeletes();
    }
}

// Walks through the ways a card can close other than by its buttons. Sweeping runs no block, a
// card with dismissing turned off stays, and a tap on the mask runs the cancel block without
// telling the delegate. One counter serves all blocks, so an unexpected call from whichever card
// shows up in it.
TEST_F(AlertViewTest, StackingSweepingAndQuietCloses) {
    int blocks = 0;
    auto count = [&] { ++blocks; };
    KPAlertView* first = KPAlertView::showSmartOvenAlertWithTitle(
        QStringLiteral("一"), true, QString(), QStringLiteral("取消"), count, QStringLiteral("确定"), count);
    KPAlertView* second = KPAlertView::showSmartOvenAlertWithTitle(
        QStringLiteral("二"), true, QString(), QStringLiteral("取消"), count, QStringLiteral("确定"), count);
    // The helper holds the latest card, while both masks stay in the window.
    EXPECT_EQ(KPAlertHelper::defaultHelper()->alertView(), second);
    const auto masks = alertMasks(window.get());
    ASSERT_EQ(masks.size(), 2);
    EXPECT_EQ(masks.last(), second->mask()); // the later one on top
    // A card is a child of its own mask, so the first card still sits in the lower mask and was
    // not moved when the second came.
    EXPECT_EQ(first->parentWidget(), masks.first());

    // The dimmed area does nothing unless asked to.
    QTest::mouseClick(second->mask(), Qt::LeftButton, {}, QPoint(5, 5));
    clock->advance(500);
    EXPECT_EQ(alertMasks(window.get()).size(), 2);

    // One call clears both stacked cards, and neither card's blocks run.
    KPAlertView::dissmiss();
    clock->advance(250);
    EXPECT_TRUE(alertMasks(window.get()).isEmpty());
    EXPECT_EQ(blocks, 0);
    // The helper is asked for its card after the deferred deletes have been carried out, when it
    // must no longer hold one.
    flushDeletes();
    EXPECT_EQ(KPAlertHelper::defaultHelper()->alertView(), nullptr);

    KPAlertView* kept =
        KPAlertView::showSmartOvenAlertWithTitle(QStringLiteral("探针"), true, QStringLiteral("请插入探针"),
                                                 QString(), count, QStringLiteral("知道了"), count);
    // With dismissing off, dismissActionCallBack leaves the card in place and does not run the
    // block it was given. Turning it on again lets the same call close the card, and the null
    // argument means that there is nothing to run.
    kept->setDismiss(false);
    kept->dismissActionCallBack(count);
    clock->advance(500);
    EXPECT_EQ(alertMasks(window.get()).size(), 1);
    EXPECT_EQ(blocks, 0);
    kept->setDismiss(true);
    kept->dismissActionCallBack(nullptr);
    clock->advance(250);
    EXPECT_TRUE(alertMasks(window.get()).isEmpty());
    EXPECT_EQ(blocks, 0);

    KPAlertView* tappable = KPAlertView::showSmartOvenAlertWithTitle(
        QStringLiteral("点外面"), true, QString(), QStringLiteral("取消"), count, QString(), nullptr);
    QStringList journal;
    RecordingDelegate delegate(&journal);
    tappable->setDelegate(&delegate);
    tappable->setCanMaskTapCancel(true);
    QTest::mouseClick(tappable, Qt::LeftButton); // a tap on the card is not a tap on the mask
    clock->advance(300);
    EXPECT_EQ(blocks, 0);
    QTest::mouseClick(tappable->mask(), Qt::LeftButton, {}, QPoint(5, 5));
    // The first tap on the mask switches this off at once, before the fade is over, so a second
    // tap cannot cancel again.
    EXPECT_FALSE(tappable->isCanMaskTapCancel());
    clock->advance(250);
    EXPECT_EQ(blocks, 1);
    // Closing by the mask goes around the delegate: the cancel block has run once, but no click or
    // cancellation was journalled.
    EXPECT_TRUE(journal.isEmpty());
}

// Unlike the smart-oven cards, which stack, the framed form returns null while a card is already
// held. It works again after the first card has closed and its deletion has been carried out.
TEST_F(AlertViewTest, FramedFormsRefuseWhileACardIsHeld) {
    QStringList journal;
    RecordingDelegate delegate(&journal);
    KPAlertView* framed = KPAlertView::showAlertWithTitle(
        QStringLiteral("标题"), QString(), QStringLiteral("取消"), QStringLiteral("确定"), &delegate);
    ASSERT_NE(framed, nullptr);
    EXPECT_TRUE(framed->isFramed());
    // The framed card scales with the window instead of being fixed at 300: a window 375 wide
    // would give 375 * 0.8 = 300, and other widths are rounded to whole pixels.
    EXPECT_EQ(framed->width(), qRound(window->width() * 0.8));
    EXPECT_EQ(framed->titleLabel()->y(), 47);
    EXPECT_EQ(framed->cancelButton()->height(), 40);
    // Framed buttons are 40 high and stand 20 above the card's lower edge, where the smart-oven
    // buttons are 60 high and flush with it.
    EXPECT_EQ(bottom(framed->cancelButton()), framed->height() - 20);
    EXPECT_EQ(KPAlertView::showAlertWithTitle(QStringLiteral("再来"), QString(), QString(),
                                              QStringLiteral("好"), &delegate),
              nullptr);
    QTest::mouseClick(framed->destructiveButton(), Qt::LeftButton);
    clock->advance(250);
    EXPECT_EQ(journal, (QStringList{QStringLiteral("clicked 1 确定"), QStringLiteral("destructed")}));
    flushDeletes();
    KPAlertView* again = KPAlertView::showAlertWithTitle(QStringLiteral("再来"), QString(), QString(),
                                                         QStringLiteral("好"), &delegate, false);
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(again->destructiveButton(), Qt::LeftButton);
    // Twice the usual fade, so a card that was closing would be gone by now.
    clock->advance(500);
    EXPECT_FALSE(again->mask()->isHidden()); // dismiss turned off by the caller
}

// Null and "" count alike as empty, both in the form with a button title and in the one without.
// The overlay count shows that nothing was added to the window and then merely withheld from the
// caller.
TEST_F(StatusAlertTest, NothingForTwoEmptyTexts) {
    const int before = window->overlays().size();
    EXPECT_EQ(KOStatusAlert::showWithImageName(QString(), QString(), QString(), nullptr), nullptr);
    EXPECT_EQ(KOStatusAlert::showWithImageName(QString(), QStringLiteral(""), QString(),
                                               QStringLiteral("知道了"), nullptr),
              nullptr);
    EXPECT_EQ(window->overlays().size(), before);
}

TEST_F(StatusAlertTest, LayoutsAndTheLoneMessageShownOnce) {
    // No button title is passed here, so the button falls back to "确定".
    KOStatusAlert* door =
        KOStatusAlert::showWithImageName(QString(), QStringLiteral("炉门未关"), QString(), nullptr);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->isSingleTextLayout());
    EXPECT_EQ(door->contentView()->width(), 300);
    EXPECT_EQ(door->titleLabel()->y(), 48);
    EXPECT_EQ(door->commitBtn()->y(), bottom(door->titleLabel()) + 32);
    EXPECT_EQ(door->commitBtn()->height(), 60);
    EXPECT_EQ(door->commitBtn()->currentTitle(), QStringLiteral("确定"));

    KOStatusAlert* lone =
        KOStatusAlert::showWithImageName(QString(), QString(), QStringLiteral("新版本可用"), nullptr);
    ASSERT_NE(lone, nullptr);
    EXPECT_TRUE(lone->isSingleTextLayout());
    // The lone message may be drawn by either label, so the two are added up and must come to
    // exactly one. The message label counts only when visible, because it may hold the text while
    // hidden.
    const int shown = int(lone->titleLabel()->text() == QStringLiteral("新版本可用")) +
                      int(lone->messageLabel()->isVisible() &&
                          lone->messageLabel()->text() == QStringLiteral("新版本可用"));
    EXPECT_EQ(shown, 1);

    KOStatusAlert* both =
        KOStatusAlert::showWithImageName(QString(), QStringLiteral("探针过热"), QStringLiteral("请取出探针"),
                                         QStringLiteral("知道了"), nullptr);
    EXPECT_FALSE(both->isSingleTextLayout());
    // With two texts the spacing tightens to 40, 12 and 28, the same figures as in the KPAlertView
    // card with title and message.
    EXPECT_EQ(both->titleLabel()->y(), 40);
    EXPECT_EQ(both->messageLabel()->y(), bottom(both->titleLabel()) + 12);
    EXPECT_EQ(both->commitBtn()->y(), bottom(both->messageLabel()) + 28);
    EXPECT_EQ(bottom(both->commitBtn()), both->contentView()->height());
    EXPECT_EQ(both->commitBtn()->currentTitle(), QStringLiteral("知道了"));
    EXPECT_LE((QRectF(both->contentView()->geometry()).center() - QRectF(window->rect()).center())
                  .manhattanLength(),
              1.0);
}

TEST_F(StatusAlertTest, ButtonClosesTheTopCardThenRunsItsCompletion) {
    QStringList journal;
    KOStatusAlert* lower = KOStatusAlert::showWithImageName(
        QString(), QStringLiteral("一"), QStringLiteral("m"), [&] { journal << QStringLiteral("lower"); });
    KOStatusAlert* upper = KOStatusAlert::showWithImageName(
        QString(), QStringLiteral("二"), QStringLiteral("m"), [&] { journal << QStringLiteral("upper"); });
    // Overlays are listed from the bottom up, so the later card comes last.
    EXPECT_EQ(window->overlaysOfType<KOStatusAlert>(), (QList<KOStatusAlert*>{lower, upper}));
    clock->advance(250);
    bool goneFirst = false;
    // Replaces the completion given when showing; the one set at the time of closing is used. It
    // looks at the window's list from inside the call to prove that the card has left before its
    // completion runs.
    upper->completion = [&] {
        goneFirst = !window->overlaysOfType<KOStatusAlert>().contains(upper);
        journal << QStringLiteral("upper");
    };
    QTest::mouseClick(upper->commitBtn(), Qt::LeftButton);
    clock->advance(200);
    EXPECT_TRUE(journal.isEmpty());
    clock->advance(50);
    EXPECT_EQ(journal, QStringList{QStringLiteral("upper")});
    EXPECT_TRUE(goneFirst);
    EXPECT_EQ(window->overlaysOfType<KOStatusAlert>(), QList<KOStatusAlert*>{lower});

    KOStatusAlert::showWithImageName(QString(), QStringLiteral("三"), QString(),
                                     [&] { journal << QStringLiteral("third"); });
    // Sweeps away both the lower card and the third one. Neither completion may run, so the
    // journal still holds just the entry from the tapped card after a full second.
    KOStatusAlert::dismissStatusAlert();
    clock->advance(1000);
    EXPECT_TRUE(window->overlaysOfType<KOStatusAlert>().isEmpty());
    EXPECT_EQ(journal, QStringList{QStringLiteral("upper")});
}

TEST_F(StatusAlertTest, ASecondTapWhileClosingRunsNothingMoreAndTheBackdropTakesTaps) {
    int done = 0;
    KOStatusAlert* card =
        KOStatusAlert::showWithImageName(QString(), QStringLiteral("炉门未关"), QString(), [&] { ++done; });
    clock->advance(250);
    // A tap on the dimming beside the card neither closes it nor reaches the page.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    clock->advance(500);
    EXPECT_EQ(window->overlaysOfType<KOStatusAlert>(), QList<KOStatusAlert*>{card});
    QTest::mouseClick(card->commitBtn(), Qt::LeftButton);
    // The second tap comes 100 ms into the fade. The count is checked at 250 ms for the first tap
    // and again at 500 ms, when a fade restarted by the second would also have ended.
    clock->advance(100);
    QTest::mouseClick(card->commitBtn(), Qt::LeftButton);
    clock->advance(150);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(window->overlaysOfType<KOStatusAlert>().isEmpty());
    clock->advance(250);
    EXPECT_EQ(done, 1);
}

// Sweeping normally runs no completion, but a card whose button was already tapped owes its caller
// one. The tapped card must pay it exactly once, and the untouched card not at all.
TEST_F(StatusAlertTest, ACardSweptAwayWhileItsButtonClosesItStillRunsItsCompletionOnce) {
    QStringList journal;
    KOStatusAlert* closing = KOStatusAlert::showWithImageName(
        QString(), QStringLiteral("立即更新"), QString(), [&] { journal << QStringLiteral("closing"); });
    KOStatusAlert::showWithImageName(QString(), QStringLiteral("炉门未关"), QString(),
                                     [&] { journal << QStringLiteral("untouched"); });
    clock->advance(250);
    QTest::mouseClick(closing->commitBtn(), Qt::LeftButton);
    clock->advance(100);
    // A completion set while the card closes is the one that runs.
    closing->completion = [&] { journal << QStringLiteral("closing, set late"); };
    KOStatusAlert::dismissStatusAlert();
    // Carries out pending deleteLater calls before the clock moves on, so the completion cannot
    // rely on a card that the sweep has already deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock->advance(1000);
    EXPECT_TRUE(window->overlaysOfType<KOStatusAlert>().isEmpty());
    EXPECT_EQ(journal, QStringList{QStringLiteral("closing, set late")});
}

// Without a key window a card has nowhere to go: nothing is shown, nothing is left behind, and the
// framed forms are not held up by a card that never appeared.
TEST(CardsWithoutAWindow, ShowNothingAndLeaveNothingBehind) {
    // There is no fixture here, since the fixture would supply a window. The test installs its own
    // clock and has to remove it again at the end.
    auto clock = KTManualScheduler::installNew();
    ASSERT_EQ(KOWindowCate::KO_KeyWindow(), nullptr);
    // Flushes deferred deletes first, so that cards on their way out are not counted. It then
    // searches the application's whole widget list, which also finds cards without a parent.
    const auto cardsLeft = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<KPAlertView*>(w) || qobject_cast<KOPickerView*>(w) ||
                qobject_cast<KOModalOverlay*>(w))
                ++n;
        return n;
    };
    // A baseline rather than an assumed zero, because widgets from elsewhere may still be alive in
    // the same process.
    const int before = cardsLeft();
    EXPECT_EQ(KPAlertView::showSmartOvenAlertWithTitle(QStringLiteral("烤箱温度过高"), true,
                                                       QStringLiteral("m"), QStringLiteral("取消"), nullptr,
                                                       QStringLiteral("好"), nullptr),
              nullptr);
    EXPECT_EQ(KPAlertView::showAlertWithTitle(QStringLiteral("t"), true, QStringLiteral("m"),
                                              QStringLiteral("取消"), nullptr, QStringLiteral("好"), nullptr),
              nullptr);
    EXPECT_EQ(KPAlertView::showAlertWithTitle(QStringLiteral("t"), QStringLiteral("m"),
                                              QStringLiteral("取消"), QStringLiteral("好"), nullptr),
              nullptr);
    EXPECT_EQ(KOStatusAlert::showWithImageName(QString(), QStringLiteral("t"), QStringLiteral("m"), nullptr),
              nullptr);
    EXPECT_EQ(KOPickerView::showPickerViewtWithTitle(QStringLiteral("温度"), QStringLiteral("℃"),
                                                     {QStringLiteral("1"), QStringLiteral("2")}, nullptr,
                                                     QStringLiteral("好"), nullptr),
              nullptr);
    EXPECT_EQ(cardsLeft(), before);
    // A card remembered here would make the framed form below return null.
    EXPECT_EQ(KPAlertHelper::defaultHelper()->alertView(), nullptr);

    // With a window again, the framed form shows its card.
    {
        // The window lives in an inner scope so that it and its children are destroyed before the
        // final count, and while the manual clock is still installed.
        KTWindow window;
        window.makeKeyAndVisible();
        KPAlertView* card = KPAlertView::showAlertWithTitle(
            QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("取消"), QStringLiteral("好"), nullptr);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isVisible());
        KPAlertView::dissmiss();
        clock->advance(1000);
    }
    EXPECT_EQ(cardsLeft(), before);
    // Takes the manual clock out of the process-wide slot so that it does not stay behind for
    // later tests.
    KTScheduler::install(nullptr);
}
