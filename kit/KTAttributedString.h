#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <optional>

class QTextDocument;

// Attributes of a stretch of text; unset ones fall back to the label's own.
struct KTTextAttributes {
    std::optional<QFont> font = std::nullopt;
    std::optional<QColor> color = std::nullopt;
    std::optional<double> kerning = std::nullopt; // extra points between letters
    std::optional<bool> strikethrough = std::nullopt;
    std::optional<bool> underline = std::nullopt;
};

// Text with attributes on ranges, as the app's labels use it: font, colour, kerning (extra
// points between letters), strike-through, underline; and paragraph settings for the whole text
// (line spacing, alignment).
class KTAttributedString {
public:
    using Attributes = KTTextAttributes;
    struct Run {
        int start = 0;
        int length = 0;
        Attributes attributes;
    };

    KTAttributedString() = default;
    explicit KTAttributedString(const QString& text, const Attributes& attributes = {});

    QString text() const { return m_text; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Applies attributes to [start, start + length) (clipped to the text); later calls win.
    KTAttributedString& addAttributes(const Attributes& attributes, int start = 0, int length = -1);
    // Appends text with its own attributes.
    KTAttributedString& append(const QString& text, const Attributes& attributes = {});
    KTAttributedString& append(const KTAttributedString& other);
    // Applies attributes to every occurrence of needle.
    KTAttributedString& addAttributesToOccurrences(const QString& needle, const Attributes& attributes);

    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double spacing) { m_lineSpacing = spacing; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    const QList<Run>& runs() const { return m_runs; }
    // The effective attributes at a position (base font and colour filled in from the defaults).
    Attributes attributesAt(int position) const;

    // A document that lays the text out with these attributes, over a default font and colour.
    void fillDocument(QTextDocument* document, const QFont& defaultFont, const QColor& defaultColor) const;

private:
    QString m_text;
    QList<Run> m_runs;
    double m_lineSpacing = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
