#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QTextLayout>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

#include "KTFocusParts.h"
#include "KTScheduler.h"

// A character range of a label's text; (0, 0) means none.
struct KORange {
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const KORange& o) const { return location == o.location && length == o.length; }
    bool isNone() const { return location == 0 && length == 0; }
    bool contains(qsizetype index) const { return location <= index && index < location + length; }
    // The exact, reversible text form used as a map key ("{3, 5}").
    QString toString() const;
    static KORange fromString(const QString& text);
};

// One segment of text assembled into a LinkLabel: optional inline image, the text, and the
// display texts that stand for the web addresses they replaced.
class LinkLabelModel {
public:
    QString message;
    QImage image;
    QSizeF imageShowSize;
    KORange imageRange; // set by the label
    QString imageLinkUrl;
    QString imageClickBackStr;
    QVariant extend;
    QList<KORange> inRangeStrings;
    QMap<QString, QString> inRangeLinkUrls; // keyed by KORange::toString()
    QList<KORange> outRangeStrings;         // filled by the label
    QMap<QString, QString> outRangeLinkUrls;

    QString imageName() const { return m_imageName; }
    // Loads the image from the app's resources ("name" -> ":/images/<name>.svg|png"); none when missing.
    void setImageName(const QString& name);
    // Replaces every web address in message with text, recording the replaced ranges and addresses.
    void replaceUrlWithString(const QString& text);
    bool isLink() const { return !image.isNull() || !inRangeStrings.isEmpty(); }

private:
    QString m_imageName;
};
using LinkLabelModelPtr = std::shared_ptr<LinkLabelModel>;

// Optional reports of a LinkLabel; the label holds its delegate weakly (it must be a QObject).
class LinkLabelDelegate {
public:
    virtual ~LinkLabelDelegate() = default;
    virtual void labelClickedWithExtend(const QVariant& extend) { Q_UNUSED(extend) }
    virtual void labelImageClickLinkInfo(const LinkLabelModelPtr& model) { Q_UNUSED(model) }
    virtual void labelLinkClickLinkInfo(const LinkLabelModelPtr& model, const QString& linkUrl) {
        Q_UNUSED(model)
        Q_UNUSED(linkUrl)
    }
    virtual void labelRegularLinkClickWithclickedString(const QString& clickedString) {
        Q_UNUSED(clickedString)
    }
    virtual void labelLinkLongPressLinkInfo(const LinkLabelModelPtr& model, const QString& linkUrl) {
        Q_UNUSED(model)
        Q_UNUSED(linkUrl)
    }
};

// A label that lays out its own text so it can tell which character lies under a finger, and turns
// parts of the text into tappable links: every match of its regular-expression patterns, and the
// image and replaced-address ranges of the segments it was assembled from. Links are drawn in the
// link colour; the pressed link gets a highlight background. Text is centred both ways.
// Each link is a stop of the keyboard's Tab order, in reading order; Return or Space on it does
// what a tap on it does.
class LinkLabel : public QWidget, public KTFocusParts {
    Q_OBJECT
public:
    enum RegularType : quint64 {
        RegularTypeMention = 1, // "@mention"
        RegularTypeTopic = 2,   // "#topic#"
        RegularTypeTitle = 4,   // "《title》"
        RegularTypeUrl = 8,     // web address
    };
    // The built-in web-address pattern (also used by LinkLabelModel::replaceUrlWithString).
    static QString urlPattern();

