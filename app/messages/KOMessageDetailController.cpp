/*
 * Shows one message as a column of labels inside a scroll area. The scroll area and its content
 * view are created on first use, so a record can be filled in before the page's view exists;
 * viewDidLoad later attaches the scroll area to that view, which then owns it. The content view's
 * height is measured from its text at the current width, so it is worked out again after a new
 * record and after a layout pass.
 */
#include "messages/KOMessageDetailController.h"
#include "widgets/KOPageLook.h"

#include "session/KODateText.h"
#include "widgets/KOView.h"

#include <KTFont.h>
#include <KTLabel.h>
#include <KTPhoneProfile.h>

#include <QLabel>
#include <QScrollArea>
#include <QScroller>

namespace {
// Makes one paragraph per line, so "a\nb" gives two and a blank line gives an empty one. The text
// is escaped, so any markup in a message is shown as plain characters.
QString contentHtml(const QString& text) {
    // Paragraph look: 14-point text in grey, line spacing 8 on at least 20, 20 between paragraphs,
    // the first line indented by 30, slightly wider letter spacing.
    QString html;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs)
        html += QStringLiteral("<p style=\"margin-top:0; margin-bottom:20px; text-indent:30px; "
                               "line-height:28px;\">%1</p>")
                    .arg(paragraph.toHtmlEscaped());
    return html;
}
} // namespace

KOMessageContentView::KOMessageContentView(QWidget* parent) : QWidget(parent) {
    m_title = new KTLabel(QString(), Qt::black, KTFont::medium(24), this);
    m_title->setObjectName(QStringLiteral("titleLab"));
    m_title->setNumberOfLines(1);
    m_detail = new KTLabel(QString(), Qt::black, KTFont::regular(24), this);
    m_detail->setObjectName(QStringLiteral("detailLab"));
    m_detail->setNumberOfLines(1);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("timeLab"));
    m_time->setFont(KTFont::regular(14));
    m_time->setStyleSheet(QStringLiteral("color: rgb(175, 179, 193);"));
    m_content = new QLabel(this);
    m_content->setObjectName(QStringLiteral("contentLab"));
    m_content->setWordWrap(true);
    m_content->setTextFormat(Qt::RichText);
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = KTFont::regular(14);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_content->setFont(font);
    m_content->setStyleSheet(QStringLiteral("color: rgb(118, 121, 131);"));
}

void KOMessageContentView::setContentText(const QString& text) {
    // The label's own text is HTML, so the original is kept beside it as a property.
    m_content->setProperty("plainText", text);
    // Empty text bypasses contentHtml, which would return one empty paragraph; contentHeight
    // relies on the label being empty to answer 0.
    m_content->setText(text.isEmpty() ? QString() : contentHtml(text));
}

int KOMessageContentView::contentHeight(int width) const {
    if (m_content->text().isEmpty())
        return 0;
    return m_content->heightForWidth(width);
}

void KOMessageContentView::resizeEvent(QResizeEvent*) {
    const int w = width();
    m_title->setGeometry(20, 20, w - 40, 30);
    m_detail->setGeometry(20, 20 + 24 + 12, w - 40, 36);
    m_time->setGeometry(20, 56 + 36 + 20, w - 40, 18);
    // The clamp keeps the height from going negative while the view is shorter than ContentTop.
    m_content->setGeometry(20, ContentTop, w - 40, std::max(0, height() - ContentTop));
}

KOMessageDetailController::KOMessageDetailController(QObject* parent) : KOMineBaseController(parent) {}

KOMessageDetailController::~KOMessageDetailController() {
    // Filled before the view loaded and never shown: nothing else owns it.
    if (m_scroll && !m_scroll->parentWidget())
        delete m_scroll;
}

QScrollArea* KOMessageDetailController::tableView() {
    if (!m_scroll) {
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(QStringLiteral("messageDetailScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        // Both scroll bars are off; dragging with the left button, set up below through QScroller,
        // moves the content.
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(QStringLiteral("background: rgb(245, 246, 248);"));
        QScroller::grabGesture(m_scroll->viewport(), QScroller::LeftMouseButtonGesture);
        KOView::ex_prepareToShow(m_scroll);
    }
    return m_scroll;
}

KOMessageContentView* KOMessageDetailController::tableHeader() {
    if (!m_header) {
        m_header = new KOMessageContentView;
        // setWidget hands the content view to the scroll area, which deletes it along with itself.
        tableView()->setWidget(m_header);
    }
    return m_header;
}

void KOMessageDetailController::setMessageModel(const KOMessageListsModelPtr& model) {
    m_model = model;
    if (!model)
        return;
    KOMessageContentView* header = tableHeader();
    // The headline comes from the record's alert, and its title goes to the second line.
    header->titleLab()->setText(model->alert);
    header->detailLab()->setText(model->title);
    header->timeLab()->setText(
        KODateText::kp_timeStringWithDate(model->created_time, QStringLiteral("yyyy-MM-dd HH:mm")));
    header->setContentText(model->content);
    // This has to follow the texts, since the height is measured from the content just set.
    layoutHeader();
    KOView::ex_makeViewVisible(tableView());
}

void KOMessageDetailController::layoutHeader() {
    if (!m_header)
        return;
    // The phone profile's width stands in when there is no scroll area or it has no width yet. At
    // width 375 with content 100 high, the content is measured at 335 and the view becomes 166 +
    // 100 + 20 = 286 high.
    const int width = m_scroll && m_scroll->width() > 0 ? m_scroll->width() : KTPhoneProfile::current().width;
    const int height = KOMessageContentView::ContentTop + m_header->contentHeight(width - 40) + 20;
    m_header->setFixedSize(width, height);
}

void KOMessageDetailController::viewDidLoad() {
    KOMineBaseController::viewDidLoad();
    setBaseNavLeftTitle(QString());
    KOFillBackground(baseNavigationBar(), QColor(245, 246, 248));
    KOFillBackground(view(), QColor(245, 246, 248));
    tableView()->setParent(view());
    // setParent hides a widget, so it must be shown again.
    tableView()->show();
    viewDidLayoutSubviews();
}

void KOMessageDetailController::viewDidLayoutSubviews() {
    KOMineBaseController::viewDidLayoutSubviews();
    // Until viewDidLoad has attached the scroll area to this view, there is nothing to place.
    if (m_scroll && m_scroll->parentWidget() == view()) {
        const int top = barHeight();
        m_scroll->setGeometry(0, top, view()->width(), view()->height() - top);
        // The scroll area's new width must be set first, because layoutHeader reads it to wrap the
        // text.
        layoutHeader();
    }
}
