#pragma once

#include "KTAttributedString.h"

#include <QWidget>
#include <memory>
#include <optional>

class QTextDocument;

// A label in the app's manner: plain or attributed text, a font chosen by design name through
// KTFont, a colour, an alignment, line spacing and a number of lines (0 for as many as needed,
// the last shown line ending in "…" when text is cut). It reports its height for a width, so
// self-sizing rows and layouts can fit it.
class KTLabel : public QWidget {
    Q_OBJECT
public:
    explicit KTLabel(QWidget* parent = nullptr);
    KTLabel(const QString& text, const QColor& color, const QFont& font, QWidget* parent = nullptr);
    ~KTLabel() override;

    // labelWithText:textColor:fontSize: of the app: system-like regular font of size points.
    static KTLabel* labelWithText(const QString& text, const QColor& color, double fontSize,
                                  QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setAttributedText(const KTAttributedString& text);
    const KTAttributedString& attributedText() const { return m_attributed; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_color; }
    void setTextFont(const QFont& font);
    QFont textFont() const { return m_font; }
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }
    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_lines; }
    void setLineSpacing(double spacing);

    // How many lines the text takes at the current width (after the limit).
    int visibleLineCount() const;
    bool isTruncated() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout {
        double height = 0;
        int lines = 0;
        bool truncated = false;
        double naturalWidth = 0;
    };
    void rebuild() const;
    void forgetLayout() const;
    void setDocumentWidth(double width) const;
    Layout layoutFor(double width) const;
    // The document's lines as laid out at its current width.
    Layout measureLayout() const;
    KTAttributedString effectiveText() const;

    KTAttributedString m_attributed;
    bool m_isAttributed = false;
    QColor m_color = QColor(0x1F, 0x1F, 0x1F);
    QFont m_font;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int m_lines = 1;
    double m_lineSpacing = 0;
    mutable std::unique_ptr<QTextDocument> m_doc;
    mutable bool m_dirty = true;
    // The last layout measured and the document width it was measured at; the size hint.
    mutable Layout m_layout;
    mutable double m_layoutWidth = 0;
    mutable bool m_layoutValid = false;
    mutable std::optional<QSize> m_sizeHint;
};
