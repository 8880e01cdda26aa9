/*
 * Draws text with links that can be tapped, long-pressed or reached by keyboard; the links come
 * from regular expressions and message models. Changes of text, font, colour, patterns or models
 * go through updateTextStorage(), which derives m_storageText, m_storageFormats and m_linkRanges.
 * relayout() breaks these into lines only when m_layoutDirty is set. The mouse handlers keep the
 * pressed link in m_selectedRange, highlight it and time a long press. Release and keyboard
 * activation both end in tapRange(), which tells the delegate first and then the matching block.
 */
#include "LinkLabel.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLine>
#include <algorithm>

#include "KTLog.h"
#include <KTImage.h>

namespace {

// The object-replacement character stands for an inline image in assembled text.
const QChar kImageChar(0xFFFC);

// The position in this list is the bit in setRegularType()'s mask, so reordering the entries
// changes what existing masks select.
QList<QString> builtInPatterns() {
    return {
        QStringLiteral("@[\\x{4e00}-\\x{9fa5}a-zA-Z0-9_-]*"),
        QStringLiteral("#.*?#"),
        QStringLiteral("《.*?》"),
        LinkLabel::urlPattern(),
    };
}

QTextCharFormat charFormat(const QFont& font, const QColor& color) {
    QTextCharFormat f;
    f.setFont(font);
    f.setForeground(color);
    return f;
}

// Breaks the text of layout into lines of width, one under the other, and returns their height.
// A link that fits on a line is not parted between two (Chinese breaks between any two
// characters): the line ends before it, so that the word is read, tapped and ringed whole.
// spacing lies between two lines, not after the last.
double layOutLines(QTextLayout& layout, double width, const QList<KORange>& links, double spacing) {
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set first; only then does the line know how many characters it
        // holds.
        line.setLineWidth(width);
        const qsizetype start = line.textStart(), end = start + line.textLength();
        for (const KORange& r : links) {
            // Only a link that starts inside this line and runs past its end matters. One that
            // starts at the line's first character is left alone, since cutting before it would
            // leave an empty line and no progress.
            if (r.location <= start || r.location >= end || r.location + r.length <= end)
                continue;
            // Measured on its own, on a line too wide to wrap, to learn whether the link would fit
            // a line of the label.
            QTextLayout alone(layout.text().mid(r.location, r.length), layout.font());
            alone.beginLayout();
            QTextLine whole = alone.createLine();
            whole.setLineWidth(1e6);
            const bool fits = whole.naturalTextWidth() <= width;
            alone.endLayout();
            // With a line over 0 to 10 and a link {8, 5}, the line is cut to 8 characters and the
            // link opens the next one. A link wider than the label stays broken.
            if (fits)
                line.setNumColumns(int(r.location - start), width);
            break;
        }
        // Three lines of 20 with a spacing of 4 start at 0, 24 and 48, and the height returned is
        // 68.
        if (y > 0)
            y += spacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    return y;
}

// Applies fmt over [start, start + length), splitting the runs it overlaps; later runs win when
// the layout draws, so the new run is appended after trimming the old ones.
void applyFormat(QList<QTextLayout::FormatRange>& runs, int start, int length, const QTextCharFormat& fmt,
                 bool merge) {
    if (length <= 0)
        return;
    // A run {0, 10} with a format applied at 3 for 4 characters becomes {0, 3}, {3, 4} and {7, 3};
    // only the middle piece changes.
    QList<QTextLayout::FormatRange> out;
    const int end = start + length;
    for (const auto& r : runs) {
        const int rEnd = r.start + r.length;
        if (rEnd <= start || r.start >= end) {
            out << r;
            continue;
        }
        if (r.start < start)
            out << QTextLayout::FormatRange{r.start, start - r.start, r.format};
        // Merging keeps the properties that fmt does not set, such as a background; otherwise fmt
        // replaces the run's format entirely.
        QTextCharFormat inner = r.format;
        if (merge)
            inner.merge(fmt);
        else
            inner = fmt;
        const int s = qMax(r.start, start), e = qMin(rEnd, end);
        out << QTextLayout::FormatRange{s, e - s, inner};
        if (rEnd > end)
            out << QTextLayout::FormatRange{end, rEnd - end, r.format};
    }
    // Parts of the range that no run covered yet.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    // Walks the sorted pieces and notes each hole in the range. For runs {0, 3} and {6, 2} and a
    // range from 2 to 8, the hole is {3, 3}, and it gets fmt alone.
    int cursor = start;
    QList<QTextLayout::FormatRange> gaps;
    for (const auto& r : out) {
        if (r.start + r.length <= start || r.start >= end)
            continue;
        if (r.start > cursor)
            gaps << QTextLayout::FormatRange{cursor, r.start - cursor, fmt};
        cursor = qMax(cursor, r.start + r.length);
    }
    if (cursor < end)
        gaps << QTextLayout::FormatRange{cursor, end - cursor, fmt};
    // Added after the loop, because appending to out while iterating over it would invalidate the
    // iteration.
    out << gaps;
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    runs = out;
}

// The run that starts at index 0: from 0 to the first change of formats.
int firstRunLength(const QList<QTextLayout::FormatRange>& runs, int textLength) {
    for (const auto& r : runs)
        if (r.start == 0)
            return r.length;
    // No run starts at 0, so the stretch ends at the lowest start, or at the end of the text when
    // there are no runs.
    int firstStart = textLength;
    for (const auto& r : runs)
        firstStart = qMin(firstStart, r.start);
    return firstStart; // an unformatted stretch before the first run
}

} // namespace

