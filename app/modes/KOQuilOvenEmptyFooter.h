#pragma once

#include <QWidget>

class QLabel;

// The footer after the last group of the mode detail page; its note stands in the middle of the
// page when the mode has nothing to adjust.
class KOQuilOvenEmptyFooter : public QWidget {
    Q_OBJECT
public:
    explicit KOQuilOvenEmptyFooter(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);
    QLabel* noteLab() const { return m_noteLab; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_noteLab;
};