    explicit LinkLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Text with its own formats (runs); the label's font and colour apply over the first run.
    void setAttributedText(const QString& text, const QList<QTextLayout::FormatRange>& formats);
    void setFont(const QFont& font);
    QFont font() const { return m_font; }
    // Room between two lines of the text, beyond the font's own line (none by default).
    void setLineSpacing(double spacing);
    double lineSpacing() const { return m_lineSpacing; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    void setMessageModels(const QList<LinkLabelModelPtr>& models);
    const QList<LinkLabelModelPtr>& messageModels() const { return m_models; }

    void setRegularType(quint64 mask);
    quint64 regularType() const { return m_regularType; }
    void addRegularString(const QString& pattern);
    const QStringList& regularPatterns() const { return m_patterns; }

    // Stored only: they show at the next update or highlight.
    void setLinkTextColor(const QColor& c) { m_linkTextColor = c; }
    QColor linkTextColor() const { return m_linkTextColor; }
    void setSelectedBackgroudColor(const QColor& c) { m_selectedBackgroudColor = c; }
    QColor selectedBackgroudColor() const { return m_selectedBackgroudColor; }

    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    void setExtend(const QVariant& extend) { m_extend = extend; }

    std::function<void(const LinkLabelModelPtr&)> imageClickBlock;
    std::function<void(const LinkLabelModelPtr&, const QString&)> linkClickBlock;
    std::function<void(const LinkLabelModelPtr&, const QString&)> linkLongPressBlock;
    std::function<void(const QString&)> regularLinkClickBlock;
    std::function<void(const QVariant&)> labelClickedBlock;

    const QList<KORange>& linkRangeStrings() const { return m_linkRanges; }
    KORange selectedRange() const { return m_selectedRange; }
    // The link under a point of the label, or (0, 0).
    KORange linkRangeAtLocation(const QPointF& point) const;
    // The storage's text and formats as drawn (for tests and snapshots).
    const QList<QTextLayout::FormatRange>& storageFormats() const { return m_storageFormats; }
    double longPressCount() const { return m_count; }

    int focusPartCount() const override { return int(m_linkRanges.size()); }
    int focusPart() const override { return m_focusPart; }
    void setFocusPart(int part) override;
    // Where the link's letters are drawn, descenders included.
    QRect focusPartRect(int part) const override;
    // The letters of the sentence round the link: they sit right against it, and the ring around
    // the link passes under them.
    QRegion focusPartNeighbourInk(int part) const override;
    void activateFocusPart(int part) override;

    // The width of the text laid out on one line as the label draws it: a label this wide (or
    // wider) shows it on one line.
    int oneLineWidth() const;

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTextStorage();
    void regularLinkRanges();
    void modifySelectedAttribute(bool on);
    void timerBegin();
    void timerEnd();
    void handleTimer();
    void touchesCancelled();
    // Reports a tap on the link range r (none: on the label beside its links).
    void tapRange(const KORange& r);
    void relayout() const;
    QPointF glyphsOffset() const;
    LinkLabelDelegate* delegate() const;
    QList<QTextLayout::FormatRange> runsOfPlainText() const;

    QString m_text;
    QList<QTextLayout::FormatRange> m_baseFormats; // the base label's attributed text
    bool m_hasText = false;
    QFont m_font;
    QColor m_textColor = Qt::black;
    QColor m_linkTextColor = QColor(0, 0, 255);
    QColor m_selectedBackgroudColor = QColor(211, 211, 211);
    QList<LinkLabelModelPtr> m_models;
    quint64 m_regularType = 0;
    QStringList m_patterns;

    QString m_storageText;
    QList<QTextLayout::FormatRange> m_storageFormats;
    QList<KORange> m_linkRanges;
    QList<KORange> m_readingOrder; // m_linkRanges from the first letter on: the keyboard's parts
    KORange m_selectedRange;
    QMap<qsizetype, QImage> m_inlineImages; // character index -> image drawn there

    mutable QTextLayout m_layout;
    mutable bool m_layoutDirty = true;
    mutable double m_textHeight = 0;
    double m_lineSpacing = 0;

    QPointer<QObject> m_delegate;
    QVariant m_extend;
    double m_count = 0;
    KTScopedTimer m_timer;
    bool m_touchesPaused = false;
    bool m_tracking = false;
    int m_focusPart = -1;
};