// This text is also the key of the models' URL maps, so the format must stay the same wherever a
// range is stored or looked up.
QString KORange::toString() const {
    return QStringLiteral("{%1, %2}").arg(location).arg(length);
}

// Reads back what toString() writes: "{5, 3}" gives location 5 and length 3. Text of another
// shape, a negative number included, gives a default range.
KORange KORange::fromString(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\{(\\d+), (\\d+)\\}$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong()};
}

void LinkLabelModel::setImageName(const QString& name) {
    m_imageName = name;
    image = KTImage::named(name).toImage();
}

// Puts text in place of each URL in message and remembers where it went. With 4 characters before
// a URL and a text of 3, the range is {4, 3}, whatever the URL's length. An empty text leaves the
// message as it is.
void LinkLabelModel::replaceUrlWithString(const QString& text) {
    if (text.isEmpty())
        return;
    static const QRegularExpression re(LinkLabel::urlPattern(),
                                       QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(message);
    while (it.hasNext()) {
        const auto m = it.next();
        out += message.mid(last, m.capturedStart() - last);
        // Taken before text is appended: out.size() is the position in the rewritten message,
        // which is what the ranges refer to.
        const KORange r{out.size(), text.size()};
        inRangeStrings << r;
        inRangeLinkUrls.insert(r.toString(), m.captured());
        out += text;
        last = m.capturedEnd();
    }
    out += message.mid(last);
    message = out;
}

// A scheme is required, so a bare host name is no link. The label's own matching and
// replaceUrlWithString() share this pattern and so agree on what a URL is.
QString LinkLabel::urlPattern() {
    return QStringLiteral(
        "((http|ftp|https)://)(([a-zA-Z0-9\\._-]+\\.[a-zA-Z]{2,6})|([0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]"
        "{1,3}\\.[0-9]{1,3}))(:[0-9]{1,4})*(/[a-zA-Z0-9\\&%_\\./-~-]*)?");
}

LinkLabel::LinkLabel(QWidget* parent) : QWidget(parent), m_font(QWidget::font()) {
    setAttribute(Qt::WA_Hover, false);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped text would not get
    // its height.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

QList<QTextLayout::FormatRange> LinkLabel::runsOfPlainText() const {
    if (m_text.isEmpty())
        return {};
    return {QTextLayout::FormatRange{0, int(m_text.size()), charFormat(m_font, m_textColor)}};
}

void LinkLabel::setText(const QString& text) {
    m_text = text;
    m_hasText = !text.isNull();
    // With no base formats, updateTextStorage() falls back to one run in the label's current font
    // and colour.
    m_baseFormats.clear();
    // The old models' ranges are positions in the old text and must not be added to the new links.
    m_models.clear();
    updateTextStorage();
}

void LinkLabel::setAttributedText(const QString& text, const QList<QTextLayout::FormatRange>& formats) {
    m_models.clear();
    m_text = text;
    m_hasText = !text.isNull();
    m_baseFormats = formats;
    updateTextStorage();
}

void LinkLabel::setFont(const QFont& font) {
    m_font = font;
    updateTextStorage();
}

// Spacing alters neither links nor formats, so the storage stays and only the lines are laid out
// again. The height changes with it, hence updateGeometry().
void LinkLabel::setLineSpacing(double spacing) {
    if (qFuzzyCompare(m_lineSpacing, spacing))
        return;
    m_lineSpacing = spacing;
    m_layoutDirty = true;
    updateGeometry();
    update();
}

void LinkLabel::setTextColor(const QColor& color) {
    m_textColor = color;
    updateTextStorage();
}

void LinkLabel::setMessageModels(const QList<LinkLabelModelPtr>& models) {
    m_models = models;
    QString assembled;
    QList<QTextLayout::FormatRange> formats;
    // The keys are positions in the previous text.
    m_inlineImages.clear();
    for (const auto& model : models) {
        if (!model)
            continue;
        const qsizetype start = assembled.size();
        if (!model->image.isNull()) {
            // The image takes one character of the text, so everything after it in this model
            // moves by one.
            assembled += kImageChar;
            QTextCharFormat imageFormat = charFormat(m_font, m_textColor);
            formats << QTextLayout::FormatRange{int(start), 1, imageFormat};
            m_inlineImages.insert(start, model->image);
        }
        QTextCharFormat segmentFormat;
        segmentFormat.setFont(m_font);
        if (model->isLink()) {
            segmentFormat.setForeground(m_linkTextColor);
            if (!model->image.isNull())
                model->imageRange = {start, model->message.size() + 1};
            // Ranges inside the message are moved to positions in the whole text. For a model that
            // starts at 10 with an image, the message starts at 11, and a link {4, 3} becomes {15,
            // 3}. Its URL is looked up under the old key and stored under the new one.
            const qsizetype messageStart = assembled.size();
            for (const KORange& r : model->inRangeStrings) {
                const KORange out{messageStart + r.location, r.length};
                model->outRangeStrings << out;
                model->outRangeLinkUrls.insert(out.toString(), model->inRangeLinkUrls.value(r.toString()));
            }
        }
        if (!model->message.isEmpty())
            formats << QTextLayout::FormatRange{int(assembled.size()), int(model->message.size()),
                                                segmentFormat};
        assembled += model->message;
    }
    m_text = assembled;
    m_hasText = true;
    m_baseFormats = formats;
    updateTextStorage();
}

void LinkLabel::setRegularType(quint64 mask) {
    m_regularType = mask;
    // This also drops patterns added by addRegularString(), so call that one afterwards.
    m_patterns.clear();
    const QList<QString> builtIn = builtInPatterns();
    // A mask of 5 has bits 0 and 2 set and picks the first and third patterns.
    for (int i = 0; i < builtIn.size(); ++i)
        if (mask & (quint64(1) << i))
            m_patterns << builtIn.at(i);
    updateTextStorage();
}

void LinkLabel::addRegularString(const QString& pattern) {
    if (pattern.isNull())
        return;
    // The pattern is not checked here; regularLinkRanges() passes over one that does not compile.
    m_patterns << pattern;
    updateTextStorage();
}

void LinkLabel::regularLinkRanges() {
    // The list holds pattern matches in the order of the patterns, then the models' ranges. That
    // order decides between overlapping links, as linkRangeAtLocation() returns the first that
    // fits.
    m_linkRanges.clear();
    const QStringList patterns = m_patterns;
    for (const QString& p : patterns) {
        const QRegularExpression re(p, QRegularExpression::DotMatchesEverythingOption);
        if (!re.isValid())
            continue;
        auto it = re.globalMatch(m_storageText);
        while (it.hasNext()) {
            const auto m = it.next();
            m_linkRanges << KORange{m.capturedStart(), m.capturedLength()};
        }
    }
    for (const auto& model : m_models) {
        if (!model)
            continue;
        if (model->imageRange.length > 0)
            m_linkRanges << model->imageRange;
        m_linkRanges << model->outRangeStrings;
    }
    // The keyboard walks the links as they are read; the list itself keeps the patterns' order.
    m_readingOrder = m_linkRanges;
    // The stable sort keeps the list's order for links that start at the same place.
    std::stable_sort(m_readingOrder.begin(), m_readingOrder.end(),
                     [](const KORange& a, const KORange& b) { return a.location < b.location; });
    // Only a label with links is a stop of the keyboard, and never by a click: a tap on a link
    // leaves the keyboard where it was (in the field being typed into).
    setFocusPolicy(m_linkRanges.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    // The focused part is an index into m_readingOrder, which is as long as m_linkRanges, so
    // either size serves as the bound.
    if (m_focusPart >= m_linkRanges.size())
        m_focusPart = -1;
}

void LinkLabel::updateTextStorage() {
    if (!m_hasText)
        return;
    // Rebuilt from m_text and m_baseFormats every time, so that replaced spaces, colours and
    // highlights from an earlier pass do not pile up.
    m_storageText = m_text;
    QList<QTextLayout::FormatRange> runs = m_baseFormats.isEmpty() ? runsOfPlainText() : m_baseFormats;
    // The patterns must see the text before its spaces are replaced below, or one that contains a
    // plain space would no longer match.
    regularLinkRanges();
    // A link of several words ("Política de privacidad") stays on one line where it fits: a
    // line break inside it would part one thing to press in two, far apart.
    for (const KORange& r : std::as_const(m_linkRanges))
        for (qsizetype i = r.location; i < r.location + r.length && i < m_storageText.size(); ++i)
            if (m_storageText.at(i) == QLatin1Char(' '))
                m_storageText[i] = QChar(0x00A0);
    if (!m_storageText.isEmpty()) {
        // The label's font and colour go over the first run only; later runs keep their own.
        const int first = firstRunLength(runs, int(m_storageText.size()));
        applyFormat(runs, 0, first, charFormat(m_font, m_textColor), true);
        for (const KORange& r : m_linkRanges)
            applyFormat(runs, int(r.location), int(r.length), charFormat(m_font, m_linkTextColor), true);
    }
    // Inline images reserve their width through letter spacing on their placeholder character.
    for (auto it = m_inlineImages.constBegin(); it != m_inlineImages.constEnd(); ++it) {
        QTextCharFormat f;
        // An image is a square of the font's point size unless its model gives a positive size.
        // paintEvent() makes the same choice, and the two must agree or the image will not fit its
        // gap.
        const double side = QFontInfo(m_font).pointSizeF();
        QSizeF size(side, side);
        for (const auto& model : m_models)
            if (model && model->imageRange.location == it.key() && model->imageShowSize.width() > 0 &&
                model->imageShowSize.height() > 0)
                size = model->imageShowSize;
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        // The spacing adds what the placeholder lacks: for an image 40 wide and a placeholder 12
        // wide it is 28.
        f.setFontLetterSpacing(size.width() - QFontMetricsF(m_font).horizontalAdvance(kImageChar));
        // Hides the placeholder's own glyph; paintEvent() draws the image there.
        f.setForeground(Qt::transparent);
        applyFormat(runs, int(it.key()), 1, f, true);
    }
    m_storageFormats = runs;
    m_layoutDirty = true;
    update();
}

// Runs on demand from painting, hit testing and the focus geometry, so several changes in a row
// cost one layout.
void LinkLabel::relayout() const {
    if (!m_layoutDirty)
        return;
    m_layout.setText(m_storageText);
    m_layout.setFont(m_font);
    m_layout.setFormats(m_storageFormats);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    // The minimum of 1 keeps the line width positive while the label has no width.
    m_textHeight = layOutLines(m_layout, qMax(1, this->width()), m_linkRanges, m_lineSpacing);
    m_layout.endLayout();
    m_layoutDirty = false;
}

// Centres the text vertically. Text 60 high in a label 40 high starts at -10 and is cut equally at
// both ends. The layout has to be current first, because m_textHeight comes from it.
QPointF LinkLabel::glyphsOffset() const {
    relayout();
    return QPointF(0, (height() - m_textHeight) / 2);
}

void LinkLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width decides the line breaks, so the lines are stale; they are made again at the next
    // use.
    m_layoutDirty = true;
}

int LinkLabel::heightForWidth(int width) const {
    if (m_storageText.isEmpty())
        return QFontMetrics(m_font).height();
    // A layout of its own, so that measuring another width does not disturb the lines being drawn.
    // It breaks lines with the same function as relayout(), which keeps the measured and drawn
    // heights alike.
    QTextLayout layout(m_storageText, m_font);
    layout.setFormats(m_storageFormats);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const double y = layOutLines(layout, qMax(1, width), m_linkRanges, m_lineSpacing);
    layout.endLayout();
    // Rounded up, so that a fraction of a pixel does not cut the last line.
    return int(std::ceil(y));
}

// The width the text needs without wrapping, found by laying it out on one line that is wider than
// it could fill.
int LinkLabel::oneLineWidth() const {
    if (m_storageText.isEmpty())
        return 0;
    QTextLayout layout(m_storageText, m_font);
    layout.setFormats(m_storageFormats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    const double width = line.naturalTextWidth();
    layout.endLayout();
    return int(std::ceil(width));
}

QSize LinkLabel::sizeHint() const {
    const int w = width() > 0 ? width() : 300;
    return {w, heightForWidth(w)};
}

void LinkLabel::paintEvent(QPaintEvent*) {
    if (m_storageText.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This call also brings m_layout up to date, so it must come before the drawing.
    const QPointF origin = glyphsOffset();
    m_layout.draw(&p, origin);
    for (auto it = m_inlineImages.constBegin(); it != m_inlineImages.constEnd(); ++it) {
        const QTextLine line = m_layout.lineForTextPosition(int(it.key()));
        if (!line.isValid())
            continue;
        const double x = line.cursorToX(int(it.key()));
        QSizeF size(QFontInfo(m_font).pointSizeF(), QFontInfo(m_font).pointSizeF());
        for (const auto& model : m_models)
            if (model && model->imageRange.location == it.key() && model->imageShowSize.width() > 0 &&
                model->imageShowSize.height() > 0)
                size = model->imageShowSize;
        // The image sits 15 % of its height below the baseline.
        const double baseline = origin.y() + line.y() + line.ascent();
        // An image 20 high starts 17 above the baseline and ends 3 below it.
        p.drawImage(QRectF(origin.x() + x, baseline - size.height() * 0.85, size.width(), size.height()),
                    it.value());
    }
}

KORange LinkLabel::linkRangeAtLocation(const QPointF& point) const {
    if (m_storageText.isEmpty())
        return {};
    // From the label's coordinates to those of the layout.
    const QPointF p = point - glyphsOffset();
    // Only a point on a link's own glyphs finds it: the line's height over the stretch the link
    // takes on that line. Beside the text (a centred line leaves the label's ends empty), between
    // lines or on the plain text between two links, a press finds nothing.
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        if (p.y() < line.y() || p.y() >= line.y() + line.height())
            continue;
        const qsizetype lineStart = line.textStart();
        const qsizetype lineEnd = lineStart + line.textLength();
        for (const KORange& r : m_linkRanges) {
            const qsizetype start = qMax(lineStart, r.location);
            const qsizetype end = qMin(lineEnd, r.location + r.length);
            if (start >= end)
                continue;
            const double x1 = line.cursorToX(int(start));
            const double x2 = line.cursorToX(int(end));
            // In right-to-left text the end of a stretch lies left of its start, hence the minimum
            // and maximum.
            if (p.x() >= qMin(x1, x2) && p.x() < qMax(x1, x2))
                return r;
        }
    }
    return {};
}

// Turns the highlight of m_selectedRange on or off; turning it off also forgets the range. It
// edits m_storageFormats only, so a rebuild by updateTextStorage() drops the highlight.
void LinkLabel::modifySelectedAttribute(bool on) {
    if (m_selectedRange.isNone())
        return;
    QTextCharFormat f;
    f.setForeground(m_linkTextColor);
    if (m_selectedRange.length != 0)
        f.setBackground(on ? m_selectedBackgroudColor : QColor(Qt::transparent));
    applyFormat(m_storageFormats, int(m_selectedRange.location), int(m_selectedRange.length), f, true);
    if (!on)
        m_selectedRange = {};
    // relayout() is what hands the changed formats to m_layout.
    m_layoutDirty = true;
    update();
}

// Null when no object is set or it does not implement the interface, so callers test the result.
LinkLabelDelegate* LinkLabel::delegate() const {
    return dynamic_cast<LinkLabelDelegate*>(m_delegate.data());
}

void LinkLabel::timerBegin() {
    KTLog::debug(QStringLiteral("LinkLabel"), QStringLiteral("长按开始"));
    m_count = 0;
    m_timer = KTScheduler::shared().every(
        100, [this] { handleTimer(); }, this);
    // The first tick runs at once, so the count stands at 0.1 before the timer has fired.
    handleTimer();
}

void LinkLabel::timerEnd() {
    KTLog::debug(QStringLiteral("LinkLabel"), QStringLiteral("长按结束"));
    m_timer.cancel();
    KTLog::debug(QStringLiteral("LinkLabel"), QStringLiteral("count = %1").arg(m_count, 0, 'f', 6));
}

void LinkLabel::handleTimer() {
    m_count += 0.1;
    if (m_count < 0.8)
        return;
    bool fired = false;
    // Only ranges from the models' outRangeStrings take a long press; pattern matches and image
    // ranges do not.
    for (const auto& model : m_models) {
        if (!model || fired)
            continue;
        for (const KORange& r : model->outRangeStrings) {
            if (!(r == m_selectedRange))
                continue;
            const QString url = model->outRangeLinkUrls.value(r.toString());
            if (auto* d = delegate())
                d->labelLinkLongPressLinkInfo(model, url);
            if (linkLongPressBlock)
                linkLongPressBlock(model, url);
            modifySelectedAttribute(false);
            fired = true;
            break;
        }
    }
    // Reached whether or not a link was found, so one count ends in at most one report.
    timerEnd();
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    // Presses are ignored for a short while after a release, and buttons other than the left do
    // nothing.
    if (m_touchesPaused || event->button() != Qt::LeftButton)
        return;
    m_tracking = true;
    timerBegin();
    m_selectedRange = linkRangeAtLocation(event->position());
    modifySelectedAttribute(true);
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tracking)
        return;
    // Every move starts the count again, so a long press needs the pointer to rest.
    timerEnd();
    timerBegin();
    const KORange r = linkRangeAtLocation(event->position());
    if (r.isNone()) {
        // Off the links the highlight goes and the range is forgotten; a release there counts as a
        // click on the label itself.
        modifySelectedAttribute(false);
    } else if (!(r == m_selectedRange)) {
        // The old highlight must go before the range changes, because modifySelectedAttribute()
        // works on m_selectedRange.
        modifySelectedAttribute(false);
        m_selectedRange = r;
        modifySelectedAttribute(true);
    }
}

void LinkLabel::setFocusPart(int part) {
    m_focusPart = part >= 0 && part < m_linkRanges.size() ? part : -1;
}

// The part counts in reading order. A link over two lines gives one rectangle around both
// stretches.
QRect LinkLabel::focusPartRect(int part) const {
    if (part < 0 || part >= m_linkRanges.size())
        return {};
    relayout();
    const KORange r = m_readingOrder.at(part);
    const QPointF origin = glyphsOffset();
    QRectF out;
    // The stretch of letters the link takes on each line it runs over, from the top of its
    // highest letter to the foot of its lowest (descenders included).
    const QFontMetricsF fm(m_font);
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        const qsizetype start = qMax(qsizetype(line.textStart()), r.location);
        const qsizetype end = qMin(qsizetype(line.textStart() + line.textLength()), r.location + r.length);
        if (start >= end)
            continue;
        const double x1 = line.cursorToX(int(start)), x2 = line.cursorToX(int(end));
        // The rectangle is relative to the baseline, so its top is normally negative: with the
        // baseline at 16 and a top of -11, the letters start at 5.
        const QRectF ink = fm.tightBoundingRect(m_storageText.mid(start, end - start));
        const double baseline = line.y() + line.ascent();
        const double top = std::max(line.y(), baseline + ink.top());
        const double bottom = std::min(line.y() + line.height(), baseline + ink.bottom() + 1);
        out |= QRectF(qMin(x1, x2), top, qAbs(x2 - x1), std::max(1.0, bottom - top)).translated(origin);
    }
    return out.toAlignedRect();
}

QRegion LinkLabel::focusPartNeighbourInk(int part) const {
    const QRect around = focusPartRect(part);
    if (around.isEmpty())
        return {};
    const KORange r = m_readingOrder.at(part);
    const QPointF origin = glyphsOffset();
    const QFontMetricsF fm(m_font);
    // Only letters near enough for a ring around the link to reach.
    constexpr int kReach = 16;
    const QRect near = around.adjusted(-kReach, -kReach, kReach, kReach);
    QRegion out;
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QTextLine line = m_layout.lineAt(i);
        const double baseline = line.y() + line.ascent();
        const qsizetype lineEnd = line.textStart() + line.textLength();
        for (qsizetype at = line.textStart(); at < lineEnd; ++at) {
            const QChar c = m_storageText.at(at);
            // Skips the link's own letters, blanks, and the second half of a surrogate pair, which
            // is measured with its first half.
            if (r.contains(at) || c.isSpace() || c.isLowSurrogate())
                continue;
            const int length = c.isHighSurrogate() && at + 1 < lineEnd ? 2 : 1;
            const QRectF ink = fm.tightBoundingRect(m_storageText.mid(at, length));
            if (ink.isEmpty())
                continue;
            const QRect letter =
                ink.translated(line.cursorToX(int(at)), baseline).translated(origin).toAlignedRect();
            if (letter.intersects(near))
                out += letter;
        }
    }
    return out;
}

