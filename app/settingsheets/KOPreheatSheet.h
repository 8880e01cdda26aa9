#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The sheet in which the user picks the mode to preheat for: bake, roast or air fry. A tap on
// a row closes the sheet and then reports the row's index; the close button and the backdrop
// close it without a report. It knows no mode ids: the caller maps the index.
class KOPreheatSheet : public QWidget {
    Q_OBJECT
public:
    using Completion = std::function<void(bool chosen, int index)>;

    static KOPreheatSheet* showWithOperationCallBack(Completion completion, QWidget* host = nullptr);

    explicit KOPreheatSheet(QWidget* parent = nullptr);

    void dismiss();
    void tapCallBack();
    void didSelectItem(int index);
    QString themeSubfix();

    const QStringList& titles() const { return m_titles; }
    QStringList rowImageNames();
    QLabel* titleLabel() const { return m_titleLabel; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    QList<QPushButton*> rows() const { return m_rows; }
    QWidget* contentView() const { return m_contentView; }
    bool isClosing() const { return m_closing; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void close(std::function<void()> then);
    void layoutContent();

    QWidget* m_contentView;
    QLabel* m_titleLabel;
    QPushButton* m_cancelBtn;
    QList<QPushButton*> m_rows;
    QStringList m_imageNames;
    QStringList m_titles;
    QString m_themeSubfix;
    bool m_hasThemeSubfix = false;
    bool m_closing = false;
    Completion m_completion;
};