void LinkLabel::activateFocusPart(int part) {
    // A mouse press in progress owns m_selectedRange, so the keyboard must wait until it ends.
    if (part < 0 || part >= m_linkRanges.size() || m_tracking)
        return;
    m_selectedRange = m_readingOrder.at(part);
    tapRange(m_selectedRange);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    // The count stops before the tap is reported, so a long press cannot follow it.
    timerEnd();
    // A second tap right after a release is not seen.
    m_touchesPaused = true;
    // The label may be destroyed before the delay is over; the guarded pointer then reads null.
    QPointer<LinkLabel> self(this);
    KTScheduler::shared().after(50, [self] {
        if (self)
            self->m_touchesPaused = false;
    });
    tapRange(m_selectedRange);
}

// Finds what the range stands for and reports it: no range is a click on the label, then the
// models' images and links are tried, and what is left is a pattern match. The highlight is taken
// off once the callbacks have run.
void LinkLabel::tapRange(const KORange& range) {
    m_selectedRange = range;
    if (m_selectedRange.isNone()) {
        modifySelectedAttribute(false);
        if (auto* d = delegate())
            d->labelClickedWithExtend(m_extend);
        if (labelClickedBlock)
            labelClickedBlock(m_extend);
        return;
    }
    for (const auto& model : m_models) {
        if (!model)
            continue;
        if (model->imageRange == m_selectedRange) {
            if (auto* d = delegate())
                d->labelImageClickLinkInfo(model);
            if (imageClickBlock)
                imageClickBlock(model);
            modifySelectedAttribute(false);
            return;
        }
        for (const KORange& r : model->outRangeStrings) {
            if (r == m_selectedRange) {
                const QString url = model->outRangeLinkUrls.value(r.toString());
                if (auto* d = delegate())
                    d->labelLinkClickLinkInfo(model, url);
                if (linkClickBlock)
                    linkClickBlock(model, url);
                modifySelectedAttribute(false);
                return;
            }
        }
    }
    // Read from m_text, where spaces are still plain. The positions hold because each space was
    // replaced by exactly one character.
    const QString clicked = m_text.mid(m_selectedRange.location, m_selectedRange.length);
    if (auto* d = delegate())
        d->labelRegularLinkClickWithclickedString(clicked);
    if (regularLinkClickBlock)
        regularLinkClickBlock(clicked);
    modifySelectedAttribute(false);
}

void LinkLabel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden label may not get the release, so the press is given up here.
    if (m_tracking)
        touchesCancelled();
}

// Ends a press as a release does, but reports nothing.
void LinkLabel::touchesCancelled() {
    m_tracking = false;
    timerEnd();
    modifySelectedAttribute(false);
}
